// A real kill of a running forward pass, again and again: every waiting
// address is afterwards in its list (journal applied) or a row in the store,
// and the other-info lines still line up with the addresses exactly. The
// moments of the kills come from a seed the test logs. And a kill after an
// import of cells holding line breaks: the program started again shows every
// address beside its own name. The links to kept sheet rows go the same way:
// every stored row names its line's sheet row, the links left line up.

#include "LoadedLists.h"
#include "Simulator.h"
#include "TempAppDir.h"
#include "core/ListJournal.h"
#include "core/TextList.h"
#include "core/TextListModel.h"
#include "core/WaitingLists.h"
#include "forward/ForwardTab.h"
#include "import/TForm6.h"
#include "mainwindow/TForm1.h"
#include "widgets/BatchPass.h"
#include "widgets/FileDialog.h"
#include "widgets/InputListPanel.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <xlsxwriter.h>

#include <cstdio>

namespace {

QStringList numbered(const QString& stem, int from, int to)
{
    QStringList out;
    for (int i = from; i < to; ++i)
        out.append(stem + QString::number(i));
    return out;
}

void writeJournal(const QString& listPath, qint64 done)
{
    QFile f(ListJournal::journalPath(listPath));
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray::number(done) + ' ' + QByteArray::number(QFileInfo(listPath).size()) + "\r\n");
}

// The child: the real main window on the folder, its forward pass running until it is killed.
int runPass(int argc, char** argv)
{
    QApplication app(argc, argv);
    TForm1 form(QString::fromLocal8Bit(argv[2]));
    form.show();
    while (!form.startupDone())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    form.findChild<QTimer*>(QStringLiteral("Timer1"))->setInterval(1);
    form.forwardTab()->pass()->setRetryBaseMs(5);
    form.findChild<QAbstractButton*>(QStringLiteral("sSpeedButton1"))->click();
    std::printf("started\n");
    std::fflush(stdout);
    return app.exec();
}

// The child of an import: the real main window on the folder imports the
// workbook through its import window, says so once the lists are in their
// files, and waits to be killed.
int runImport(int argc, char** argv)
{
    QApplication app(argc, argv);
    MessageBox::setRecording(true);
    FileDialog::setTesting(true);
    TForm1 form(QString::fromLocal8Bit(argv[2]));
    form.show();
    while (!form.startupDone())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    auto* window = form.findChild<TForm6*>(QStringLiteral("TForm6"));
    window->open();
    FileDialog::queueAnswer(QString::fromLocal8Bit(argv[3]));
    window->findChild<QAbstractButton*>(QStringLiteral("sSpeedButton2"))->click();
    window->findChild<QAbstractButton*>(QStringLiteral("sSpeedButton1"))->click();
    const WaitingLists* lists = form.forwardTab()->inputs()->waitingLists();
    auto waiting = [&] { return window->isVisible() || lists->writePending() || lists->list(0)->isEmpty(); };
    while (waiting())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (const MessageBox::Shown& shown : MessageBox::recorded())
        std::printf("said: %s\n", shown.text.toUtf8().constData());
    std::printf("imported\n");
    std::fflush(stdout);
    return app.exec();
}

// Rows of a customer sheet: every seventh address and every fifth name hold
// a line break of the kind `breaks` gives, in turn.
QVector<QStringList> customerRows(const QStringList& breaks)
{
    QVector<QStringList> rows{{QStringLiteral("名称"), QStringLiteral("地址")}};
    for (int i = 0; i < 60; ++i) {
        const QString brk = breaks.at(i % breaks.size());
        QString name = QStringLiteral("客户%1").arg(i);
        QString address = QStringLiteral("北京市海淀区%1号").arg(i);
        if (i % 7 == 3)
            address = QStringLiteral("北京市%1海淀区%2号").arg(brk).arg(i);
        if (i % 5 == 1)
            name = QStringLiteral("客户%1%2分店").arg(i).arg(brk);
        rows.append({name, address});
    }
    return rows;
}

bool writeWorkbook(const QString& path, const QVector<QStringList>& rows)
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "客户");
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), rows.at(r).at(c).toUtf8().constData(), nullptr);
    return workbook_close(workbook) == LXW_NO_ERROR;
}

bool writeCsv(const QString& path, const QVector<QStringList>& rows)
{
    QByteArray text;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (const QString& cell : row)
            cells.append('"' + QString(cell).replace('"', "\"\"") + '"');
        text += cells.join(',').toUtf8() + "\r\n";
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("\xEF\xBB\xBF" + text) > 0;
}

} // namespace

class TestKilledPass : public QObject
{
    Q_OBJECT

private slots:
    void killedPassLosesNothing();
    void killedAfterImportKeepsPairs_data();
    void killedAfterImportKeepsPairs();
};

void TestKilledPass::killedPassLosesNothing()
{
    TempAppDir dir;
    Simulator sim;
    QVERIFY(sim.port() > 0);
    dir.setServiceHost(sim.host());
    // 8,000 lines of which 4,090 are done already: a few items in, the list is written whole.
    const int total = 8000;
    const int doneAtStart = 4090;
    const QStringList addresses = numbered("未知地址", 0, total);
    const QStringList infos = numbered("注", 0, total);
    const QStringList links = numbered("", 100000, 100000 + total);
    dir.writeList("address.txt", addresses);
    dir.writeList("elseinfor.txt", infos);
    dir.writeList("addresssource.txt", links);
    writeJournal(dir.file("address.txt"), doneAtStart);
    writeJournal(dir.file("elseinfor.txt"), doneAtStart);
    writeJournal(dir.file("addresssource.txt"), doneAtStart);
    const QStringList waiting = addresses.mid(doneAtStart);

    // The stored addresses, each with the link its row keeps.
    QHash<QString, QString> linkOf;
    auto storedAddresses = [&] {
        QSet<QString> out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
            db.setDatabaseName(dir.file("db.dat"));
            if (db.open()) {
                QSqlQuery q(db);
                q.exec("select baiduaddress, source_id from t_geocoding");
                while (q.next()) {
                    out.insert(q.value(0).toString());
                    linkOf.insert(q.value(0).toString(), q.value(1).toString());
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("peek");
        return out;
    };

    // REVIV_KILL_SEED=<seed> gives the same waits before the kills again.
    bool given = false;
    const quint32 seed = qEnvironmentVariable("REVIV_KILL_SEED").toUInt(&given);
    const quint32 used = given ? seed : QRandomGenerator::global()->generate();
    qInfo("kill seed %u (REVIV_KILL_SEED=%u replays it)", used, used);
    QRandomGenerator moments(used);

    int storedBefore = 0;
    for (int round = 0; round < 4; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--pass", dir.path()});
        QVERIFY(child.waitForStarted(10000));
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("started"), 20000);
        // Some items in, then a kill at a moment of no one's choosing.
        QTRY_VERIFY_WITH_TIMEOUT(storedAddresses().size() >= storedBefore + 3, 20000);
        QTest::qWait(int(moments.bounded(5, 120)));
        child.kill();
        QVERIFY(child.waitForFinished(10000));

        const QSet<QString> stored = storedAddresses();
        const auto [left, leftInfos] = loadedPair(dir.file("address.txt"), dir.file("elseinfor.txt"));
        QVERIFY(stored.size() > storedBefore);
        storedBefore = int(stored.size());
        // What is left is the tail of the list, in order; everything before it was stored.
        QVERIFY2(!left.isEmpty() && left == waiting.mid(waiting.size() - left.size()),
                 qPrintable(QString("%1 lines left").arg(left.size())));
        for (const QString& line : waiting.mid(0, waiting.size() - left.size())) {
            QVERIFY2(stored.contains(line), qPrintable(line + " is neither waiting nor stored"));
            QCOMPARE(linkOf.value(line), links.at(line.mid(4).toInt())); // "未知地址" and its number
        }
        // The links left are exactly those of the addresses left.
        QVector<QStringList> group(3);
        QVERIFY(ListJournal::loadGroup(
            {dir.file("address.txt"), dir.file("elseinfor.txt"), dir.file("addresssource.txt")},
            [&](int list, QStringList& lines, const ListJournal::Mark&) { group[list] = lines; }));
        QCOMPARE(group.at(0), left);
        const QStringList leftLinks = group.at(2);
        QVERIFY2(leftLinks == links.mid(total - left.size()),
                 qPrintable(QString("%1 links left beside %2 addresses").arg(leftLinks.size()).arg(left.size())));
        // The other-info lines left are exactly those of the addresses left.
        QVERIFY2(
            leftInfos == infos.mid(total - left.size()),
            qPrintable(QString("%1 other-info lines left beside %2 addresses").arg(leftInfos.size()).arg(left.size())));
    }
    // The whole rewrite happened along the way: the file no longer holds the first lines.
    QStringList file;
    QVERIFY(TextList::load(dir.file("address.txt"), &file));
    QVERIFY(file.size() < total - doneAtStart);
}

void TestKilledPass::killedAfterImportKeepsPairs_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("breaks");
    QTest::newRow("workbook, Alt+Enter") << "客户.xlsx" << QStringList{"\n"};
    QTest::newRow("CSV, quoted breaks") << "客户.csv" << QStringList{"\r\n", "\n", "\r"};
}

void TestKilledPass::killedAfterImportKeepsPairs()
{
    QFETCH(QString, file);
    QFETCH(QStringList, breaks);
    TempAppDir dir;
    const QVector<QStringList> rows = customerRows(breaks);
    const QString path = dir.path() + "/" + file;
    QVERIFY(file.endsWith(".xlsx") ? writeWorkbook(path, rows) : writeCsv(path, rows));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--import", dir.path(), path});
    QVERIFY(child.waitForStarted(10000));
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("imported"), 30000);
    QVERIFY2(!said.contains("said:"), said.constData());
    child.kill();
    QVERIFY(child.waitForFinished(10000));

    // Started again on the folder: one line per row, each address beside its own name.
    TForm1 form(dir.path());
    form.show();
    QTRY_VERIFY(form.startupDone());
    const QStringList addresses = form.forwardTab()->inputs()->list(0)->toStringList();
    const QStringList names = form.forwardTab()->inputs()->list(1)->toStringList();
    QCOMPARE(addresses.size(), rows.size() - 1);
    QCOMPARE(names.size(), rows.size() - 1);
    for (int i = 1; i < rows.size(); ++i) {
        QCOMPARE(names.at(i - 1), TextList::oneLine(rows.at(i).at(0)));
        QCOMPARE(addresses.at(i - 1), TextList::oneLine(rows.at(i).at(1)));
    }
    QCOMPARE(addresses.at(3), QStringLiteral("北京市 海淀区3号"));
}

int main(int argc, char** argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--pass")
        return runPass(argc, argv);
    if (argc > 3 && QByteArray(argv[1]) == "--import")
        return runImport(argc, argv);
    QApplication app(argc, argv);
    TestKilledPass test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_killedpass.moc"
