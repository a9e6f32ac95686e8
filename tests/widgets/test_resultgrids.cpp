// The five result grids on the real main window and a real store: columns,
// tint, footer, shared sort toggles, deletion with its progress panel and
// cancel, clearing after a question, menus (on the cells, titles, row header
// and footer), column menus, layout files with the row height, and the tray.

#include "TempAppDir.h"
#include "TestHelpers.h"
#include "UserInput.h"
#include "core/StoreViewModel.h"
#include "mainwindow/TForm1.h"
#include "widgets/GridFooter.h"
#include "widgets/GridLayout.h"
#include "widgets/MessageBox.h"
#include "widgets/ProgressPanel.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"
#include "widgets/TrayBehaviour.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>

// Drives the five result grids of a real main window built over a fresh temporary directory and
// its store, with one window per test function and per data row. Helpers insert rows straight into
// the store's tables and then reopen every grid panel's view, so the grids show what a test
// inserted. Deletions run as jobs from the event loop, so tests wait on jobsDone before they read
// the store. Message boxes are recorded, so tests count and read them, and a question's answer is
// queued before the click that asks it. The layout and row-height tests close the window and start
// a new one over the same directory to read back what was saved.
class TestResultGrids : public QObject
{
    Q_OBJECT

private slots:
    // Recording stays on for the whole run; init and cleanup only empty the record, so every test
    // reads just the messages its own steps caused.
    void initTestCase() { MessageBox::setRecording(true); }
    // Runs before each test function and before each data row, so every row gets its own directory
    // and window.
    void init();
    void cleanup();

    void columnTables_data();
    void columnTables();
    void tintAndFooter_data();
    void tintAndFooter();
    void sortTogglesAreShared();
    void deleteStopsAtCancelClick_data();
    void deleteStopsAtCancelClick();
    void deleteWithNothingSelected();
    void deleteExactlyTheSelectedRows();
    void deleteOverlappingSelections();
    void deleteKeyStaysInItsGrid();
    void deleteErrorHidesPanel();
    void clearAsksFirst_data();
    void clearAsksFirst();
    void rightPressOpensMenuFirst();
    void rightPressAroundTheCellsOpensMenu_data();
    void rightPressAroundTheCellsOpensMenu();
    void searchByTypingAndFind();
    void columnMenuAndLayoutSurviveRestart();
    void layoutFileWithFewerValues();
    void rowHeightSurvivesRestart();
    void trayHidesAndRestores();
    void noTrayMinimisesNormally();

private:
    void start();
    void restart();
    void fill(const QString& table, int rows, const QString& column = "baiduaddress");
    void fillMany(const QString& table, int rows);
    ResultGrid* grid(const char* name) { return m_form->findChild<ResultGrid*>(name); }
    ResultGridPanel* panelOf(const char* name);
    // No grid's job is running any more (a deletion runs from the event loop).
    bool jobsDone() const;
    int rowsIn(const QString& table);
    void clickTitle(ResultGrid* g, const QString& field);

    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<TForm1> m_form;
};

// Each test starts from an empty temporary directory and a freshly started window over it.
void TestResultGrids::init()
{
    m_dir = std::make_unique<TempAppDir>();
    start();
}

// The window goes before the directory it was built on. Recorded messages are dropped here, so a
// test that reads none leaves nothing behind for the next one.
void TestResultGrids::cleanup()
{
    m_form.reset();
    m_dir.reset();
    MessageBox::takeRecorded();
}

// The size is fixed so every run lays out the grids and their columns the same way. The wait ends
// once the window reports its startup done, after which the grids and menus exist.
void TestResultGrids::start()
{
    m_form = std::make_unique<TForm1>(m_dir->path());
    m_form->resize(1400, 900);
    m_form->show();
    QTRY_VERIFY(m_form->startupDone());
}

// Closing before destroying lets the window's close handling run; layoutFileWithFewerValues reads
// setdbgrid2.ini right after close, and the restart tests expect what was changed to come back.
void TestResultGrids::restart()
{
    m_form->close();
    m_form.reset();
    start();
}

// Scans every panel in the window: one busy progress is enough for false, and a window with no
// panels counts as done.
bool TestResultGrids::jobsDone() const
{
    for (const ResultGridPanel* panel : m_form->findChildren<ResultGridPanel*>())
        if (panel->progress()->isBusy())
            return false;
    return true;
}

// Linear search over all panels by their description's name. A wrong name ends the whole run
// through qFatal, so the return after it is never reached.
ResultGridPanel* TestResultGrids::panelOf(const char* name)
{
    for (ResultGridPanel* p : m_form->findChildren<ResultGridPanel*>()) {
        if (p->description().name == QLatin1String(name))
            return p;
    }
    qFatal("no grid panel %s", name);
    return nullptr;
}

// Inserts ids 1 to rows with the text "row N" in the given column. The first arg fills %1 and %2,
// the second fills both %3, so table t_place, column place_name and i = 2 give "insert into
// t_place (id, place_name) values (2, 'row 2')". With rows = 0 nothing is inserted, but every view
// is still reopened; tests use that to show rows they inserted themselves.
void TestResultGrids::fill(const QString& table, int rows, const QString& column)
{
    QSqlQuery q(m_form->store()->database());
    for (int i = 1; i <= rows; ++i)
        QVERIFY(q.exec(QString("insert into %1 (id, %2) values (%3, 'row %3')").arg(table, column).arg(i)));
    for (ResultGridPanel* p : m_form->findChildren<ResultGridPanel*>())
        p->openView();
}

// The recursive query counts i from 1 up to rows, so rows = 3 inserts (1, 'row 1'), (2, 'row 2')
// and (3, 'row 3'). Only baiduaddress gets a value.
void TestResultGrids::fillMany(const QString& table, int rows)
{
    // In one statement: thousands of rows in a few milliseconds.
    QSqlQuery q(m_form->store()->database());
    QVERIFY(q.exec(QString("insert into %1 (id, baiduaddress) with recursive n(i) as (select 1 union all "
                           "select i + 1 from n where i < %2) select i, 'row ' || i from n")
                       .arg(table)
                       .arg(rows)));
    for (ResultGridPanel* p : m_form->findChildren<ResultGridPanel*>())
        p->openView();
}

// Counts through the store's own connection, so it sees each row the grids deleted as soon as the
// job has run. The result of exec is not checked.
int TestResultGrids::rowsIn(const QString& table)
{
    QSqlQuery q(m_form->store()->database());
    q.exec("select count(*) from " + table);
    q.next();
    return q.value(0).toInt();
}

// Scrolling column into view first makes sectionViewportPosition point at a visible section; the
// click lands 5 pixels inside its left edge at half the header's height.
void TestResultGrids::clickTitle(ResultGrid* g, const QString& field)
{
    QHeaderView* header = g->horizontalHeader();
    const int logical = g->columnOfField(field);
    g->scrollTo(g->model()->index(0, logical));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(logical) + 5, header->height() / 2));
}

// titles and widths cover only the first columns of each grid; count is the grid's full column
// count, and a width of -1 leaves that column's width unchecked.
void TestResultGrids::columnTables_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("titles"); // the first columns, in order
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("count");
    QTest::newRow("DBGridEh1") << "DBGridEh1"
                               << QStringList({"序号", "名称", "地址", "参考地址", "经度", "纬度", "经纬度", "精确度"})
                               << QList<int>({-1, 200, 350, 350, 150, 150, 200, 80}) << 12;
    QTest::newRow("DBGridEh2") << "DBGridEh2" << QStringList({"序号", "经度", "纬度", "经纬度", "地址", "周围商圈"})
                               << QList<int>({-1, 150, 150, 200, 350, 100}) << 14;
    QTest::newRow("DBGridEh3") << "DBGridEh3" << QStringList({"序号", "搜索城市", "搜索关键字", "所属分类"})
                               << QList<int>({70, 150, 150, 150}) << 33;
    QTest::newRow("DBGridEhaddress") << "DBGridEhaddress" << QStringList({"序号", "地址", "地址", "距离"})
                                     << QList<int>({-1, 350, 350, 300}) << 16;
    QTest::newRow("DBGridEhrm") << "DBGridEhrm" << QStringList({"序号", "地址", "地址", "距离", "距离(数值)"})
                                << QList<int>({-1, 350, 350, 150, 150}) << 15; // with 出行方式, 路线偏好
}

// Besides the columns, each grid must be read-only, select whole rows and allow several ranges,
// and let its columns be dragged into a new order.
void TestResultGrids::columnTables()
{
    QFETCH(QString, name);
    QFETCH(QStringList, titles);
    QFETCH(QList<int>, widths);
    QFETCH(int, count);
    ResultGrid* g = grid(name.toLatin1().constData());
    QVERIFY(g);
    QCOMPARE(g->model()->columnCount(), count);
    for (int i = 0; i < titles.size(); ++i) {
        QCOMPARE(g->model()->headerData(i, Qt::Horizontal).toString(), titles.at(i));
        // Only positive widths are compared, so the -1 entries skip the first column in every grid
        // but DBGridEh3, which must be exactly 70.
        if (widths.at(i) > 0)
            QCOMPARE(g->columnWidth(i), widths.at(i));
    }
    QCOMPARE(g->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(g->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(g->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(g->horizontalHeader()->sectionsMovable());
}

// hasView is true in every row; tinted is false only for DBGridEhrm.
void TestResultGrids::tintAndFooter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("hasView");
    QTest::addColumn<bool>("tinted");
    QTest::newRow("DBGridEh1") << "DBGridEh1"
                               << "t_geocoding"
                               << "baiduaddress" << true << true;
    QTest::newRow("DBGridEh2") << "DBGridEh2"
                               << "t_ingeocoding"
                               << "baiduaddress" << true << true;
    QTest::newRow("DBGridEh3") << "DBGridEh3"
                               << "t_place"
                               << "place_name" << true << true;
    QTest::newRow("DBGridEhaddress") << "DBGridEhaddress"
                                     << "t_distance"
                                     << "baiduaddress" << true << true;
    // The driving-distance grid shows its rows newest first, without tint.
    QTest::newRow("DBGridEhrm") << "DBGridEhrm"
                                << "t_rm"
                                << "baiduaddress" << true << false;
}

// Three rows go into the grid's own table and column; with hasView the grid and its footer must
// both show 3, and without it 0.
void TestResultGrids::tintAndFooter()
{
    QFETCH(QString, name);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(bool, hasView);
    QFETCH(bool, tinted);
    fill(table, 3, column);
    const QByteArray gridName = name.toLatin1();
    QAbstractItemModel* model = grid(gridName.constData())->model();
    ResultGridPanel* panel = panelOf(gridName.constData());
    const QString shown = hasView ? "3" : "0";
    QCOMPARE(QString::number(model->rowCount()), shown);
    QCOMPARE(panel->footer()->countText(), shown);

    // Rows to colour in every grid: the grid without a view is opened directly.
    QVERIFY(panel->viewModel()->refresh());
    QCOMPARE(model->rowCount(), 3);
    // Rows alternate from row 0: even rows take this tint, odd rows white, so rows 0 and 2 are
    // tinted and row 1 is white. Only the first and last columns are checked.
    const QColor tint(185, 205, 230);
    for (int row = 0; row < 3; ++row) {
        for (int c : {0, model->columnCount() - 1}) {
            const QVariant background = model->index(row, c).data(Qt::BackgroundRole);
            if (!tinted)
                QVERIFY2(!background.isValid(), qPrintable(QString("row %1, column %2").arg(row).arg(c)));
            else
                QCOMPARE(background.value<QColor>(), row % 2 == 0 ? tint : QColor(Qt::white));
        }
    }
}

// Both tables get three rows with the same id 1, so only the clicked column decides their order;
// fill with no rows just reopens the views.
void TestResultGrids::sortTogglesAreShared()
{
    QSqlQuery q(m_form->store()->database());
    for (const char* lng : {"9.5", "116.3", "10.25"})
        QVERIFY(
            q.exec(QString("insert into t_geocoding (id, baiduLongitude, baidumap) values (1, '%1', 'm')").arg(lng)));
    for (const char* lng : {"2", "1", "3"})
        QVERIFY(q.exec(QString("insert into t_distance (id, baiduLongitude) values (1, '%1')").arg(lng)));
    fill("t_place", 0);
    ResultGrid* g1 = grid("DBGridEh1");
    const int lngColumn = g1->columnOfField("baiduLongitude");
    // Reads the display text of column c from top to bottom.
    auto column = [](ResultGrid* g, int c) {
        QStringList out;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            out << g->model()->index(r, c).data().toString();
        return out;
    };
    clickTitle(g1, "baiduLongitude"); // descending, as text
    // As text "9.5" is greatest because '9' beats '1', and "116.3" beats "10.25" at the second
    // character, so descending gives 9.5, 116.3, 10.25.
    QCOMPARE(column(g1, lngColumn), QStringList({"9.5", "116.3", "10.25"}));
    clickTitle(g1, "baiduLongitude"); // ascending
    QCOMPARE(column(g1, lngColumn), QStringList({"10.25", "116.3", "9.5"}));
    clickTitle(g1, "baidumap"); // ignored: the toggle stays
    QCOMPARE(column(g1, lngColumn), QStringList({"10.25", "116.3", "9.5"}));
    clickTitle(g1, "baiduLongitude"); // descending again
    // The partner grid continues with the other direction.
    ResultGrid* address = grid("DBGridEhaddress");
    // Tab 3 holds the address grid; it must be visible for the title click to reach it.
    m_form->tabs()->setCurrentIndex(3);
    // DBGridEh1's toggle was last descending, so this first click on the partner grid sorts
    // ascending: 1, 2, 3.
    clickTitle(address, "baiduLongitude");
    QCOMPARE(column(address, address->columnOfField("baiduLongitude")), QStringList({"1", "2", "3"}));
    // A refresh brings back the view's own order.
    panelOf("DBGridEh1")->openView();
    QCOMPARE(column(g1, lngColumn), QStringList({"10.25", "116.3", "9.5"})); // id ties: newest (last stored) first
}

// Per grid: its table, its tab, and the object names of its delete button, cancel button, gauge
// and progress panel.
void TestResultGrids::deleteStopsAtCancelClick_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("deleteButton");
    QTest::addColumn<QString>("cancelButton");
    QTest::addColumn<QString>("gaugeName");
    QTest::addColumn<QString>("panel");
    QTest::newRow("DBGridEh1") << "DBGridEh1"
                               << "t_geocoding" << 0 << "sSpeedButton16"
                               << "sSpeedButton5"
                               << "sGauge1"
                               << "sPanel11";
    // The driving distances cancel like every other grid.
    QTest::newRow("DBGridEhrm") << "DBGridEhrm"
                                << "t_rm" << 4 << "sSpeedButton70"
                                << "sSpeedButton78"
                                << "sGauge5"
                                << "sPanel24";
}

void TestResultGrids::deleteStopsAtCancelClick()
{
    QFETCH(QString, name);
    QFETCH(QString, table);
    QFETCH(int, tab);
    QFETCH(QString, deleteButton);
    QFETCH(QString, cancelButton);
    QFETCH(QString, gaugeName);
    QFETCH(QString, panel);
    // The deletion lets input through every 15 ms; with this many rows it runs
    // well past that after the click, which waits in the queue until then.
    const int rows = 40000;
    fillMany(table, rows);
    m_form->tabs()->setCurrentIndex(tab);
    const QByteArray gridName = name.toLatin1();
    ResultGrid* g = grid(gridName.constData());
    auto* gauge = m_form->findChild<QProgressBar*>(gaugeName);
    auto* cancel = m_form->findChild<QAbstractButton*>(cancelButton);
    QList<int> seen;
    int posted = -1; // the gauge when the click was posted
    // The first time the gauge reaches 20 or more, the cancel click is posted, not sent, so it
    // waits in the queue until the deletion lets input through.
    connect(gauge, &QProgressBar::valueChanged, this, [&](int v) {
        seen << v;
        if (v >= 20 && posted < 0) { // once, in the first deletion
            posted = v;
            postClick(cancel);
        }
    });
    int leftAtClick = -1; // rows not yet deleted when the click got through
    // Counts the rows left at the moment the posted click is handled, once, which is what the
    // deletion must leave behind.
    connect(cancel, &QAbstractButton::clicked, this, [&] {
        if (leftAtClick < 0)
            leftAtClick = rowsIn(table);
    });
    g->selectAll();
    m_form->findChild<QAbstractButton*>(deleteButton)->click();
    QTRY_VERIFY_WITH_TIMEOUT(jobsDone(), 20000);
    // The click got through between two chunks of the deletion, after the
    // 20 % mark; the deletion saw it before its next chunk and stopped there.
    QVERIFY2(leftAtClick > 0 && leftAtClick < rows - rows / 5, qPrintable(QString::number(leftAtClick)));
    const int left = rowsIn(table);
    // No chunk ran after the click was handled: the store holds exactly the rows counted then.
    QCOMPARE(left, leftAtClick);
    // The grid was reloaded after the stop and shows what the store kept.
    QCOMPARE(g->model()->rowCount(), left);
    // The gauge still reached 100 after the value at which the click was posted, then fell back to
    // 0, and the progress panel was hidden.
    QVERIFY(posted >= 20 && seen.indexOf(100) > seen.indexOf(posted));
    QCOMPARE(gauge->value(), 0);
    QVERIFY(panelOf(gridName.constData())->findChild<QWidget*>(panel)->isHidden());
    // The caption set by the cancel stays until the next deletion starts.
    QCOMPARE(cancel->text(), QStringLiteral("正在取消...."));
    // The next deletion starts with "取消" again and runs to its end.
    g->selectAll();
    m_form->findChild<QAbstractButton*>(deleteButton)->click();
    // Checked straight after the click, so the caption is reset when the deletion starts, not when
    // it ends.
    QCOMPARE(cancel->text(), QStringLiteral("取消"));
    QTRY_VERIFY_WITH_TIMEOUT(jobsDone(), 20000);
    QCOMPARE(rowsIn(table), 0);
}

// With no row selected, the delete button removes nothing and never moves the gauge.
void TestResultGrids::deleteWithNothingSelected()
{
    fill("t_ingeocoding", 3);
    auto* gauge = m_form->findChild<QProgressBar*>("sGauge2");
    int changes = 0;
    connect(gauge, &QProgressBar::valueChanged, this, [&] { ++changes; });
    grid("DBGridEh2")->clearSelection();
    m_form->findChild<QAbstractButton*>("sSpeedButton20")->click();
    QCOMPARE(rowsIn("t_ingeocoding"), 3);
    QCOMPARE(changes, 0);
}

// Whichever way the three ties are ordered, row 1 is "b", so removing every row with the selected
// id would also take "a" and "c".
void TestResultGrids::deleteExactlyTheSelectedRows()
{
    // Three rows share id 4: only the selected one goes.
    QSqlQuery q(m_form->store()->database());
    for (const char* a : {"a", "b", "c"})
        QVERIFY(q.exec(QString("insert into t_ingeocoding (id, baiduaddress) values (4, '%1')").arg(a)));
    fill("t_place", 0);
    ResultGrid* g = grid("DBGridEh2");
    g->selectRow(1);
    m_form->findChild<QAbstractButton*>("sSpeedButton20")->click();
    QTRY_VERIFY_WITH_TIMEOUT(jobsDone(), 10000);
    // rowid follows insertion order here, so the survivors read back as "a", "c".
    QVERIFY(q.exec("select baiduaddress from t_ingeocoding order by rowid"));
    QStringList left;
    while (q.next())
        left << q.value(0).toString();
    QCOMPARE(left, QStringList({"a", "c"}));
}

void TestResultGrids::deleteOverlappingSelections()
{
    fill("t_geocoding", 10);
    ResultGrid* g = grid("DBGridEh1");
    auto* sel = g->selectionModel();
    const auto rows = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    sel->select(QItemSelection(g->model()->index(0, 0), g->model()->index(4, 0)), rows);
    sel->select(QItemSelection(g->model()->index(3, 0), g->model()->index(6, 0)), rows);
    // The two ranges stay separate and share rows 3 and 4, so the deletion must take each of those
    // rows only once.
    QCOMPARE(g->selectedRanges(ResultGrid::RangeOrder::Selection).size(), 2);
    m_form->findChild<QAbstractButton*>("sSpeedButton16")->click();
    QTRY_VERIFY_WITH_TIMEOUT(jobsDone(), 10000);
    QCOMPARE(rowsIn("t_geocoding"), 3); // rows 1 to 7 once each; ids 3, 2, 1 stay
    // The shared rows cause no error message.
    QVERIFY(MessageBox::takeRecorded().isEmpty());
}

// Delete pressed in the address grid removes its selected row from t_distance only; t_geocoding
// keeps its three rows, and the grid is enabled again afterwards.
void TestResultGrids::deleteKeyStaysInItsGrid()
{
    fill("t_geocoding", 3);
    fill("t_distance", 3);
    m_form->tabs()->setCurrentIndex(3);
    ResultGrid* g = grid("DBGridEhaddress");
    g->setFocus();
    g->selectRow(0);
    QTest::keyClick(g, Qt::Key_Delete);
    QTRY_VERIFY_WITH_TIMEOUT(jobsDone(), 10000);
    QCOMPARE(rowsIn("t_distance"), 2);
    QCOMPARE(rowsIn("t_geocoding"), 3);
    QVERIFY(g->isEnabled());
}

void TestResultGrids::deleteErrorHidesPanel()
{
    fill("t_geocoding", 3);
    // The trigger makes the store refuse to delete id 2 with the message "row is locked", which
    // the error box must repeat.
    QVERIFY(QSqlQuery(m_form->store()->database())
                .exec("create trigger keep before delete on t_geocoding when old.id = 2 "
                      "begin select raise(fail, 'row is locked'); end"));
    ResultGrid* g = grid("DBGridEh1");
    g->selectAll(); // rows 3, 2, 1: the first goes, the second fails
    m_form->findChild<QAbstractButton*>("sSpeedButton16")->click();
    QTRY_VERIFY_WITH_TIMEOUT(jobsDone(), 10000);
    const auto shown = MessageBox::takeRecorded();
    // A single message for the whole job; with two rows left, ids 2 and 1 stay, so the job stopped
    // at the failure instead of going on to id 1.
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.at(0).text.startsWith(QStringLiteral("类型：")));
    QVERIFY(shown.at(0).text.contains("row is locked"));
    QCOMPARE(rowsIn("t_geocoding"), 2); // the row deleted before the error stays deleted
    QVERIFY(!panelOf("DBGridEh1")->progress()->isBusy());
}

// Each row names the clear button, its table, its tab, how many rows to insert and the queued
// answer.
void TestResultGrids::clearAsksFirst_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("yes");
    QTest::newRow("no keeps every row") << "sSpeedButton44"
                                        << "t_place" << 2 << 5 << false;
    QTest::newRow("yes empties the table") << "sSpeedButton44"
                                           << "t_place" << 2 << 5 << true;
    // The driving-distance table, on its own tab.
    QTest::newRow("driving distances") << "sSpeedButton71"
                                       << "t_rm" << 4 << 4 << true;
    QTest::newRow("an empty table asks nothing") << "sSpeedButton36"
                                                 << "t_geocoding" << 0 << 0 << false;
}

void TestResultGrids::clearAsksFirst()
{
    QFETCH(QString, button);
    QFETCH(QString, table);
    QFETCH(int, tab);
    QFETCH(int, rows);
    QFETCH(bool, yes);
    // t_place takes its text in place_name; the other tables take it in baiduaddress.
    fill(table, rows, table == "t_place" ? "place_name" : "baiduaddress");
    m_form->tabs()->setCurrentIndex(tab);
    // The answer is queued before the click, so the question the click asks gets it.
    MessageBox::queueAnswer(yes);
    QTest::mouseClick(childOf<QAbstractButton>(m_form.get(), qPrintable(button)), Qt::LeftButton);
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(rowsIn(table), yes ? 0 : rows);
    // An empty table asks nothing and keeps nothing to clear.
    if (rows == 0) {
        QVERIFY(shown.isEmpty());
        return;
    }
    QCOMPARE(shown.size(), 1);
    // The question carries the window's title.
    QCOMPARE(shown.at(0).title, m_form->windowTitle());
    // The question names the table by its tab and says how many rows go.
    const QString tabCaption = m_form->tabs()->tabText(tab);
    QVERIFY2(shown.at(0).text.contains(QStringLiteral("“%1”").arg(tabCaption)), qPrintable(shown.at(0).text));
    // With rows = 5 the text must contain "全部 5 行".
    QVERIFY2(shown.at(0).text.contains(QStringLiteral("全部 %1 行").arg(rows)), qPrintable(shown.at(0).text));
    // Only the place grid's row count is checked against the answer.
    if (table == "t_place")
        QCOMPARE(grid("DBGridEh3")->model()->rowCount(), yes ? 0 : rows);
}

// A right press over row 3 opens the cell menu while the current row is still 0; the row moves
// only once the menu is hidden.
void TestResultGrids::rightPressOpensMenuFirst()
{
    fill("t_geocoding", 5);
    ResultGrid* g = grid("DBGridEh1");
    g->setCurrentIndex(g->model()->index(0, 1));
    auto* menu = m_form->findChild<QMenu*>("PopupMenu1");
    const QPoint onRow3 = g->visualRect(g->model()->index(3, 2)).center();
    QTest::mousePress(g->viewport(), Qt::RightButton, {}, onRow3);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(g->currentIndex().row(), 0); // not moved yet
    menu->hide();
    QTRY_COMPARE(g->currentIndex().row(), 3); // the grid gets the press once the menu has closed
    // Separators are read as "-" so the list keeps every action's place; 删除 must come first.
    QStringList captions;
    for (QAction* a : menu->actions())
        captions << (a->isSeparator() ? QString("-") : a->text());
    QCOMPARE(captions.first(), QStringLiteral("删除"));
    QVERIFY(captions.contains(QStringLiteral("表格列")));
    // The other popup menus must exist under these names.
    QVERIFY(m_form->findChild<QMenu*>("PopupMenu3"));
    QVERIFY(m_form->findChild<QMenu*>("PopupMenu5"));
    QVERIFY(m_form->findChild<QMenu*>("PopupMenu6"));
}

// title, rows and footer pick where around the cells the right press lands.
void TestResultGrids::rightPressAroundTheCellsOpensMenu_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("title row") << "title";
    QTest::newRow("row header") << "rows";
    QTest::newRow("footer") << "footer";
}

void TestResultGrids::rightPressAroundTheCellsOpensMenu()
{
    QFETCH(QString, where);
    fill("t_geocoding", 3);
    ResultGrid* g = grid("DBGridEh1");
    QWidget* target = g->horizontalHeader()->viewport();
    // By default the press goes 5 pixels into the address column's title, 5 pixels from the top.
    QPoint at(g->horizontalHeader()->sectionViewportPosition(g->columnOfField("baiduaddress")) + 5, 5);
    if (where == "rows") {
        target = g->verticalHeader()->viewport();
        // On the row header, 3 pixels inside its left edge and 3 pixels into row 1.
        at = QPoint(3, g->rowViewportPosition(1) + 3);
    } else if (where == "footer") {
        target = panelOf("DBGridEh1")->footer();
        // On the footer, at its centre.
        at = QPoint(target->width() / 2, target->height() / 2);
    }
    // The first cell is remembered so a sort caused by the press would show as a changed value.
    const QString first = g->model()->index(0, 0).data().toString();
    auto* menu = m_form->findChild<QMenu*>("PopupMenu1");
    QTest::mousePress(target, Qt::RightButton, {}, at);
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
    // The release comes after the menu is hidden, so the press and release still pair up on the
    // target.
    QTest::mouseRelease(target, Qt::RightButton, {}, at);
    // A right press on a title does not sort.
    QCOMPARE(g->model()->index(0, 0).data().toString(), first);
}

// Rows show newest first, so the grid reads "row 30", "row 29" and down to "row 1".
void TestResultGrids::searchByTypingAndFind()
{
    fill("t_geocoding", 30); // newest first: row 0 is "row 30"
    ResultGrid* g = grid("DBGridEh1");
    const int address = g->columnOfField("baiduaddress");
    g->setFocus();
    g->setCurrentIndex(g->model()->index(0, address));
    g->keyboardSearch("row 1");
    // Searching down from "row 30", the first text starting with "row 1" is "row 19".
    QCOMPARE(g->currentIndex().data().toString(), QString("row 19"));
    // From "row 19" the next match is "row 7": "row 17" has no space before its 7.
    QVERIFY(g->findNext(" 7"));
    QCOMPARE(g->currentIndex().data().toString(), QString("row 7"));
    // A text that no row holds returns false.
    QVERIFY(!g->findNext("nowhere"));
    // Ctrl+F opens the grid's own find dialog.
    QTest::keyClick(g, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(g->findChild<QDialog*>("findDialog")->isVisible());
}

// Unticking 经度 in DBGridEh1's column menu hides the longitude column and leaves every other entry
// ticked.
void TestResultGrids::columnMenuAndLayoutSurviveRestart()
{
    auto* columns = m_form->findChild<QMenu*>("PopupMenu1Columns");
    QAction* longitude = nullptr;
    for (QAction* a : columns->actions()) {
        if (a->text() == QStringLiteral("经度"))
            longitude = a;
    }
    QVERIFY(longitude && longitude->isChecked());
    longitude->trigger();
    ResultGrid* g = grid("DBGridEh1");
    QVERIFY(g->isColumnHidden(g->columnOfField("baiduLongitude")));
    for (QAction* a : columns->actions()) {
        if (!a->isSeparator() && a != longitude)
            QVERIFY2(a->isChecked(), qPrintable(a->text()));
    }
    // Move "地址" to the front and widen it.
    QHeaderView* header = g->horizontalHeader();
    // Moves the address column to the first visual place; the longitude column stays at visual
    // place 4.
    header->moveSection(header->visualIndex(g->columnOfField("baiduaddress")), 0);
    g->setColumnWidth(g->columnOfField("baiduaddress"), 420);
    restart();

    g = grid("DBGridEh1");
    header = g->horizontalHeader();
    QVERIFY(g->isColumnHidden(g->columnOfField("baiduLongitude")));
    QCOMPARE(header->visualIndex(g->columnOfField("baiduaddress")), 0);
    QCOMPARE(g->columnWidth(g->columnOfField("baiduaddress")), 420);
    const QString saved = QString::fromLatin1(m_dir->readBytes("setdbgrid.ini"));
    // Sections and lines end in CRLF, and the grid values sit under [txlgrid].
    QVERIFY(saved.startsWith("[txlgrid]\r\n"));
    // The fourth value is 0 for the hidden longitude and 1 for the shown address; the hidden
    // column keeps its width of 150.
    QVERIFY(saved.contains("DBGridEh1.baiduLongitude=4,150,0,0,0,7,0\r\n"));
    QVERIFY(saved.contains("DBGridEh1.baiduaddress=0,420,0,1,0,7,0\r\n"));
    // The row-height entry is written with the columns.
    QVERIFY(saved.contains("(Default)="));
    columns = m_form->findChild<QMenu*>("PopupMenu1Columns");
    for (QAction* a : columns->actions()) {
        if (a->text() == QStringLiteral("经度"))
            QVERIFY(!a->isChecked());
    }
    // Showing it again restores its width.
    for (QAction* a : columns->actions()) {
        if (a->text() == QStringLiteral("经度"))
            a->trigger();
    }
    // The width stored for the hidden column comes back when it is shown.
    QCOMPARE(g->columnWidth(g->columnOfField("baiduLongitude")), 150);
}

void TestResultGrids::layoutFileWithFewerValues()
{
    // No window exists while the file is written, so the next start reads exactly these bytes.
    m_form->close();
    m_form.reset();
    m_dir->writeBytes("setdbgrid2.ini", "[other]\r\nkeep=1\r\n[txlgrid]\r\nDBGridEh2.baiduaddress=1,x\r\n"
                                        "DBGridEh2.baiducity=2,333,0\r\n(Default)=30,1\r\n");
    start();
    ResultGrid* g = grid("DBGridEh2");
    QHeaderView* header = g->horizontalHeader();
    // "1,x" still sets the visual place to 1.
    QCOMPARE(header->visualIndex(g->columnOfField("baiduaddress")), 1);
    QCOMPARE(g->columnWidth(g->columnOfField("baiduaddress")), 350); // "x" is no number: kept
    // "2,333,0" gives only three values; the ones left out keep their defaults, so the column is
    // not hidden.
    QCOMPARE(header->visualIndex(g->columnOfField("baiducity")), 2);
    QCOMPARE(g->columnWidth(g->columnOfField("baiducity")), 333);
    QVERIFY(!g->isColumnHidden(g->columnOfField("baiducity")));
    // "(Default)=30,1" sets every row to 30 pixels.
    QCOMPARE(g->verticalHeader()->defaultSectionSize(), 30);
    m_form->close();
    // Saving on close keeps the foreign [other] section ahead of [txlgrid].
    QVERIFY(m_dir->readBytes("setdbgrid2.ini").startsWith("[other]\r\nkeep=1\r\n[txlgrid]\r\n"));
    // An empty value keeps the default in its place: "3,,9" over 1 to 7 gives 3, 2, 9, 4, 5, 6, 7.
    QCOMPARE(GridLayout::parseValues("3,,9", {1, 2, 3, 4, 5, 6, 7}), QVector<int>({3, 2, 9, 4, 5, 6, 7}));
}

void TestResultGrids::rowHeightSurvivesRestart()
{
    fill("t_geocoding", 5);
    ResultGrid* g = grid("DBGridEh1");
    const int before = g->rowHeight(1);
    // Drag the lower edge of the second row down by 17 pixels.
    QWidget* rows = g->verticalHeader()->viewport();
    // One pixel above the lower edge of row 1 is where the row header lets that edge be dragged.
    const QPoint edge(rows->width() / 2, g->rowViewportPosition(1) + before - 1);
    QTest::mousePress(rows, Qt::LeftButton, {}, edge);
    QTest::mouseMove(rows, edge + QPoint(0, 17));
    QTest::mouseRelease(rows, Qt::LeftButton, {}, edge + QPoint(0, 17));
    const int height = g->rowHeight(1);
    QVERIFY2(height > before, qPrintable(QString("%1 -> %2").arg(before).arg(height)));
    // The dragged height applies to every row, not only row 1.
    for (int row : {0, 4}) // every row takes it
        QCOMPARE(g->rowHeight(row), height);
    restart();
    g = grid("DBGridEh1");
    QCOMPARE(g->rowHeight(0), height);
    QCOMPARE(g->rowHeight(4), height);
    // The height is saved as the "(Default)" entry, followed by ",1".
    QVERIFY(m_dir->readBytes("setdbgrid.ini").contains(QStringLiteral("(Default)=%1,1\r\n").arg(height).toLatin1()));
}

// The tray is removed and installed again with a tray reported available, so this test does not
// depend on the system's own tray.
void TestResultGrids::trayHidesAndRestores()
{
    TrayBehaviour* tray = m_form->tray();
    tray->remove();
    tray->setTrayAvailable(true);
    QVERIFY(tray->install());
    QCOMPARE(tray->icon()->toolTip(), QStringLiteral("双击显示主界面"));
    QVERIFY(!tray->icon()->contextMenu());
    m_form->showMinimized();
    // Minimising with the tray installed hides the window completely.
    QTRY_VERIFY(!m_form->isVisible());
    // The right button and the middle button leave it hidden.
    tray->iconActivated(QSystemTrayIcon::Context);
    tray->iconActivated(QSystemTrayIcon::MiddleClick);
    // Gives any queued showing time to happen before the window is checked.
    QTest::qWait(50);
    QVERIFY(!m_form->isVisible());
    // A click (what most trays report) or a double click brings it back.
    tray->iconActivated(QSystemTrayIcon::Trigger);
    // Trigger brings the window back at once, visible and no longer minimised.
    QVERIFY(m_form->isVisible());
    QVERIFY(!(m_form->windowState() & Qt::WindowMinimized));
    m_form->showMinimized();
    QTRY_VERIFY(!m_form->isVisible());
    tray->iconActivated(QSystemTrayIcon::DoubleClick);
    QVERIFY(m_form->isVisible());
    QVERIFY(!(m_form->windowState() & Qt::WindowMinimized));
    // Coming back runs the show handler again, which changes nothing now.
    QVERIFY(m_form->startupDone());
    m_form->close();
    // Closing the window takes the tray icon away.
    QVERIFY(!tray->isInstalled());
}

// Without a tray, install fails and minimising leaves the window visible.
void TestResultGrids::noTrayMinimisesNormally()
{
    TrayBehaviour* tray = m_form->tray();
    tray->remove();
    tray->setTrayAvailable(false);
    QVERIFY(!tray->install());
    m_form->showMinimized();
    // Gives a hide that must not happen the same time as in trayHidesAndRestores.
    QTest::qWait(50);
    QVERIFY(m_form->isVisible()); // minimised, but never hidden away
}

// Creates the application object and runs every slot above in declaration order.
QTEST_MAIN(TestResultGrids)
#include "test_resultgrids.moc"
