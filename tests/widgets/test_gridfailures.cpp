// A grid's store failing under it, on the real window and a real store: a
// refused "清空", a page that cannot be read, a selection whose rows cannot be
// found, rows that cannot be read for Ctrl+C or an export are each said once
// and lose nothing; a spreadsheet application that converts in the background
// keeps the tab busy until it has ended.

#include "TempAppDir.h"
#include "TestHelpers.h"
#include "export/SpreadsheetWriter.h"
#include "mainwindow/TForm1.h"
#include "widgets/FileDialog.h"
#include "widgets/MessageBox.h"
#include "widgets/ProgressPanel.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

#include <memory>

class TestGridFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusedClearIsReportedAndLosesNothing();
    void clearWithClosedStoreSaysSo();
    void failedPageReadIsReportedOnce();
    void unreadableSelectionDeletesNothing();
    void unreadableRowsAreNotCopiedOrExported_data();
    void unreadableRowsAreNotCopiedOrExported();
    void xlsConversionKeepsTheTabBusy_data();
    void xlsConversionKeepsTheTabBusy();

private:
    void fill(int rows);
    void click(const char* button);
    int stored();

    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<TForm1> m_form;
    ResultGrid* m_grid = nullptr;
    ResultGridPanel* m_panel = nullptr;
};

void TestGridFailures::initTestCase()
{
    MessageBox::setRecording(true);
    FileDialog::setTesting(true);
}

void TestGridFailures::init()
{
    m_dir = std::make_unique<TempAppDir>();
    m_form = std::make_unique<TForm1>(m_dir->path());
    m_form->resize(1200, 800);
    m_form->show();
    QTRY_VERIFY(m_form->startupDone());
    m_grid = childOf<ResultGrid>(m_form.get(), "DBGridEh1");
    m_panel = childOf<ResultGridPanel>(m_form.get(), "DBGridEh1Panel");
    MessageBox::takeRecorded();
}

void TestGridFailures::cleanup()
{
    m_form.reset();
    m_dir.reset();
    MessageBox::takeRecorded();
    FileDialog::clearAnswers();
    SpreadsheetWriter::setApplicationForTests(QStandardPaths::findExecutable("soffice"));
}

void TestGridFailures::fill(int rows)
{
    QSqlDatabase db = m_form->store()->database();
    db.transaction();
    QSqlQuery q(db);
    q.prepare("insert into t_geocoding (id, baiduaddress) values (?, ?)");
    for (int i = 1; i <= rows; ++i) {
        q.addBindValue(i);
        q.addBindValue(QString("row %1").arg(i));
        QVERIFY(q.exec());
    }
    db.commit();
    m_panel->openView();
    QCOMPARE(m_grid->model()->rowCount(), rows);
}

void TestGridFailures::click(const char* button)
{
    QTest::mouseClick(childOf<QAbstractButton>(m_form.get(), button), Qt::LeftButton);
}

int TestGridFailures::stored()
{
    return int(storedRows(m_form->store(), "t_geocoding").size());
}

void TestGridFailures::refusedClearIsReportedAndLosesNothing()
{
    fill(5);
    QVERIFY(refuseDeletes(m_dir->file("db.dat"), "t_geocoding", "rows are kept"));
    MessageBox::queueAnswer(true);
    click("sSpeedButton36"); // 清空
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 2); // the question, then the failure
    QCOMPARE(shown.at(1).title, m_form->windowTitle());
    QVERIFY2(shown.at(1).text.startsWith(QStringLiteral("类型：")), qPrintable(shown.at(1).text));
    QVERIFY(shown.at(1).text.contains(QStringLiteral("\n信息：")));
    QVERIFY(shown.at(1).text.contains("rows are kept"));
    QCOMPARE(stored(), 5);
    QCOMPARE(m_grid->model()->rowCount(), 5);
    QCOMPARE(m_grid->model()->index(4, m_grid->columnOfField("baiduaddress")).data().toString(), QString("row 1"));
}

void TestGridFailures::clearWithClosedStoreSaysSo()
{
    fill(2);
    m_form->store()->close();
    click("sSpeedButton36");
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.at(0).text.contains(QStringLiteral("数据库未连接")), qPrintable(shown.at(0).text));
}

void TestGridFailures::failedPageReadIsReportedOnce()
{
    fill(3000); // a dozen pages; only those near the top are read at first
    QSqlQuery q(m_form->store()->database());
    QVERIFY(q.exec("alter table t_geocoding rename to t_kept"));
    const int address = m_grid->columnOfField("baiduaddress");
    // The far end, the middle, the far end again, with repaints in between.
    for (int row : {2999, 1500, 2990, 800}) {
        m_grid->scrollTo(m_grid->model()->index(row, address));
        m_grid->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE(MessageBox::recorded().size(), 1);
    QTest::qWait(50);
    m_grid->viewport()->repaint();
    QCoreApplication::processEvents();
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, m_form->windowTitle());
    QVERIFY2(shown.at(0).text.contains("t_geocoding") && shown.at(0).text.contains("no such table"),
             qPrintable(shown.at(0).text));
    QVERIFY(!m_grid->model()->index(2999, address).data().isValid()); // empty, not made up

    // Once the table is back, the next refresh reads it again, silently.
    QVERIFY(q.exec("alter table t_kept rename to t_geocoding"));
    m_panel->openView();
    QCOMPARE(m_grid->model()->index(2999, address).data().toString(), QString("row 1"));
    QCoreApplication::processEvents();
    QVERIFY(MessageBox::recorded().isEmpty());
}

void TestGridFailures::unreadableSelectionDeletesNothing()
{
    fill(5);
    m_grid->selectRow(1);
    m_grid->selectionModel()->select(m_grid->model()->index(3, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QSqlQuery q(m_form->store()->database());
    QVERIFY(q.exec("alter table t_geocoding rename to t_kept"));
    click("sSpeedButton16"); // 删除
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.at(0).text.contains("no such table"), qPrintable(shown.at(0).text));
    QVERIFY(!m_panel->progress()->isBusy());
    QVERIFY(q.exec("alter table t_kept rename to t_geocoding"));
    QCOMPARE(stored(), 5);
}

void TestGridFailures::unreadableRowsAreNotCopiedOrExported_data()
{
    QTest::addColumn<bool>("copy"); // Ctrl+C, else "全部行" to CSV
    QTest::newRow("Ctrl+C") << true;
    QTest::newRow("export") << false;
}

void TestGridFailures::unreadableRowsAreNotCopiedOrExported()
{
    QFETCH(bool, copy);
    fill(3);
    QApplication::clipboard()->setText("kept");
    m_grid->setFocus();
    m_grid->selectRow(0);
    QSqlQuery q(m_form->store()->database());
    QVERIFY(q.exec("alter table t_geocoding rename to t_kept"));
    if (copy) {
        QTest::keyClick(m_grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("kept"));
    } else {
        FileDialog::queueAnswer(m_dir->file("all"), 3);
        click("sSpeedButton18");
        QTRY_VERIFY(!m_panel->progress()->isBusy()); // the export's job
    }
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.at(0).text.contains("no such table"), qPrintable(shown.at(0).text));
}

void TestGridFailures::xlsConversionKeepsTheTabBusy_data()
{
    QTest::addColumn<QString>("ending"); // what the stand-in application does once let go
    QTest::addColumn<QString>("said");   // empty: nothing is said
    QTest::newRow("converts") << QString("cp \"$7\" \"$6/$(basename \"$7\" .xlsx).xls\"") << QString();
    QTest::newRow("fails") << QString("echo 'cannot convert it' >&2; exit 3") << QString("cannot convert it");
}

void TestGridFailures::xlsConversionKeepsTheTabBusy()
{
    QFETCH(QString, ending);
    QFETCH(QString, said);
    fill(10);
    // The stand-in spreadsheet application waits until the test lets it go.
    const QString go = m_dir->file("go");
    const QString app = m_dir->file("fake-soffice");
    QFile script(app);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QString("#!/bin/sh\nwhile [ ! -e '%1' ]; do sleep 0.05; done\n%2\n").arg(go, ending).toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    SpreadsheetWriter::setApplicationForTests(app);

    FileDialog::queueAnswer(m_dir->file("legacy"), 1); // .xls
    click("sSpeedButton18");
    auto* strip = childOf<QWidget>(m_form.get(), "sPanel11");
    QTRY_VERIFY(!strip->isHidden());
    QTest::qWait(300); // the workbook is written; the application is still at work
    QVERIFY(!strip->isHidden());

    // Meanwhile the tab's other long jobs do not start.
    m_grid->selectRow(0);
    click("sSpeedButton16"); // 删除
    QCOMPARE(stored(), 10);
    FileDialog::queueAnswer(m_dir->file("second"), 3); // CSV, written at once if it started
    click("sSpeedButton18");
    QVERIFY(!QFile::exists(m_dir->file("second.csv")));
    FileDialog::clearAnswers();
    QVERIFY(MessageBox::recorded().isEmpty());

    QVERIFY(QFile(go).open(QIODevice::WriteOnly));
    QTRY_VERIFY_WITH_TIMEOUT(strip->isHidden(), 20000);
    const auto shown = MessageBox::takeRecorded();
    if (said.isEmpty()) {
        QVERIFY(shown.isEmpty());
        QVERIFY(m_dir->readBytes("legacy.xls").startsWith("PK")); // the stand-in copied the workbook
        return;
    }
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.at(0).text.contains(said) && shown.at(0).text.contains(m_dir->file("legacy.xls")),
             qPrintable(shown.at(0).text));
    QVERIFY(!QFile::exists(m_dir->file("legacy.xls")));
}

QTEST_MAIN(TestGridFailures)
#include "test_gridfailures.moc"
