// The .xls conversion by the spreadsheet application, with small stand-in
// programs in its place: it never waits, the result comes once by callback
// (converted, failed, not started, timed out), and an owner that goes first
// takes the running application with it.

#include "export/SpreadsheetWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Each test points the writer at a shell script, starts converting book.xlsx, and checks what
// reaches the callback and what is left on disk.
class TestXlsConversion : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void resultComesOnceByCallback_data();
    void resultComesOnceByCallback();
    void ownerGoneStopsTheApplication();

private:
    QString standIn(const QString& body);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestXlsConversion::init()
{
    // A fresh directory per test, so no output of one data row carries into the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QFile xlsx(m_dir->filePath("book.xlsx"));
    QVERIFY(xlsx.open(QIODevice::WriteOnly));
    // The bytes only need to be recognisable after the copy; nothing here parses them.
    xlsx.write("PK workbook bytes");
}

QString TestXlsConversion::standIn(const QString& body)
{
    // Called as: --headless --norestore --convert-to xls --outdir <dir> <file.xlsx>
    const QString path = m_dir->filePath("soffice");
    // Writes a script named soffice with the given body and returns its path, or an empty path
    // when the file cannot be opened.
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    script.close();
    // Without the owner's execute bit the writer could not start the script.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    return path;
}

void TestXlsConversion::resultComesOnceByCallback_data()
{
    QTest::addColumn<QString>("body"); // empty: no such program
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<QString>("said"); // empty: converted
    // $6 is the output directory and $7 the workbook, by the argument order above. The test then
    // expects those bytes at out.xls rather than book.xls, so the result reaches the requested
    // path.
    QTest::newRow("converts") << "cp \"$7\" \"$6/book.xls\"" << 20000 << QString();
    // The text written to stderr has to reach the failure message.
    QTest::newRow("fails") << "echo 'broken workbook' >&2; exit 2" << 20000 << "broken workbook";
    // A clean exit that leaves no output file still counts as a failure.
    QTest::newRow("writes nothing") << "exit 0" << 20000 << QStringLiteral("转换失败");
    // exec replaces the shell by sleep, and the 300 ms limit ends the run long before the 30 s are
    // up.
    QTest::newRow("never ends") << "exec sleep 30" << 300 << QStringLiteral("秒内没有完成转换");
    QTest::newRow("not installed") << QString() << 20000 << QStringLiteral("无法启动");
}

void TestXlsConversion::resultComesOnceByCallback()
{
    QFETCH(QString, body);
    QFETCH(int, timeoutMs);
    QFETCH(QString, said);
    SpreadsheetWriter::setApplicationForTests(body.isEmpty() ? m_dir->filePath("no-such-program") : standIn(body));
    QObject owner;
    QList<Outcome> results;
    const QString xls = m_dir->filePath("out.xls");
    SpreadsheetWriter::convertToXls(
        m_dir->filePath("book.xlsx"), xls, &owner, [&](const Outcome& result) { results.append(result); }, timeoutMs);
    // The call returns before the script has run, so no result can exist yet.
    QVERIFY(results.isEmpty()); // it never waits
    QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 20000);
    // The extra wait gives a late second callback the chance to show up.
    QTest::qWait(100);
    QCOMPARE(results.size(), 1);
    if (said.isEmpty()) {
        QVERIFY2(results.at(0).ok(), qPrintable(results.at(0).ok() ? QString() : results.at(0).failure().text()));
        QFile out(xls);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), QByteArray("PK workbook bytes"));
        return;
    }
    QVERIFY(!results.at(0).ok());
    QCOMPARE(results.at(0).failure().kind, FailureKind::Spreadsheet);
    QVERIFY2(results.at(0).failure().message.contains(said), qPrintable(results.at(0).failure().message));
    // A failed conversion leaves no file at the target path.
    QVERIFY(!QFile::exists(xls));
}

void TestXlsConversion::ownerGoneStopsTheApplication()
{
    const QString pidFile = m_dir->filePath("pid");
    // $$ is the shell's pid, and exec keeps that pid for sleep, so the file names the process to
    // watch.
    SpreadsheetWriter::setApplicationForTests(standIn(QString("echo $$ > '%1'\nexec sleep 30").arg(pidFile)));
    auto owner = std::make_unique<QObject>();
    int calls = 0;
    SpreadsheetWriter::convertToXls(m_dir->filePath("book.xlsx"), m_dir->filePath("out.xls"), owner.get(),
                                    [&](const Outcome&) { ++calls; });
    QTRY_VERIFY(QFile(pidFile).size() > 0);
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // /proc/<pid> exists for as long as the process lives.
    const QString proc = "/proc/" + QString::fromLatin1(file.readAll().trimmed());
    QVERIFY(QFile::exists(proc));
    owner.reset();
    QTRY_VERIFY(!QFile::exists(proc)); // stopped and gone, without the owner waiting for it
    QTest::qWait(100);
    // Destroying the owner suppresses the callback as well.
    QCOMPARE(calls, 0);
}

QTEST_GUILESS_MAIN(TestXlsConversion)
#include "test_xlsconversion.moc"
