// The two import windows as a user works them: "载入" opens them, a text file is
// appended at once, a workbook is previewed and mapped, "开始导入" appends one
// entry per row, "取消" stops an import as the click arrives, and the messages.

#include "Simulator.h"
#include "TempAppDir.h"
#include "core/Gbk.h"
#include "core/ResultStore.h"
#include "core/SourceSheets.h"
#include "core/TextListModel.h"
#include "forward/ForwardTab.h"
#include "import/ImportWindow.h"
#include "import/TForm5.h"
#include "import/TForm6.h"
#include "mainwindow/TForm1.h"
#include "reverse/ReverseTab.h"
#include "widgets/BatchPass.h"
#include "widgets/FileDialog.h"
#include "widgets/InputListPanel.h"
#include "widgets/MessageBox.h"
#include "widgets/ResultGrid.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <xlsxwriter.h>

#include <memory>

using Rows = QVector<QStringList>;
using Sheets = QVector<QPair<QString, Rows>>;
using Mapping = QMap<QString, QString>; // sql_field -> excel_field

// Each case opens a fresh main window on a new temporary app folder and works the address window
// or the coordinate window through its buttons. Message boxes are recorded instead of shown, and
// file dialogs return answers queued in advance.
class TestImportWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadOpensTheWindow();
    void unreadableMappingIsSaid();
    void textFileAppendedAtOnce_data();
    void textFileAppendedAtOnce();
    void automaticMatching_data();
    void automaticMatching();
    void anotherSheetMatchesAgain();
    void titleRowChosen();
    void namesMayStayUnmapped();
    void fileReadByItsContent();
    void mappingChosenInTheGrid();
    void coordinatesImported();
    void addressesAndNamesInStep();
    void messages_data();
    void messages();
    void unreadableWorkbookKeepsEverything();
    void cancelKeepsRowsSoFar();
    void blocksStayInStep();
    void keptSheetRowsGoWithTheirLines_data();
    void keptSheetRowsGoWithTheirLines();
    void keptSheetFollowsTheForwardPass();

private:
    // Picks the coordinate window (TForm5) or the address window (TForm6) among the main window's
    // children, and returns it through their shared ImportWindow base.
    ImportWindow* window(bool coordinates)
    {
        return coordinates ? static_cast<ImportWindow*>(m_form->findChild<TForm5*>("TForm5"))
                           : static_cast<ImportWindow*>(m_form->findChild<TForm6*>("TForm6"));
    }
    // Input lists of the reverse tab for coordinates and of the forward tab otherwise. Index 0
    // holds the entries. For addresses, 1 holds the other-info lines and 2 the sheet links; for
    // coordinates the links are at 1.
    TextListModel* list(bool coordinates, int i = 0)
    {
        return coordinates ? m_form->reverseTab()->inputs()->list(i) : m_form->forwardTab()->inputs()->list(i);
    }
    template <typename T> static T* child(QWidget* w, const char* name)
    {
        // A missing child stops the whole run with qFatal, not just the current case.
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }
    // Chooses the file in the window, as the open dialog answers it.
    void choose(ImportWindow* w, const QString& path)
    {
        // The answer is queued before the click, so the open dialog returns it at once.
        FileDialog::queueAnswer(path);
        QTest::mouseClick(child<QAbstractButton>(w, "sSpeedButton2"), Qt::LeftButton);
    }
    // Clicks "开始导入" and waits for the rows to have joined the lists (the
    // import appends them from the event loop).
    void start(ImportWindow* w)
    {
        QTest::mouseClick(child<QAbstractButton>(w, "sSpeedButton1"), Qt::LeftButton);
        // The progress panel sPanel5 is hidden once the import is over, so the wait ends there.
        // The 30 s timeout leaves room for the workbooks of 100000 rows and more.
        QTRY_VERIFY_WITH_TIMEOUT(child<QWidget>(w, "sPanel5")->isHidden(), 30000);
    }
    // Reads a mapping table into a map from system field to chosen title, one pair per stored row.
    Mapping mapping(const QString& table)
    {
        Mapping m;
        QSqlQuery q(m_form->store()->database());
        q.exec("select sql_field, excel_field from " + table);
        while (q.next())
            m.insert(q.value(0).toString(), q.value(1).toString());
        return m;
    }
    QString path(const QString& name) const { return m_dir->path() + "/" + name; }
    bool writeWorkbook(const QString& name, const Sheets& sheets);
    // Drains the recorded message boxes, so each call sees only the messages shown since the
    // previous drain.
    QStringList texts()
    {
        QStringList out;
        for (const MessageBox::Shown& shown : MessageBox::takeRecorded())
            out.append(shown.text);
        return out;
    }

    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<TForm1> m_form;
};

// Writes each sheet with libxlsxwriter and returns false if the workbook cannot be created or
// closed.
bool TestImportWindow::writeWorkbook(const QString& name, const Sheets& sheets)
{
    lxw_workbook_options options{};
    // Constant-memory mode writes rows as they come, which keeps the large workbooks cheap to
    // build. Rows are written strictly in order, as that mode needs.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path(name)).constData(), &options);
    if (!workbook)
        return false;
    for (const auto& [sheetName, rows] : sheets) {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.toUtf8().constData());
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows.at(r).size(); ++c) {
                const QString& cell = rows.at(r).at(c);
                bool number = false;
                // A cell that parses as a number is written as a number, so "116.3" or "1" are
                // numeric in the file. Empty strings are not written at all and leave a blank
                // cell.
                const double value = cell.toDouble(&number);
                if (number)
                    worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), value, nullptr);
                else if (!cell.isEmpty())
                    worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cell.toUtf8().constData(), nullptr);
            }
    }
    // The file is only complete after workbook_close, so its result decides success.
    return workbook_close(workbook) == LXW_NO_ERROR;
}

void TestImportWindow::initTestCase()
{
    // Recording and test answering are set once for the whole run; each case then drains or clears
    // them.
    MessageBox::setRecording(true);
    FileDialog::setTesting(true);
}

void TestImportWindow::init()
{
    m_dir = std::make_unique<TempAppDir>();
    m_form = std::make_unique<TForm1>(m_dir->path());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QTRY_VERIFY(m_form->startupDone());
    // Drops any message shown during startup, and any leftover dialog answer, so a case starts
    // from nothing.
    MessageBox::takeRecorded();
    FileDialog::clearAnswers();
}

void TestImportWindow::cleanup()
{
    // The window goes first, while its folder still exists.
    m_form.reset();
    m_dir.reset();
}

void TestImportWindow::loadOpensTheWindow()
{
    // "载入" of each tab opens its window modally; the window is answered from the event queue.
    for (const auto& [button, coordinates] : {std::pair{"sSpeedButton3", false}, std::pair{"sSpeedButton11", true}}) {
        ImportWindow* w = window(coordinates);
        bool seen = false;
        // The zero-delay timer runs inside the window's modal event loop. The lambda therefore
        // sees the window open and modal, then closes it so the click returns. If the click opened
        // nothing, seen is still false when checked.
        QTimer::singleShot(0, w, [&] {
            seen = w->isVisible() && w->isModal();
            w->reject();
        });
        child<QAbstractButton>(m_form.get(), button)->click();
        QVERIFY2(seen, button);
        QCOMPARE(w->windowTitle(), coordinates ? QString("批量载入经纬度") : QString("批量载入地址"));
    }
}

void TestImportWindow::unreadableMappingIsSaid()
{
    // The mapping table is gone from the store: opening the window says so
    // once, instead of showing an empty mapping grid without a word.
    QVERIFY(QSqlQuery(m_form->store()->database()).exec("alter table t_address rename to t_gone"));
    MessageBox::takeRecorded();
    ImportWindow* w = window(false);
    // Closes the window from inside its modal loop once the message has been raised.
    QTimer::singleShot(0, w, [w] { w->reject(); });
    child<QAbstractButton>(m_form.get(), "sSpeedButton3")->click();
    const auto messages = MessageBox::takeRecorded();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.at(0).text.contains("t_address"), qPrintable(messages.at(0).text));
}

void TestImportWindow::textFileAppendedAtOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // A blank line sits between the two addresses, and the text ends with a CRLF.
    const QString text = QStringLiteral("北京市海淀区\r\n\r\n上海市浦东新区\r\n");
    QTest::newRow("GBK .txt") << "list.txt" << Gbk::encode(text);
    // Beyond the old behaviour: UTF-8 is read as UTF-8, a capitalised extension is still text.
    QTest::newRow("UTF-8 .txt") << "utf8.txt" << text.toUtf8();
    QTest::newRow("UTF-8 REPORT.TXT") << "REPORT.TXT" << text.toUtf8();
}

void TestImportWindow::textFileAppendedAtOnce()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFile f(path(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // Both lists are filled beforehand, to show that a text file is appended after the entries and
    // leaves the other-info list alone.
    list(false)->setItems({"已有"});
    list(false, 1)->setItems({"其他"});

    ImportWindow* w = window(false);
    w->open();
    choose(w, path(name));
    // A text file is appended as soon as it is chosen, and the window closes without a preview.
    QVERIFY(!w->isVisible());
    // The blank middle line is kept as an empty entry, while the final CRLF adds none.
    QCOMPARE(list(false)->toStringList(), QStringList({"已有", "北京市海淀区", "", "上海市浦东新区"}));
    QCOMPARE(list(false, 1)->toStringList(), QStringList({"其他"}));
    QCOMPARE(child<QLineEdit>(w, "sEdit1")->text(), path(name));
    QVERIFY(texts().isEmpty());
    // The waiting list is on disk shortly after.
    QTRY_COMPARE(m_dir->readList("address.txt"), list(false)->toStringList());
}

void TestImportWindow::automaticMatching_data()
{
    QTest::addColumn<bool>("coordinates");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<Mapping>("expected");
    QTest::addColumn<QStringList>("footer");

    // Titles are matched after trimming: " 地址 " is taken for the address, while the stored title
    // keeps its spaces.
    QTest::newRow("addresses: spaces around a title")
        << false << QStringList{" 地址 ", "电话", "名称"}
        << Mapping{{"baiduaddress", " 地址 "}, {"baiduelseinfo", "名称"}} << QStringList{"合计：", "2"};
    // A system field with no matching title is stored as an empty choice.
    QTest::newRow("coordinates: one row without its title")
        << true << QStringList{"经度", "lat"} << Mapping{{"Longitude", "经度"}, {"Latitude", ""}}
        << QStringList{"合计：", "2"};
    // With one column the footer holds only the count, without the 合计： label.
    QTest::newRow("one column: the count alone")
        << true << QStringList{"纬度"} << Mapping{{"Longitude", ""}, {"Latitude", "纬度"}} << QStringList{"2"};
    // No title equals a name: a title that contains it is taken.
    QTest::newRow("addresses: titles that contain the names")
        << false << QStringList{"序号", "客户名称", "详细地址"}
        << Mapping{{"baiduaddress", "详细地址"}, {"baiduelseinfo", "客户名称"}} << QStringList{"合计：", "2"};
    // An exact title wins over an earlier title that only contains the name.
    QTest::newRow("an equal title before one that contains the name")
        << false << QStringList{"详细地址", "地址"} << Mapping{{"baiduaddress", "地址"}, {"baiduelseinfo", ""}}
        << QStringList{"合计：", "2"};
    // One title is given to one field only; the other field stays empty.
    QTest::newRow("a title that contains both names goes to one")
        << false << QStringList{"名称地址"} << Mapping{{"baiduaddress", "名称地址"}, {"baiduelseinfo", ""}}
        << QStringList{"2"};
    QTest::newRow("coordinates: titles that contain the names")
        << true << QStringList{"所在纬度", "所在经度"} << Mapping{{"Longitude", "所在经度"}, {"Latitude", "所在纬度"}}
        << QStringList{"合计：", "2"};
}

void TestImportWindow::automaticMatching()
{
    QFETCH(bool, coordinates);
    QFETCH(QStringList, titles);
    QFETCH(Mapping, expected);
    QFETCH(QStringList, footer);
    // t_inport holds the coordinate mapping and t_address the address mapping.
    const QString table = coordinates ? "t_inport" : "t_address";
    // A mapping left from an earlier workbook is cleared when a workbook is chosen.
    QVERIFY(QSqlQuery(m_form->store()->database()).exec("update " + table + " set excel_field='旧'"));
    // Two data rows of numbers under the titles, so the expected count in the footer is 2.
    QStringList row;
    for (int i = 0; i < titles.size(); ++i)
        row.append(QString::number(i + 1));
    // A second sheet shows that the sheet list holds every sheet, while the first sheet is the one
    // previewed.
    QVERIFY(writeWorkbook("map.xlsx", {{"表一", {titles, row, row}}, {"表二", {{"x"}}}}));

    ImportWindow* w = window(coordinates);
    w->open();
    choose(w, path("map.xlsx"));
    QVERIFY(w->isVisible());
    QCOMPARE(texts(), QStringList());
    QCOMPARE(mapping(table), expected);
    auto* sheets = child<QComboBox>(w, "sComboBox1");
    QCOMPARE(sheets->count(), 2);
    QCOMPARE(sheets->currentText(), QString("表一"));
    QCOMPARE(w->footerTexts(), footer);
    auto* preview = child<QTableView>(w, "DBGridEh1");
    QCOMPARE(preview->model()->columnCount(), titles.size());
    QCOMPARE(preview->model()->headerData(0, Qt::Horizontal).toString(), titles.first());
    // Preview columns open 100 pixels wide.
    QCOMPARE(preview->columnWidth(0), 100);
    // The mapping grid shows the store's rows; only the title column can be edited.
    QAbstractItemModel* grid = child<QTableView>(w, "DBGridEh2")->model();
    // One mapping row per system field: column 1 is the field and is read-only, column 2 is the
    // chosen title and is editable.
    QCOMPARE(grid->rowCount(), 2);
    QVERIFY(!(grid->flags(grid->index(0, 1)) & Qt::ItemIsEditable));
    QVERIFY(grid->flags(grid->index(0, 2)) & Qt::ItemIsEditable);
    QCOMPARE(grid->index(0, 2).data().toString(), expected.value(coordinates ? "Longitude" : "baiduaddress"));
}

void TestImportWindow::anotherSheetMatchesAgain()
{
    // Another sheet: a chosen title that it has stays, the others are matched
    // again, and a value it has no title for keeps its choice (the import then names it).
    QVERIFY(writeWorkbook("two.xlsx", {{"甲", {{"经度", "纬度"}, {"1", "2"}}},
                                       {"乙", {{"纬度", "所在经度", "x"}, {"3", "4", "5"}, {"6"}}},
                                       {"丙", {{"lng", "lat"}, {"7", "8"}}}}));
    ImportWindow* w = window(true);
    w->open();
    choose(w, path("two.xlsx"));
    // On the first sheet both titles match exactly.
    QCOMPARE(mapping("t_inport"), Mapping({{"Longitude", "经度"}, {"Latitude", "纬度"}}));
    auto* sheets = child<QComboBox>(w, "sComboBox1");
    sheets->setFocus();
    QTest::keyClick(sheets, Qt::Key_Down);
    QCOMPARE(sheets->currentText(), QString("乙"));
    const Mapping second{{"Longitude", "所在经度"}, {"Latitude", "纬度"}};
    // 纬度 is kept and the longitude is matched again to 所在经度. The short row still counts, giving 2.
    QCOMPARE(mapping("t_inport"), second);
    QCOMPARE(w->sheetTitles(), QStringList({"纬度", "所在经度", "x"}));
    QCOMPARE(w->footerTexts(), QStringList({"合计：", "2"}));
    QTest::keyClick(sheets, Qt::Key_Down);
    QCOMPARE(sheets->currentText(), QString("丙"));
    // No title of 丙 matches, yet both earlier choices stay as they were.
    QCOMPARE(mapping("t_inport"), second);
}

void TestImportWindow::titleRowChosen()
{
    // The titles stand on the third row under a heading: the user steps "标题行"
    // to 3, the titles are matched and the rows after them are the entries.
    QVERIFY(writeWorkbook(
        "heading.xlsx", {{"客户", {{"客户清单"}, {}, {"客户名称", "详细地址"}, {"甲", "北京市"}, {"乙", "上海市"}}}}));
    ImportWindow* w = window(false);
    w->open();
    choose(w, path("heading.xlsx"));
    // With the title row at 1, the heading is the only title, so neither field is matched.
    QCOMPARE(w->sheetTitles(), QStringList({"客户清单"}));
    QCOMPARE(mapping("t_address"), Mapping({{"baiduaddress", ""}, {"baiduelseinfo", ""}}));
    auto* titleRow = child<QSpinBox>(w, "sSpinEdit1");
    QCOMPARE(titleRow->value(), 1);
    titleRow->setFocus();
    // Two steps up take the title row from 1 to 3, and the fields are matched again on that row.
    QTest::keyClick(titleRow, Qt::Key_Up);
    QTest::keyClick(titleRow, Qt::Key_Up);
    QCOMPARE(titleRow->value(), 3);
    QCOMPARE(w->sheetTitles(), QStringList({"客户名称", "详细地址"}));
    QCOMPARE(mapping("t_address"), Mapping({{"baiduaddress", "详细地址"}, {"baiduelseinfo", "客户名称"}}));
    QCOMPARE(w->footerTexts(), QStringList({"合计：", "2"}));
    // The preview numbers its rows as the sheet does.
    QCOMPARE(child<QTableView>(w, "DBGridEh1")->model()->headerData(0, Qt::Vertical).toInt(), 4);
    start(w);
    QCOMPARE(texts(), QStringList());
    QCOMPARE(list(false)->toStringList(), QStringList({"北京市", "上海市"}));
    QCOMPARE(list(false, 1)->toStringList(), QStringList({"甲", "乙"}));

    // Another workbook starts from its first row again.
    QVERIFY(writeWorkbook("plain.xlsx", {{"表", {{"地址"}, {"广州市"}}}}));
    w->open();
    choose(w, path("plain.xlsx"));
    // A newly chosen workbook resets the title row to 1.
    QCOMPARE(titleRow->value(), 1);
    QCOMPARE(w->sheetTitles(), QStringList({"地址"}));
    w->reject();
}

void TestImportWindow::namesMayStayUnmapped()
{
    // A sheet without a name column imports its addresses with empty other-info lines, in step.
    QVERIFY(writeWorkbook("noname.xlsx", {{"表", {{"地址", "电话"}, {"北京市", "1"}, {"上海市", "2"}}}}));
    list(false)->setItems({"旧"});
    list(false, 1)->setItems({"旧注"});
    ImportWindow* w = window(false);
    w->open();
    choose(w, path("noname.xlsx"));
    QCOMPARE(mapping("t_address"), Mapping({{"baiduaddress", "地址"}, {"baiduelseinfo", ""}}));
    start(w);
    QCOMPARE(texts(), QStringList());
    QVERIFY(!w->isVisible());
    QCOMPARE(list(false)->toStringList(), QStringList({"旧", "北京市", "上海市"}));
    // Each imported address still gets an other-info line, left empty, so both lists grow by two.
    QCOMPARE(list(false, 1)->toStringList(), QStringList({"旧注", "", ""}));
}

void TestImportWindow::fileReadByItsContent()
{
    // A workbook saved as .txt is opened as a workbook, not appended as lines.
    QVERIFY(writeWorkbook("book.xlsx", {{"表", {{"经度", "纬度"}, {"116.3", "39.9"}}}}));
    // The same workbook bytes under a .txt name. It is expected to open as a workbook because of
    // its content.
    QVERIFY(QFile::copy(path("book.xlsx"), path("really-a-workbook.txt")));
    ImportWindow* w = window(true);
    w->open();
    choose(w, path("really-a-workbook.txt"));
    QVERIFY(w->isVisible());
    QCOMPARE(texts(), QStringList());
    QCOMPARE(mapping("t_inport"), Mapping({{"Longitude", "经度"}, {"Latitude", "纬度"}}));
    start(w);
    // A coordinate entry joins longitude and latitude as "lng,lat".
    QCOMPARE(list(true)->toStringList(), QStringList({"116.3,39.9"}));
}

void TestImportWindow::mappingChosenInTheGrid()
{
    QVERIFY(writeWorkbook("pick.xlsx", {{"表", {{"地点", "备注"}, {"甲地", "甲注"}}}}));
    ImportWindow* w = window(false);
    w->open();
    choose(w, path("pick.xlsx"));
    QCOMPARE(mapping("t_address"), Mapping({{"baiduaddress", ""}, {"baiduelseinfo", ""}}));

    // The user opens the drop-down of each "Excel标题" cell and picks a title.
    auto* grid = child<QTableView>(w, "DBGridEh2");
    // Opens the editor of each row's title cell and picks a title from its drop-down.
    for (const auto& [row, title] : {std::pair{0, QString("地点")}, std::pair{1, QString("备注")}}) {
        const QModelIndex cell = grid->model()->index(row, 2);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* box = qobject_cast<QComboBox*>(grid->indexWidget(cell));
        QVERIFY(box);
        // The drop-down lists an empty choice followed by every title of the sheet.
        QCOMPARE(box->count(), 3); // no title, 地点, 备注
        const int at = box->findText(title);
        box->setCurrentIndex(at);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // signal is emitted by hand as a pick would.
        emit box->activated(at);
    }
    QCOMPARE(mapping("t_address"), Mapping({{"baiduaddress", "地点"}, {"baiduelseinfo", "备注"}}));
    start(w);
    QCOMPARE(texts(), QStringList());
    QCOMPARE(list(false)->toStringList(), QStringList({"甲地"}));
    QCOMPARE(list(false, 1)->toStringList(), QStringList({"甲注"}));
}

void TestImportWindow::coordinatesImported()
{
    // The latitude column comes before the longitude column, and two rows each lack one value.
    QVERIFY(writeWorkbook(
        "ll.xlsx",
        {{"坐标",
          {{"名称", "纬度", "经度"}, {"甲", "39.9", "116.30814954222"}, {"乙", "39.2", ""}, {"丙", "", "116.3"}}}}));
    list(true)->setItems({"1,2"});
    ImportWindow* w = window(true);
    w->open();
    choose(w, path("ll.xlsx"));
    start(w);
    QCOMPARE(texts(), QStringList());
    QVERIFY(!w->isVisible());
    QVERIFY(child<QWidget>(w, "sPanel5")->isHidden());
    // Entries are always longitude first. A missing value leaves its side empty, as in ",39.2" and
    // "116.3,". The long longitude comes back with all its digits.
    QCOMPARE(list(true)->toStringList(), QStringList({"1,2", "116.30814954222,39.9", ",39.2", "116.3,"}));
    // ll.txt is the coordinate list's file.
    QTRY_COMPARE(m_dir->readList("ll.txt"), list(true)->toStringList());
}

void TestImportWindow::addressesAndNamesInStep()
{
    // One row has no name and another has no address; both are still imported.
    QVERIFY(
        writeWorkbook("addr.xlsx", {{"地址表", {{"名称", "地址"}, {"甲店", "北京市"}, {"", "上海市"}, {"丙店", ""}}}}));
    // Two waiting addresses, one other-info line: the imported pairs still line up.
    list(false)->setItems({"旧一", "旧二"});
    list(false, 1)->setItems({"旧注"});
    ImportWindow* w = window(false);
    w->open();
    choose(w, path("addr.xlsx"));
    start(w);
    QCOMPARE(texts(), QStringList());
    QCOMPARE(list(false)->toStringList(), QStringList({"旧一", "旧二", "北京市", "上海市", ""}));
    QCOMPARE(list(false, 1)->toStringList(), QStringList({"旧注", "", "甲店", "", "丙店"}));
    QTRY_COMPARE(m_dir->readList("elseinfor.txt"), list(false, 1)->toStringList());
}

void TestImportWindow::keptSheetRowsGoWithTheirLines_data()
{
    QTest::addColumn<bool>("coordinates");
    QTest::addColumn<bool>("keep");
    QTest::newRow("addresses, kept") << false << true;
    QTest::newRow("addresses, not kept") << false << false;
    QTest::newRow("coordinates, kept") << true << true;
}

void TestImportWindow::keptSheetRowsGoWithTheirLines()
{
    QFETCH(bool, coordinates);
    QFETCH(bool, keep);
    // Titles on row 2; a repeated entry keeps a row of its own.
    const Rows sheet{{"说明行"},
                     {"编号", "名称", "地址", "经度", "纬度", "备注"},
                     {"1", "甲店", "北京市", "116.3", "39.9", "说\"明\"\\换\n行\t"},
                     {"2", "乙店", "上海市", "121.4", "31.2", ""},
                     {"3", "丙店", "北京市", "116.3", "39.9", "c", "标题外"}};
    QVERIFY(writeWorkbook("keep.xlsx", {{"门店", sheet}}));
    // A line typed before the import has no kept row.
    list(coordinates)->setItems({"旧行"});
    ImportWindow* w = window(coordinates);
    w->open();
    choose(w, path("keep.xlsx"));
    // Sets the title row to 2, so the three rows below it become entries.
    child<QSpinBox>(w, "sSpinEdit1")->setValue(2);
    auto* check = child<QCheckBox>(w, "keepSheetCheck");
    QCOMPARE(check->text(), QStringLiteral("保留原表各列"));
    QVERIFY(!check->isChecked());
    if (keep)
        QTest::mouseClick(check, Qt::LeftButton);
    start(w);
    QCOMPARE(texts(), QStringList());
    // One old line plus three imported ones.
    QCOMPARE(list(coordinates)->count(), 4);
    const QStringList links = list(coordinates, coordinates ? 1 : 2)->toStringList();
    if (!keep) {
        // Without the check, every link is empty and no sheet is stored.
        QVERIFY(links.join("").isEmpty());
        QVERIFY(SourceSheets::sheets(m_form->store(), SourceSheets::forwardKind()).value().isEmpty());
        return;
    }
    QCOMPARE(links.size(), 4);
    QCOMPARE(links.at(0), QString());
    const auto sheets =
        SourceSheets::sheets(m_form->store(), coordinates ? SourceSheets::reverseKind() : SourceSheets::forwardKind());
    QVERIFY(sheets.ok());
    QCOMPARE(sheets.value().size(), 1);
    const SourceSheets::Sheet& kept = sheets.value().at(0);
    QCOMPARE(kept.book, path("keep.xlsx"));
    QCOMPARE(kept.sheet, QStringLiteral("门店"));
    // The title row is kept as wide as the widest row.
    QCOMPARE(kept.titles, sheet.at(1) + QStringList{""});
    // Every imported line leads to its own sheet row, with all its cells.
    for (int i = 1; i < 4; ++i) {
        const auto row = SourceSheets::row(m_form->store(), links.at(i).toLongLong());
        QVERIFY(row.ok() && row.value().has_value());
        // Sheet rows are numbered from 1. Link i is the i-th imported line and expects sheet row i
        // + 2: the first import is row 3, whose cells are sheet.at(2).
        QCOMPARE(row.value()->rownum, qint64(i + 2));
        QCOMPARE(row.value()->cells, sheet.at(i + 1));
    }
    // Rows 1 and 3 share an address, yet each keeps a link of its own.
    QVERIFY(links.at(1) != links.at(3));
    // The links are in their list file, in step with the lines.
    QTRY_COMPARE(m_dir->readList(coordinates ? "llsource.txt" : "addresssource.txt"), links);
}

void TestImportWindow::keptSheetFollowsTheForwardPass()
{
    // A simulator for this case alone; its host reaches the program through the folder's settings
    // before the restart.
    Simulator sim;
    QVERIFY(sim.port() > 0);
    mapsim::Place place;
    place.address = "北京市海淀区中关村";
    place.lng = 116.31985;
    place.lat = 39.959836;
    place.confidence = 75;
    place.level = "门址";
    sim.addPlace(place);
    // Titles on row 1, so the data rows are sheet rows 2 to 4. The second address is one the
    // simulator does not know.
    const Rows sheet{{"名称", "地址", "电话"},
                     {"甲店", "北京市海淀区中关村", "010-1"},
                     {"乙店", "火星某地", "010-2"},
                     {"丙店", "北京市海淀区中关村", "010-3"}};
    QVERIFY(writeWorkbook("shops.xlsx", {{"门店", sheet}}));
    ImportWindow* w = window(false);
    w->open();
    choose(w, path("shops.xlsx"));
    QTest::mouseClick(child<QCheckBox>(w, "keepSheetCheck"), Qt::LeftButton);
    start(w);
    QCOMPARE(texts(), QStringList());
    const QStringList links = list(false, 2)->toStringList();
    QCOMPARE(links.size(), 3);

    // The program starts again on the same folder: the links come back from their file.
    m_form->close();
    m_form.reset();
    // The host is written before the new window is built.
    m_dir->setServiceHost(sim.host());
    m_form = std::make_unique<TForm1>(m_dir->path());
    m_form->show();
    QTRY_VERIFY(m_form->startupDone());
    QCOMPARE(list(false, 2)->toStringList(), links);
    QCOMPARE(list(false)->toStringList(), QStringList({sheet.at(1).at(1), sheet.at(2).at(1), sheet.at(3).at(1)}));

    // The first request is refused (HTTP 404): a failure row that says so.
    mapsim::Fault rejected;
    rejected.kind = mapsim::FaultKind::HttpStatus;
    rejected.httpStatus = 404;
    rejected.count = 1;
    rejected.pathPrefix = "/geocoder";
    sim.pushFault(rejected);
    ForwardTab* tab = m_form->forwardTab();
    // A short timer and retry base keep the pass quick.
    tab->findChild<QTimer*>("Timer1")->setInterval(5);
    tab->pass()->setRetryBaseMs(5);
    auto* button = child<QAbstractButton>(tab, "sSpeedButton1");
    // Starts a pass and waits, up to 15 s, for the button to read 开始查询 again.
    auto runPass = [&] {
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("开始查询"), 15000);
    };
    runPass();
    // Reads the status of the newest result row for a link, chosen by highest rowid. Returns
    // "(none)" when the link has no row.
    const auto statusOf = [&](const QString& link) {
        QSqlQuery q(m_form->store()->database());
        q.exec("select baidustatus from t_geocoding where source_id = '" + link + "' order by rowid desc limit 1");
        return q.next() ? q.value(0).toString() : QString("(none)");
    };
    // The refused request gives a failure row whose status starts with 失败： and names the 404.
    QVERIFY2(statusOf(links.at(0)).startsWith(QStringLiteral("失败：")), qPrintable(statusOf(links.at(0))));
    QVERIFY2(statusOf(links.at(0)).contains("404"), qPrintable(statusOf(links.at(0))));
    QCOMPARE(statusOf(links.at(1)), QStringLiteral("未找到"));
    QCOMPARE(statusOf(links.at(2)), QStringLiteral("已找到"));
    MessageBox::takeRecorded();

    // "重查失败" puts the failure rows back with their links; the second pass finds the first shop.
    m_form->findChild<ResultGrid*>("DBGridEh1")->clearSelection();
    QTest::mouseClick(child<QAbstractButton>(m_form.get(), "sSpeedButton81"), Qt::LeftButton);
    // Both the failed row and the not-found row are put back, leaving two entries.
    QCOMPARE(list(false)->count(), 2);
    QStringList putBack = list(false, 2)->toStringList();
    // The order in which rows are put back is not checked, so both lists are sorted before
    // comparing.
    putBack.sort();
    QStringList failed{links.at(0), links.at(1)};
    failed.sort();
    QCOMPARE(putBack, failed);
    runPass();
    // The newest row for the first shop is now found.
    QCOMPARE(statusOf(links.at(0)), QStringLiteral("已找到"));

    // Walked back in sheet order: every row with its own newest result.
    const auto kept = SourceSheets::sheets(m_form->store(), SourceSheets::forwardKind());
    QVERIFY(kept.ok());
    QCOMPARE(kept.value().size(), 1);
    QStringList walked;
    // Walks the kept sheet in row order, joining each row to its newest result in t_geocoding. The
    // callback returns true to go on with the next row.
    const Outcome walkedAll = SourceSheets::walkRows(
        m_form->store(), kept.value().at(0).id, "t_geocoding", {"baiduaddress", "baidustatus", "baiduLongitude"},
        [&](const SourceSheets::RowWithResult& r) {
            walked.append(QString::number(r.row.rownum) + "|" + r.row.cells.join(",") + "|"
                          + (r.result ? r.result->join(",") : QString("-")));
            return true;
        });
    QVERIFY(walkedAll);
    // Sheet rows 2 to 4, each with its own cells and newest result. The not-found shop has an
    // empty longitude; a row without a result would show "-".
    QCOMPARE(walked,
             QStringList({QStringLiteral("2|甲店,北京市海淀区中关村,010-1|北京市海淀区中关村,已找到,116.31985"),
                          QStringLiteral("3|乙店,火星某地,010-2|火星某地,未找到,"),
                          QStringLiteral("4|丙店,北京市海淀区中关村,010-3|北京市海淀区中关村,已找到,116.31985")}));
}

void TestImportWindow::messages_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    // With no workbook chosen, 开始导入 asks for one.
    QTest::newRow("no workbook") << "none"
                                 << "请选择工作表";
    QTest::newRow("a value not mapped") << "unmapped"
                                        << "请把系统字段和Excel字段对应上";
    QTest::newRow("mapping unreadable") << "store closed"
                                        << "字段查询出错";
    QTest::newRow("title not in this sheet") << "other sheet"
                                             << "工作表 乙 中没有标题“纬度”，请重新对应字段";
}

void TestImportWindow::messages()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    QVERIFY(writeWorkbook("m.xlsx", {{"甲", {{"经度", "纬度"}, {"1", "2"}}}, {"乙", {{"经度", "lat"}, {"3", "4"}}}}));
    ImportWindow* w = window(true);
    w->open();
    // Apart from "none", a workbook is chosen first and is expected to open without any message.
    if (situation != "none") {
        choose(w, path("m.xlsx"));
        QCOMPARE(texts(), QStringList());
    }
    if (situation == "unmapped")
        QVERIFY(QSqlQuery(m_form->store()->database())
                    .exec("update t_inport set excel_field=' ' where sql_field='Latitude'"));
    if (situation == "store closed")
        m_form->store()->close();
    if (situation == "other sheet")
        child<QComboBox>(w, "sComboBox1")->setCurrentIndex(1);
    start(w);
    const QList<MessageBox::Shown> shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, message);
    QCOMPARE(shown.first().title, QString("批量载入经纬度"));
    // In every case the window stays open and nothing reaches the list.
    QVERIFY(w->isVisible());
    QVERIFY(list(true)->isEmpty());
    w->reject();
}

void TestImportWindow::unreadableWorkbookKeepsEverything()
{
    QVERIFY(writeWorkbook("good.xlsx", {{"甲", {{"地址", "名称"}, {"a", "b"}}}}));
    QFile bad(path("bad.XLSX"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // Starts with a zip signature, then stops, so the package cannot be read.
    bad.write("PK\x03\x04 a zip package cut short");
    bad.close();
    ImportWindow* w = window(false);
    w->open();
    choose(w, path("good.xlsx"));
    const Mapping matched{{"baiduaddress", "地址"}, {"baiduelseinfo", "名称"}};
    QCOMPARE(mapping("t_address"), matched);

    choose(w, path("bad.XLSX"));
    const QStringList shown = texts();
    QCOMPARE(shown.size(), 1);
    // The message names the path and gives the reader's reason.
    QVERIFY2(shown.first().startsWith("无法读取工作簿 " + path("bad.XLSX") + "："), qPrintable(shown.first()));
    QVERIFY2(shown.first().contains("不是 zip 压缩包"), qPrintable(shown.first()));
    // The failed choice leaves the earlier workbook's mapping and sheet as they were.
    QCOMPARE(mapping("t_address"), matched);
    QCOMPARE(child<QComboBox>(w, "sComboBox1")->currentText(), QString("甲"));
    // The workbook read before still imports.
    start(w);
    QCOMPARE(list(false)->toStringList(), QStringList({"a"}));
}

void TestImportWindow::cancelKeepsRowsSoFar()
{
    // The sheet is large enough that the import runs over many turns of the event loop.
    const int total = 100000;
    Rows rows{{"经度", "纬度"}};
    for (int i = 0; i < total; ++i)
        rows.append({QString::number(100 + i), QString::number(i)});
    QVERIFY(writeWorkbook("big.xlsx", {{"大表", rows}}));
    ImportWindow* w = window(true);
    w->open();
    choose(w, path("big.xlsx"));
    QCOMPARE(w->footerTexts(), QStringList({"合计：", QString::number(total)}));

    // The click on "取消" arrives through the event queue once rows have joined the list.
    auto* cancel = child<QAbstractButton>(w, "sSpeedButton3");
    bool panelShown = false;
    bool queued = false;
    // When rows first join the list, a click on 取消 is queued. The flag stops further blocks from
    // queuing another click.
    connect(list(true), &QAbstractItemModel::rowsInserted, cancel, [&] {
        if (queued)
            return;
        queued = true;
        QTimer::singleShot(0, cancel, [&] {
            // The progress panel must still be showing when the click arrives.
            panelShown = !child<QWidget>(w, "sPanel5")->isHidden();
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
    });
    start(w);
    QVERIFY(panelShown);
    const QStringList got = list(true)->toStringList();
    // Only part of the rows arrive: at least one block, but not all.
    QVERIFY2(got.size() > 0 && got.size() < total, qPrintable(QString::number(got.size())));
    // Every 997th row is checked: row i reads "100+i,i", which shows the rows kept their order.
    for (int i = 0; i < got.size(); i += 997)
        QCOMPARE(got.at(i), QString("%1,%2").arg(100 + i).arg(i));
    QVERIFY(!w->isVisible());
    // The cancel button's text reads 取消 again afterwards.
    QCOMPARE(cancel->text(), QString("取消"));
    QVERIFY(texts().isEmpty());
}

void TestImportWindow::blocksStayInStep()
{
    // Rows go to the lists in blocks, one per chunk: a cancel after the first
    // block keeps every row that joined so far, the addresses and names still paired.
    const int total = 120000;
    Rows rows{{"名称", "地址"}};
    for (int i = 0; i < total; ++i)
        rows.append({QString("名%1").arg(i), QString("地址%1").arg(i)});
    QVERIFY(writeWorkbook("pairs.xlsx", {{"表", rows}}));
    // Two addresses and one other-info line, so the old lines also need padding to stay in step.
    list(false)->setItems({"旧一", "旧二"});
    list(false, 1)->setItems({"旧注"});
    ImportWindow* w = window(false);
    w->open();
    choose(w, path("pairs.xlsx"));
    auto* cancel = child<QAbstractButton>(w, "sSpeedButton3");
    int blocks = 0;
    // Counts the blocks and queues a cancel click after the first one.
    connect(list(false), &QAbstractItemModel::rowsInserted, cancel, [&] {
        if (++blocks == 1)
            QTimer::singleShot(0, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
    });
    start(w);
    QVERIFY(texts().isEmpty());
    const QStringList addresses = list(false)->toStringList();
    const QStringList names = list(false, 1)->toStringList();
    // The two old addresses are not counted.
    const int got = int(addresses.size()) - 2;
    QVERIFY2(got > 0 && got < total, qPrintable(QString::number(got)));
    // Exactly one block arrived, so the cancel was handled before the next chunk.
    QCOMPARE(blocks, 1); // the cancel was seen before the next chunk
    QCOMPARE(names.size(), addresses.size());
    // The old other-info list was padded with one "" to match the two old addresses.
    QCOMPARE(names.mid(0, 2), QStringList({"旧注", ""}));
    // The first, middle and last imported rows are checked, each pairing 地址i with 名i after the two
    // old lines.
    for (int i : {0, got / 2, got - 1})
        QCOMPARE(addresses.at(i + 2) + names.at(i + 2), QString("地址%1名%1").arg(i));
    // Both list files are expected to match the lists once the other-info file has been written.
    QTRY_COMPARE(m_dir->readList("elseinfor.txt"), names);
    QCOMPARE(m_dir->readList("address.txt"), addresses);
}

QTEST_MAIN(TestImportWindow)
#include "test_importwindow.moc"
