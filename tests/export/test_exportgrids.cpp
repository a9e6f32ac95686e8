// Exports from the real window: the buttons and their save dialog, the rows of
// each scope in the grid's order and columns, spreadsheet workbooks read back by
// independent readers (openpyxl, LibreOffice), the CSV fallback, Ctrl+C.

#include "TempAppDir.h"
#include "UserInput.h"
#include "core/Gbk.h"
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
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <memory>

// Drives each export through the main window as a user would. Each test gets a fresh application
// directory and window from init(), with ten rows shown newest first, so no test depends on
// another's files or grid state.
class TestExportGrids : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void allRowsFollowTheGrid();
    void selectedRowsAndDialogState();
    void overlappingSelectionsExportEachRowOnce_data();
    void overlappingSelectionsExportEachRowOnce();
    void menusOfferTheExports();
    void xlsxReadBackAsText();
    void xlsxSelectedBlock_data();
    void xlsxSelectedBlock();
    void xlsxCancelKeepsRowsWritten();
    void xlsxRowsStoredMeanwhileStayOut();
    void xlsWithoutSpreadsheetApplicationWritesCsv();
    void xlsThroughLibreOffice();
    void rtfReadByWordProcessor();
    void copyPutsThreeFormats();
    void unwritableFileIsReported();

private:
    // Stores ids 1 to 10 and reopens the grid's view. The exports in these tests are checked
    // against these ten rows and their longitude texts.
    void fillForward();
    // Returns, for the first sheet, one array per row, each cell being a two-element array of
    // value and number format. It returns an empty array when python fails or times out, so a
    // later size check fails instead of the test crashing.
    QJsonArray readXlsx(const QString& path);
    // Queues the file name (inside the temporary directory) and the filter index for the next save
    // dialog, clicks the named button, and waits up to 30 s for every panel's job to end.
    void exportWith(const char* button, const QString& name, int filterIndex);
    // True while the progress of any result panel is busy; a single busy panel is enough.
    bool jobRunning() const;
    // An empty string when soffice is not on the PATH; several tests skip or fall back on that.
    QString soffice() const { return QStandardPaths::findExecutable("soffice"); }

    // m_form is built on m_dir's path, so cleanup() destroys the form before the directory.
    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<TForm1> m_form;
    // Not owned: it is a child of m_form, found by object name in init(), and dangles once
    // cleanup() resets the form.
    ResultGrid* m_grid = nullptr;
};

void TestExportGrids::initTestCase()
{
    // Set once for all tests so that message boxes are recorded instead of shown, and dialogs take
    // queued answers instead of waiting for a user.
    MessageBox::setRecording(true);
    FileDialog::setTesting(true);
}

void TestExportGrids::init()
{
    // Set before each form is built, so a test that clears the application (the CSV fallback)
    // affects only itself; the next init() sets it back.
    SpreadsheetWriter::setApplicationForTests(soffice());
    m_dir = std::make_unique<TempAppDir>();
    m_form = std::make_unique<TForm1>(m_dir->path());
    m_form->show();
    // Waits for the window's startup to finish before any lookup or insert.
    QTRY_VERIFY(m_form->startupDone());
    m_grid = m_form->findChild<ResultGrid*>("DBGridEh1");
    fillForward();
}

void TestExportGrids::cleanup()
{
    m_form.reset();
    m_dir.reset();
    // Drains the recorded messages so that one test's messages never count in
    // unwritableFileIsReported().
    MessageBox::takeRecorded();
}

void TestExportGrids::fillForward()
{
    // Ten rows; row 10 is newest and shows first.
    QSqlQuery q(m_form->store()->database());
    // Odd ids get '50' and even ids '5', so id 9 has longitude '116.319850' and id 10 '116.31985'.
    // Tests use this pair to check that a trailing zero survives as text.
    for (int i = 1; i <= 10; ++i) {
        QVERIFY(q.exec(QString("insert into t_geocoding (id, baiduaddress, baiduLongitude, baiduLatitude) values "
                               "(%1, '北京市海淀区%1号', '116.3198%2', '39.9598%2')")
                           .arg(i)
                           .arg(i % 2 ? "50" : "5")));
    }
    // Reopening the view makes the grid load the rows just stored; the count check guards every
    // test's starting point.
    m_form->findChild<ResultGridPanel*>("DBGridEh1Panel")->openView();
    QCOMPARE(m_grid->model()->rowCount(), 10);
}

void TestExportGrids::exportWith(const char* button, const QString& name, int filterIndex)
{
    FileDialog::queueAnswer(m_dir->file(name), filterIndex);
    m_form->findChild<QAbstractButton*>(button)->click();
    // The file is written by a job from the event loop (a workbook only after its timer).
    QTRY_VERIFY_WITH_TIMEOUT(!jobRunning(), 30000);
}

bool TestExportGrids::jobRunning() const
{
    // Any panel with a busy progress counts as a job still running.
    for (const ResultGridPanel* panel : m_form->findChildren<ResultGridPanel*>())
        if (panel->progress()->isBusy())
            return true;
    return false;
}

QJsonArray TestExportGrids::readXlsx(const QString& path)
{
    // openpyxl: every cell's value and number format of the first sheet.
    const QString script =
        QStringLiteral("import json,sys,openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                       "print(json.dumps([[[c.value, c.number_format] for c in row] for row in ws.iter_rows()]))\n");
    // Debian's python3 carries python3-openpyxl; another python3 first on the PATH may not.
    const QString python = QFile::exists("/usr/bin/python3") ? QString("/usr/bin/python3") : QString("python3");
    QProcess p;
    p.start(python, {"-c", script, path});
    // Waits up to 60 s; stderr is logged before returning the empty array.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

void TestExportGrids::allRowsFollowTheGrid()
{
    // Hide 经纬度 and everything after it but 纬度; move 经度 before 地址.
    QHeaderView* header = m_grid->horizontalHeader();
    // Hides every column from 经纬度 on except 纬度, which stays visible.
    for (const char* field : {"baiduelseinfo", "baiduaddressdetail", "baidulnglat", "baiduprecise", "baiduconfidence",
                              "baidulevel", "baidumap", "baidupanorama"})
        m_grid->setColumnHidden(m_grid->columnOfField(field), true);
    // Moves the longitude column to the visual position of the address column, so it is written
    // before the address.
    header->moveSection(header->visualIndex(m_grid->columnOfField("baiduLongitude")),
                        header->visualIndex(m_grid->columnOfField("baiduaddress")));
    // Filter 6 writes tab-separated .txt. The twelve lines are the title, ten rows and a footer
    // whose first cell is the row count ("10"); the file ends without a final CRLF, and the dialog
    // proposes a 14-digit name.
    exportWith("sSpeedButton18", "all", 6);
    const QStringList lines = Gbk::decode(m_dir->readBytes("all.txt")).split("\r\n");
    QCOMPARE(lines.size(), 12);
    QCOMPARE(lines.first(), QStringLiteral("序号\t经度\t地址\t纬度"));
    QCOMPARE(lines.at(1), QStringLiteral("10\t116.31985\t北京市海淀区10号\t39.95985"));
    QCOMPARE(lines.last(), QStringLiteral("10\t\t\t"));
    QVERIFY(!m_dir->readBytes("all.txt").endsWith("\r\n"));
    QCOMPARE(FileDialog::lastCaption(), QStringLiteral("导出全部行"));
    QVERIFY(QRegularExpression("^\\d{14}$").match(FileDialog::lastProposedName()).hasMatch());

    // After a title click the export follows the sorted order.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(m_grid->columnOfField("baiduaddress")) + 5, 5));
    // Filter 3 writes CSV: every field quoted and the longitude text as stored, so the row of id 9
    // keeps '116.319850'.
    exportWith("sSpeedButton18", "sorted.csv", 3);
    const QStringList csv = Gbk::decode(m_dir->readBytes("sorted.csv")).split("\r\n");
    QCOMPARE(csv.at(1), QStringLiteral("\"9\",\"116.319850\",\"北京市海淀区9号\",\"39.959850\""));
}

void TestExportGrids::selectedRowsAndDialogState()
{
    // A dialog is still shown and a file still created, with ".csv" appended to the bare name.
    exportWith("sSpeedButton19", "none", 3); // nothing marked: a file of zero bytes
    QVERIFY(QFile::exists(m_dir->file("none.csv")));
    QCOMPARE(m_dir->readBytes("none.csv").size(), 0);
    QCOMPARE(FileDialog::lastCaption(), QStringLiteral("导出选择行"));

    // Row 7 (0-based) holds id 3 and row 2 holds id 8. Selecting in that order shows that the
    // export follows grid order, not selection order, and the footer's first cell is the count
    // "2".
    m_grid->selectRow(7);
    m_grid->selectionModel()->select(m_grid->model()->index(2, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    FileDialog::queueAnswer(m_dir->file("two")); // the filter index stays at 3 (CSV)
    m_form->findChild<QAbstractButton*>("sSpeedButton19")->click();
    QTRY_VERIFY(!jobRunning());
    const QStringList lines = Gbk::decode(m_dir->readBytes("two.csv")).split("\r\n");
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.at(1).startsWith("\"8\",")); // grid order: row 2 (id 8) before row 7 (id 3)
    QVERIFY(lines.at(2).startsWith("\"3\","));
    QVERIFY(lines.at(3).startsWith("\"2\","));

    // With all rows selected, filter 4 appends ".html" even to a name ending in ".htm". The twelve
    // <TR> tags are the title, ten rows and the footer.
    m_grid->selectAll();
    exportWith("sSpeedButton19", "every.htm", 4);
    const QString html = Gbk::decode(m_dir->readBytes("every.htm.html"));
    QCOMPARE(html.count("<TR>"), 12);
    QVERIFY(html.contains(QStringLiteral("<TITLE>\r\nDBGridEh1\r\n</TITLE>")));
}

void TestExportGrids::overlappingSelectionsExportEachRowOnce_data()
{
    // Two marked blocks (first row, last row, column; 0-based), each selected with `flags`.
    QTest::addColumn<QList<int>>("first");
    QTest::addColumn<QList<int>>("second");
    QTest::addColumn<int>("flags");
    // With Rows, each block marks whole rows; with plain Select, only cells of one column are
    // marked.
    const int rows = int(QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const int cells = int(QItemSelectionModel::Select);
    QTest::newRow("rows 2-5, then 4-7") << QList<int>{1, 4, 0} << QList<int>{3, 6, 0} << rows;
    QTest::newRow("rows 4-7, then 2-5") << QList<int>{3, 6, 0} << QList<int>{1, 4, 0} << rows;
    // Blocks in different columns stay two overlapping ranges in the selection.
    QTest::newRow("cells of rows 2-5 and 4-7") << QList<int>{1, 4, 0} << QList<int>{3, 6, 1} << cells;
}

void TestExportGrids::overlappingSelectionsExportEachRowOnce()
{
    QFETCH(QList<int>, first);
    QFETCH(QList<int>, second);
    QFETCH(int, flags);
    QAbstractItemModel* model = m_grid->model();
    // The second block overlaps rows 4 and 5 (0-based 3 and 4) of the first, so a row counted once
    // per range would appear twice.
    for (const QList<int>& block : {first, second}) {
        m_grid->selectionModel()->select(
            QItemSelection(model->index(block.at(0), block.at(2)), model->index(block.at(1), block.at(2))),
            QItemSelectionModel::SelectionFlags(flags));
    }
    exportWith("sSpeedButton19", "overlap", 3);
    // Rows 2 to 7 once each, in grid order: ids 9 to 4.
    const QStringList lines = Gbk::decode(m_dir->readBytes("overlap.csv")).split("\r\n");
    QStringList ids;
    for (int i = 1; i < lines.size() - 1; ++i) // between the title and the footer
        ids << lines.at(i).section(',', 0, 0);
    QCOMPARE(ids, QStringList({"\"9\"", "\"8\"", "\"7\"", "\"6\"", "\"5\"", "\"4\""}));
}

void TestExportGrids::menusOfferTheExports()
{
    auto* menu1 = m_form->findChild<QMenu*>("PopupMenu1");
    QMenu* exportMenu = nullptr;
    // Finds the submenu titled 导出 among PopupMenu1's actions; the first of its two actions is
    // expected to export all rows.
    for (QAction* a : menu1->actions()) {
        if (a->menu() && a->text() == QStringLiteral("导出"))
            exportMenu = a->menu();
    }
    QVERIFY(exportMenu);
    QCOMPARE(exportMenu->actions().size(), 2);
    QCOMPARE(exportMenu->actions().at(0)->text(), QStringLiteral("全部行"));
    QStringList flat;
    for (QAction* a : m_form->findChild<QMenu*>("PopupMenu6")->actions())
        flat << a->text();
    QVERIFY(flat.contains(QStringLiteral("导出选择行")) && flat.contains(QStringLiteral("导出全部行")));
    // Triggering the menu action must open the same save dialog as the button, so the queued
    // answer (.txt, filter 6) is used.
    FileDialog::queueAnswer(m_dir->file("menu.txt"), 6);
    exportMenu->actions().at(0)->trigger();
    QTRY_VERIFY(!jobRunning());
    QVERIFY(m_dir->readBytes("menu.txt").size() > 0);
    // The checks on the button texts and on sBitBtn10 being hidden run after the menu export.
    QCOMPARE(m_form->findChild<QAbstractButton*>("sSpeedButton23")->text(), QStringLiteral("全部行"));
    QCOMPARE(m_form->findChild<QAbstractButton*>("sSpeedButton46")->text(), QStringLiteral("导出全部行"));
    QVERIFY(m_form->findChild<QAbstractButton*>("sBitBtn10")->isHidden());
}

void TestExportGrids::xlsxReadBackAsText()
{
    // Filter 2 writes .xlsx and shows "xlsx" in sEdit4. The file appears, and sPanel11 hides once
    // writing has finished, before it is read back.
    exportWith("sSpeedButton18", "report", 2);
    QCOMPARE(m_form->findChild<QLineEdit*>("sEdit4")->text(), QString("xlsx"));
    QTRY_VERIFY(QFile::exists(m_dir->file("report.xlsx")));
    QTRY_VERIFY(m_form->findChild<QWidget*>("sPanel11")->isHidden());
    const QJsonArray rows = readXlsx(m_dir->file("report.xlsx"));
    // A workbook has no footer row, unlike the text, CSV and HTML exports.
    QCOMPARE(rows.size(), 11); // the title row and ten rows, no footer
    const QJsonArray title = rows.at(0).toArray();
    QCOMPARE(title.at(0).toArray().at(0).toString(), QStringLiteral("序号"));
    QCOMPARE(title.at(4).toArray().at(0).toString(), QStringLiteral("经度"));
    const QJsonArray first = rows.at(1).toArray();
    QCOMPARE(first.at(0).toArray().at(0).toString(), QString("10")); // written as text
    QCOMPARE(first.at(4).toArray().at(0).toString(), QString("116.31985"));
    QCOMPARE(rows.at(2).toArray().at(4).toArray().at(0).toString(), QString("116.319850")); // the trailing zero kept
    // Number format "@" marks the cell as text, which is why "10" comes back as a string and the
    // trailing zero of '116.319850' stays.
    QCOMPARE(first.at(4).toArray().at(1).toString(), QString("@"));

    // A name typed with the extension keeps it once.
    exportWith("sSpeedButton18", "typed.xlsx", 2);
    QTRY_VERIFY(QFile::exists(m_dir->file("typed.xlsx")));
    QTRY_VERIFY(m_form->findChild<QWidget*>("sPanel11")->isHidden());
    // A name already ending in ".xlsx" must not get the extension again.
    QVERIFY(!QFile::exists(m_dir->file("typed.xlsx.xlsx")));
    QCOMPARE(readXlsx(m_dir->file("typed.xlsx")).size(), rows.size());
}

void TestExportGrids::xlsxSelectedBlock_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("ids");
    // Both cases mark the same five rows (ids 8 to 4) and only move the current row, so differing
    // ids show that the current row decides which five rows are exported.
    QTest::newRow("current row 7") << 7 << QStringList({"8", "7", "6", "5", "4"});
    QTest::newRow("current row 3") << 3 << QStringList({"10", "9", "8", "7", "6"});
}

void TestExportGrids::xlsxSelectedBlock()
{
    QFETCH(int, current);
    QFETCH(QStringList, ids);
    // Rows 3 to 7 (1-based) marked.
    m_grid->selectionModel()->select(QItemSelection(m_grid->model()->index(2, 0), m_grid->model()->index(6, 0)),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the current index without touching the marked rows.
    m_grid->selectionModel()->setCurrentIndex(m_grid->model()->index(current - 1, 0), QItemSelectionModel::NoUpdate);
    exportWith("sSpeedButton19", "block", 2);
    QTRY_VERIFY(QFile::exists(m_dir->file("block.xlsx")));
    QTRY_VERIFY(m_form->findChild<QWidget*>("sPanel11")->isHidden());
    const QJsonArray rows = readXlsx(m_dir->file("block.xlsx"));
    QStringList got;
    for (int r = 1; r < rows.size(); ++r)
        got << rows.at(r).toArray().at(0).toArray().at(0).toString();
    QCOMPARE(got, ids);
}

void TestExportGrids::xlsxCancelKeepsRowsWritten()
{
    // The export writes chunks of about 20 ms from the event loop; with this
    // many rows it runs well past the click, which waits in the queue for the
    // end of the chunk under way.
    const int rows = 20000;
    QSqlQuery q(m_form->store()->database());
    // The recursive query adds ids 11 to 20000, i.e. 19990 rows, which with the ten from init()
    // makes the 20000 the grid must show.
    QVERIFY(q.exec(QString("insert into t_geocoding (id, baiduaddress) with recursive n(i) as (select 11 union all "
                           "select i + 1 from n where i < %1) select i, 'row ' || i from n")
                       .arg(rows)));
    m_form->findChild<ResultGridPanel*>("DBGridEh1Panel")->openView();
    QCOMPARE(m_grid->model()->rowCount(), rows);
    auto* gauge = m_form->findChild<QProgressBar*>("sGauge1");
    auto* cancel = m_form->findChild<QAbstractButton*>("sSpeedButton5");
    bool posted = false;
    // The first time the gauge reaches 20 %, a click on the cancel button is posted to the event
    // queue (only once, guarded by posted), so it is delivered between two chunks.
    connect(gauge, &QProgressBar::valueChanged, this, [&](int v) {
        if (v >= 20 && !posted) {
            posted = true;
            postClick(cancel);
        }
    });
    int gaugeAtClick = -1;
    // Records the gauge value at the moment the click is actually delivered, which may be later
    // than the 20 % that posted it.
    connect(cancel, &QAbstractButton::clicked, this, [&] {
        if (gaugeAtClick < 0)
            gaugeAtClick = gauge->value();
    });
    exportWith("sSpeedButton18", "cut", 2);
    QTRY_VERIFY(QFile::exists(m_dir->file("cut.xlsx")));
    QTRY_VERIFY(m_form->findChild<QWidget*>("sPanel11")->isHidden());
    const QJsonArray sheet = readXlsx(m_dir->file("cut.xlsx"));
    const int written = sheet.size() - 1; // below the title row
    // The click got through between two chunks, after the 20 % mark; the
    // export saw it before its next chunk and stopped there, keeping what it wrote.
    QVERIFY2(gaugeAtClick >= 20 && gaugeAtClick < 100, qPrintable(QString::number(gaugeAtClick)));
    QVERIFY2(written < rows, qPrintable(QString::number(written)));
    // The gauge is the integer percentage of rows written. For example, a click delivered at 37 %
    // means between 7400 and 7599 rows are in the sheet (100 * 7400 / 20000 = 37).
    QCOMPARE(100 * written / rows, gaugeAtClick);
    // The rows kept are the first ones of the grid (newest first).
    auto idAt = [&sheet](int row) { return sheet.at(row).toArray().at(0).toArray().at(0).toString(); };
    QCOMPARE(idAt(1), QString::number(rows));
    // With ids 20000 down to 1 in grid order, n kept rows end at id 20000 - n + 1.
    QCOMPARE(idAt(written), QString::number(rows - written + 1));
}

void TestExportGrids::xlsxRowsStoredMeanwhileStayOut()
{
    // Rows arrive at the top of the grid while the workbook is written, as a
    // pass stores them: the workbook holds the rows of the click, each once,
    // in their order then.
    const int rows = 20000;
    QSqlQuery q(m_form->store()->database());
    QVERIFY(q.exec(QString("insert into t_geocoding (id, baiduaddress) with recursive n(i) as (select 11 union all "
                           "select i + 1 from n where i < %1) select i, 'row ' || i from n")
                       .arg(rows)));
    auto* panel = m_form->findChild<ResultGridPanel*>("DBGridEh1Panel");
    panel->openView();
    auto* gauge = m_form->findChild<QProgressBar*>("sGauge1");
    bool arrived = false;
    connect(gauge, &QProgressBar::valueChanged, this, [&](int v) {
        // Reacts only to the first value strictly between 0 and 100, i.e. while the workbook is
        // being written.
        if (v == 0 || v == 100 || arrived)
            return;
        arrived = true;
        // Deferred to a zero-delay timer so that the insert and the reload run from the event
        // loop, not inside the gauge's signal.
        QTimer::singleShot(0, this, [&] {
            QSqlQuery insert(m_form->store()->database());
            // Adds ids 20001 to 20100, which sort newest first and so land at the top of the grid.
            QVERIFY(insert.exec(QString("insert into t_geocoding (id, baiduaddress) with recursive n(i) as (select "
                                        "%1 union all select i + 1 from n where i < %2) select i, 'new ' || i from n")
                                    .arg(rows + 1)
                                    .arg(rows + 100)));
            panel->openView();
        });
    });
    exportWith("sSpeedButton18", "during", 2);
    QTRY_VERIFY(QFile::exists(m_dir->file("during.xlsx")));
    QTRY_VERIFY(m_form->findChild<QWidget*>("sPanel11")->isHidden());
    QVERIFY(arrived);
    // The grid shows the 100 new rows, but the sheet must still hold only the 20000 rows present
    // at the click.
    QCOMPARE(m_grid->model()->rowCount(), rows + 100);
    const QJsonArray sheet = readXlsx(m_dir->file("during.xlsx"));
    QCOMPARE(sheet.size() - 1, rows);
    // Newest first, as the grid showed them at the click.
    for (int row : {1, 2, rows / 2, rows})
        QCOMPARE(sheet.at(row).toArray().at(0).toArray().at(0).toString(), QString::number(rows - row + 1));
}

void TestExportGrids::xlsWithoutSpreadsheetApplicationWritesCsv()
{
    // With no spreadsheet application, filter 1 (xls) falls back to CSV with the ".csv" extension,
    // including the footer; no .xls file is written.
    SpreadsheetWriter::setApplicationForTests(QString());
    exportWith("sSpeedButton18", "report", 1);
    QCOMPARE(m_form->findChild<QLineEdit*>("sEdit4")->text(), QString("xls"));
    QTRY_VERIFY(QFile::exists(m_dir->file("report.csv")));
    const QStringList lines = Gbk::decode(m_dir->readBytes("report.csv")).split("\r\n");
    QCOMPARE(lines.size(), 12);
    QVERIFY(lines.last().startsWith("\"10\",\"\"")); // the footer the workbook never has
    QVERIFY(!QFile::exists(m_dir->file("report.xls")));

    // A name typed with ".xls" is written as that name's CSV, not "typed.xls.csv".
    exportWith("sSpeedButton18", "typed.xls", 1);
    QTRY_VERIFY(QFile::exists(m_dir->file("typed.csv")));
    QVERIFY(!QFile::exists(m_dir->file("typed.xls.csv")));
}

void TestExportGrids::xlsThroughLibreOffice()
{
    if (soffice().isEmpty())
        QSKIP("LibreOffice is not installed here");
    // Uses LibreOffice (found by init()) to write a real .xls; the 120 s waits allow for the
    // external program's start-up and conversion.
    exportWith("sSpeedButton18", "legacy.xls", 1); // typed with its extension: written once
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dir->file("legacy.xls")), 120000);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->findChild<QWidget*>("sPanel11")->isHidden(), 120000);
    // An Excel 97-2003 file is an OLE2 compound document.
    QVERIFY(m_dir->readBytes("legacy.xls").startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME points into the temporary directory so LibreOffice keeps its profile there.
    env.insert("HOME", m_dir->path());
    p.setProcessEnvironment(env);
    // Converts the written .xls back to CSV with LibreOffice and reads the result as UTF-8,
    // checking that the address text and the longitude with its trailing zero both survive the
    // round trip.
    p.start(soffice(), {"--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir",
                        m_dir->path(), m_dir->file("legacy.xls")});
    QVERIFY(p.waitForFinished(120000));
    QFile csv(m_dir->path() + "/legacy.csv");
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    QVERIFY2(text.contains(QStringLiteral("北京市海淀区10号")), qPrintable(text.left(200)));
    QVERIFY(text.contains("116.319850"));
}

void TestExportGrids::rtfReadByWordProcessor()
{
    // Filter 5 writes RTF. The header check runs even when LibreOffice is absent; only the
    // read-back is skipped.
    exportWith("sSpeedButton18", "table", 5);
    const QByteArray rtf = m_dir->readBytes("table.rtf");
    QVERIFY(rtf.startsWith("{\\rtf0\\ansi\\ansicpg936\r\n"));
    if (soffice().isEmpty())
        QSKIP("LibreOffice is not installed here");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", m_dir->path());
    p.setProcessEnvironment(env);
    p.start(soffice(), {"--headless", "--convert-to", "txt:Text (encoded):UTF8", "--outdir", m_dir->path(),
                        m_dir->file("table.rtf")});
    QVERIFY(p.waitForFinished(120000));
    QFile txt(m_dir->path() + "/table.txt");
    QVERIFY(txt.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(txt.readAll());
    QVERIFY2(text.contains(QStringLiteral("序号")) && text.contains(QStringLiteral("北京市海淀区10号")),
             qPrintable(text.left(200)));
    // The cells keep their colours: title blue, odd rows tinted, the rest white — never black.
    p.start(soffice(), {"--headless", "--convert-to", "html", "--outdir", m_dir->path(), m_dir->file("table.rtf")});
    QVERIFY(p.waitForFinished(120000));
    QFile html(m_dir->path() + "/table.html");
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(html.readAll()).toLower();
    QVERIFY(page.contains("bgcolor=\"#4f81bc\""));
    QVERIFY(page.contains("bgcolor=\"#b9cde6\""));
    QVERIFY(!page.contains("bgcolor=\"#000000\""));
}

void TestExportGrids::copyPutsThreeFormats()
{
    m_grid->setFocus();
    m_grid->selectRow(0);
    // With all columns visible, the copy puts the same row into plain text (tab-separated,
    // starting with the title), CSV and RTF on the clipboard.
    QTest::keyClick(m_grid, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QVERIFY(data);
    QVERIFY(data->text().startsWith(QStringLiteral("序号\t名称\t地址")));
    QVERIFY(data->text().contains(QStringLiteral("北京市海淀区10号")));
    QVERIFY(QString::fromUtf8(data->data("text/csv")).startsWith(QStringLiteral("\"序号\",\"名称\"")));
    QVERIFY(data->data("text/rtf").startsWith("{\\rtf0\\ansi\\ansicpg936"));
}

void TestExportGrids::unwritableFileIsReported()
{
    // The path's folders do not exist, so each of the three exports, including the one with
    // nothing marked, is expected to record exactly one message starting with 类型：.
    exportWith("sSpeedButton19", "no/such/folder/x", 3); // nothing marked: still nothing to create
    m_grid->selectRow(0);
    exportWith("sSpeedButton19", "no/such/folder/x", 3);
    exportWith("sSpeedButton18", "no/such/folder/y", 3);
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 3);
    for (const auto& s : shown)
        QVERIFY(s.text.startsWith(QStringLiteral("类型：")));
}

// The class lives in this .cpp and uses Q_OBJECT, so the moc output is included here.
QTEST_MAIN(TestExportGrids)
#include "test_exportgrids.moc"
