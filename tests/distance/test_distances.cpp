// The distance windows end to end: filled from the forward and reverse grids,
// the straight-line pass (t_distance) and the road distance pass (t_rm), with
// the real window, the real store and real HTTP to the simulator.

#include "Replies.h"
#include "Simulator.h"
#include "TempAppDir.h"
#include "TestHelpers.h"
#include "UserInput.h"
#include "core/StoreViewModel.h"
#include "distance/DistanceGrid.h"
#include "distance/DistanceTab.h"
#include "distance/DrivingTab.h"
#include "distance/TForm10.h"
#include "distance/TForm8.h"
#include "forward/ForwardTab.h"
#include "mainwindow/TForm1.h"
#include "reverse/ReverseTab.h"
#include "widgets/BatchPass.h"
#include "widgets/FileDialog.h"
#include "widgets/MessageBox.h"
#include "widgets/ProgressPanel.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <cstdio>
#include <memory>

// Drives the straight-line and road distance windows end to end, against a local map simulator and
// a fresh data folder for each test. init clears the simulator's faults and request log, drains
// recorded message boxes, makes a new folder pointed at the simulator and opens the main window;
// cleanup destroys the window before the folder. Helpers insert rows straight into the store,
// select grid rows, press toolbar buttons, pick a pairing mode and run the pass until the window
// hides itself. The checks compare stored rows, logged requests and recorded message boxes with
// values recomputed from the same coordinate formulas. Declaring FaultKind as a metatype lets it
// serve as a QTest data column.
Q_DECLARE_METATYPE(mapsim::FaultKind)

namespace {
// Positions in the main window's tab widget. openWindow uses the first two to pick a grid, and the
// close checks expect the result tabs at 3 and 4.
const int ForwardTabIndex = 0;
const int ReverseTabIndex = 1;
const int DistanceTabIndex = 3;
const int DrivingTabIndex = 4;

// Point k's longitude as two-decimal text. For example, k = 3 gives 116.30 + 0.03, which prints as
// "116.33", so every k used here gets a distinct longitude.
QString lngOf(int k)
{
    return QString::number(116.30 + 0.01 * k, 'f', 2);
}
// Point k's latitude as three-decimal text, so the half steps survive. For example, k = 2 gives
// 39.90 + 0.010, which prints as "39.910".
QString latOf(int k)
{
    return QString::number(39.90 + 0.005 * k, 'f', 3);
}
// The "lng,lat" form stored in baidulnglat and sent as straight-line waypoints. The route matrix
// requests put latitude first, so those checks build their text from latOf and lngOf directly.
QString lngLatOf(int k)
{
    return lngOf(k) + "," + latOf(k);
}

// The distance text the pass stores for points a and b, as the simulator measures it.
QString distanceText(int a, int b)
{
    char buf[48];
    std::snprintf(
        buf, sizeof buf, "%.2f",
        mapsim::greatCircleMetres(lngOf(a).toDouble(), latOf(a).toDouble(), lngOf(b).toDouble(), latOf(b).toDouble()));
    // The printf step rounds the great-circle metres to two decimals. Reparsing and printing with
    // 15 significant digits then drops trailing zeros, so 1234.50 becomes "1234.5" and 1234.00
    // becomes "1234".
    return QString::number(QString::fromLatin1(buf).toDouble(), 'g', 15);
}

// A click on a check box's or radio button's indicator, where a person clicks.
void tick(QAbstractButton* box)
{
    // Going through the mouse makes the button emit clicked as well as toggled, as with a real
    // user, which setChecked alone would not do. The point six pixels in, at half the height,
    // lands on the indicator at the left edge.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

QString queryValue(const mapsim::Request& r, const char* name)
{
    const auto it = r.params.find(name);
    return it == r.params.end() ? QString("<none>") : QString::fromStdString(it->second);
}
} // namespace

// A QTest object: its private slots run in declaration order, with init before each one and
// cleanup after it, and each slot named with _data supplies the rows for the slot of the same
// name.
class TestDistances : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fillsFromGrids_data();
    void fillsFromGrids();
    void centreNeedsAClickedPoint();
    void pairs_data();
    void pairs();
    void pointWithoutCoordinatesIsNotSent();
    void replyWithoutDistanceIsAFailure();
    void endedPassShowsNoTimeLeft();
    void centreNotAmongNewPointsIsUnticked();
    void stopAndResume();
    void closingKeepsThePassRunning();
    void unansweredPair_data();
    void unansweredPair();
    void noAnswerRetriesWithPauseOnWindow();
    void failedInsertStopsAndKeepsPair();
    void drivingRows_data();
    void drivingRows();
    void fixedCentreBatchesFiftyDestinations();
    void drivingCentreFromAnyEntry();
    void drivingBatchWithBadPoints_data();
    void drivingBatchWithBadPoints();
    void distanceGridTitleColours();
    void drivingGridExports();
    void oldStoreGainsDrivingColumns();

private:
    void open(); // the main window on a fresh folder
    // Points P1 … Pn as forward (t_geocoding) or reverse (t_ingeocoding) rows,
    // shown in the grid in list order; a point in `withoutPoint` has no coordinates.
    void addRows(const QString& table, int n, int withoutPoint = 0);
    // Selects whole rows 0 to count−1. Because addRows orders both grids P1 first, this picks P1 …
    // Pcount.
    void selectRows(ResultGrid* grid, int count);
    // Selects the first `count` rows of the tab's grid and clicks `button`.
    void openWindow(int tab, int count, const char* button);
    // Mode words: "segment", "ring", or "centreN" with an optional " segment" suffix; see the
    // definition for how each is set.
    void chooseMode(DistancePointsWindow* w, const QString& mode);
    void clickEntry(DistancePointsWindow* w, int row);
    void runToClose(DistancePointsWindow* w);
    template <typename T> T* child(QObject* parent, const char* name) { return childOf<T>(parent, name); }
    QStringList names(DistancePointsWindow* w);

    // One simulator for the whole run. init clears its faults and its request log, so request
    // counts within a test start from zero.
    Simulator m_sim;
    // A fresh folder for each test. cleanup resets the form before this folder, so the window is
    // gone before its data folder goes.
    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<TForm1> m_form;
};

void TestDistances::initTestCase()
{
    // From here on, message boxes are recorded for the tests to read back through takeRecorded.
    // The simulator must be listening on a port before any test runs.
    MessageBox::setRecording(true);
    QVERIFY(m_sim.port() > 0);
}

void TestDistances::init()
{
    m_sim.clearFaults();
    m_sim.clearRequests();
    // Drains any boxes left by the previous test, so each test's checks on recorded boxes start
    // from empty.
    MessageBox::takeRecorded();
    m_dir = std::make_unique<TempAppDir>();
    // The service host is set before open, so the new window is built over a folder that already
    // points at the simulator.
    m_dir->setServiceHost(m_sim.host());
    open();
}

void TestDistances::cleanup()
{
    m_form.reset();
    m_dir.reset();
}

void TestDistances::open()
{
    m_form = std::make_unique<TForm1>(m_dir->path());
    m_form->show();
    // QTRY_VERIFY keeps running the event loop until startup reports done, or the default timeout
    // fails the test.
    QTRY_VERIFY(m_form->startupDone());
    // Both windows share the DistancePointsWindow base. The loop checks each one's stock 300 ms
    // single-shot timer before shortening it.
    for (DistancePointsWindow* w : {static_cast<DistancePointsWindow*>(m_form->distancePoints()),
                                    static_cast<DistancePointsWindow*>(m_form->drivingPoints())}) {
        auto* timer = child<QTimer>(w, "Timer1");
        QCOMPARE(timer->interval(), 300);
        QVERIFY(timer->isSingleShot());
        timer->setInterval(10); // the pairs follow each other quickly here
        // A small retry base keeps the retry tests quick. noAnswerRetriesWithPauseOnWindow raises
        // it again where the pause must be seen.
        w->pass()->setRetryBaseMs(5);
    }
}

void TestDistances::addRows(const QString& table, int n, int withoutPoint)
{
    QSqlQuery q(m_form->store()->database());
    const bool forward = table == "t_geocoding";
    // The forward grid shows the newest id first, the reverse grid store order.
    for (int k = forward ? n : 1; forward ? k >= 1 : k <= n; k += forward ? -1 : 1) {
        const bool point = k != withoutPoint;
        // The two inserts differ only in the forward table's baiduelseinfo column. values is built
        // in the same positional order, so bind index i matches placeholder i in either statement.
        QString sql = forward ? "insert into t_geocoding (id, baiduaddress, baiduelseinfo, baiduLongitude, "
                                "baiduLatitude, baidulnglat, baidumap, baidupanorama) values (?, ?, ?, ?, ?, ?, ?, ?)"
                              : "insert into t_ingeocoding (id, baiduaddress, baiduLongitude, baiduLatitude, "
                                "baidulnglat, baidumap, baidupanorama) values (?, ?, ?, ?, ?, ?, ?)";
        QVERIFY(q.prepare(sql));
        // The id is n+1−k. For n = 4 in the forward table, P4 gets id 1 and P1 gets id 4, so the
        // grid's newest-first order shows P1 … P4. In the reverse table, P1 is inserted first with
        // id 4, and store order also shows P1 first.
        QVariantList values{n + 1 - k, QString("P%1").arg(k)};
        if (forward)
            values << QString("名称%1").arg(k);
        // The withoutPoint row gets no values in its three coordinate columns, while its map and
        // panorama texts are still filled.
        values << (point ? lngOf(k) : QString()) << (point ? latOf(k) : QString()) << (point ? lngLatOf(k) : QString())
               << QString("map %1").arg(k) << QString("pano %1").arg(k);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    // Both grids are reopened because the rows were inserted behind their models.
    m_form->forwardTab()->gridPanel()->openView();
    m_form->reverseTab()->gridPanel()->openView();
}

void TestDistances::selectRows(ResultGrid* grid, int count)
{
    // Clearing first makes the selection exactly the first count rows, whatever an earlier test or
    // call left selected.
    grid->clearSelection();
    for (int r = 0; r < count; ++r)
        grid->selectionModel()->select(grid->model()->index(r, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TestDistances::openWindow(int tab, int count, const char* button)
{
    // Makes the tab current first, as a user would. Any index other than ForwardTabIndex uses the
    // reverse panel. The button is then found by object name on the main window.
    m_form->tabs()->setCurrentIndex(tab);
    ResultGridPanel* panel =
        tab == ForwardTabIndex ? m_form->forwardTab()->gridPanel() : m_form->reverseTab()->gridPanel();
    selectRows(panel->grid(), count);
    QTest::mouseClick(child<QPushButton>(m_form.get(), button), Qt::LeftButton);
}

// The visible entries of sListBox1 in list order. After a run, the tests read this list to see
// which entries the pass did not use up.
QStringList TestDistances::names(DistancePointsWindow* w)
{
    QStringList out;
    auto* list = child<QListWidget>(w, "sListBox1");
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

void TestDistances::chooseMode(DistancePointsWindow* w, const QString& mode)
{
    // mid(6, 1) reads a single digit, so only centres P1 … P9 can be named this way. Clicking the
    // entry first matters, because centreNeedsAClickedPoint shows that ticking the box with no
    // clicked entry is refused.
    if (mode.startsWith("centre")) { // "centre3": entry P3 is the centre
        clickEntry(w, mode.mid(6, 1).toInt() - 1);
        tick(child<QCheckBox>(w, "sCheckBox1"));
        QVERIFY(child<QRadioButton>(w, "sRadioButton2")->isChecked());
        // The " segment" suffix ticks sRadioButton1 after the centre was set. The matching pairs
        // data shows the centre pairing still holds.
        if (mode.endsWith("segment"))
            tick(child<QRadioButton>(w, "sRadioButton1"));
        return;
    }
    // Any word other than "ring" falls through to sRadioButton1, the segment mode.
    tick(child<QRadioButton>(w, mode == "ring" ? "sRadioButton2" : "sRadioButton1"));
}

void TestDistances::clickEntry(DistancePointsWindow* w, int row)
{
    auto* list = child<QListWidget>(w, "sListBox1");
    // Item views take mouse events on their viewport, so the click goes to the centre of the
    // item's rectangle in viewport coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

void TestDistances::runToClose(DistancePointsWindow* w)
{
    auto* start = child<QPushButton>(w, "sSpeedButton1");
    // The start button doubles as the stop button. Its caption flips at once on the click, and it
    // flips back when the pass ends and the window hides itself, with up to 15 s allowed for that.
    QCOMPARE(start->text(), QStringLiteral("开始测距"));
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(start->text(), QStringLiteral("停止测距"));
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 15000);
    QCOMPARE(start->text(), QStringLiteral("开始测距"));
}

void TestDistances::fillsFromGrids_data()
{
    // Buttons 58 and 59 open the straight-line window from the forward and reverse grids; 79 and
    // 80 open the road window. flag is the expected sEdit1 text: "0" for forward rows and "1" for
    // reverse rows.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("flag");
    QTest::newRow("forward 测距") << ForwardTabIndex << "sSpeedButton58" << 3 << "0";
    QTest::newRow("reverse 测距") << ReverseTabIndex << "sSpeedButton59" << 3 << "1";
    QTest::newRow("forward 行驶测距") << ForwardTabIndex << "sSpeedButton79" << 3 << "0";
    QTest::newRow("reverse 行驶测距") << ReverseTabIndex << "sSpeedButton80" << 2 << "1";
    // A single selected row never opens the window, so its flag is never checked.
    QTest::newRow("one row") << ForwardTabIndex << "sSpeedButton58" << 1 << "";
}

void TestDistances::fillsFromGrids()
{
    QFETCH(int, tab);
    QFETCH(QString, button);
    QFETCH(int, selected);
    QFETCH(QString, flag);
    addRows("t_geocoding", 4);
    addRows("t_ingeocoding", 4);
    QCOMPARE(child<QPushButton>(m_form.get(), "sSpeedButton58")->toolTip(), QStringLiteral("两点距离测试"));
    openWindow(tab, selected, qPrintable(button));
    // The window is chosen by the button that was pressed, not by the tab.
    DistancePointsWindow* w = button == "sSpeedButton58" || button == "sSpeedButton59"
                                  ? static_cast<DistancePointsWindow*>(m_form->distancePoints())
                                  : m_form->drivingPoints();
    // With fewer than two rows, one message box titled like the main window is shown, and the
    // window stays hidden.
    if (selected < 2) {
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).text, QStringLiteral("请至少选择两行记录"));
        QCOMPARE(shown.at(0).title, m_form->windowTitle());
        QVERIFY(!w->isVisible());
        return;
    }
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowModality(), Qt::ApplicationModal);
    QStringList expectedNames, expectedPoints, expectedIds, points, ids;
    for (int k = 1; k <= selected; ++k) {
        expectedNames << QString("P%1").arg(k);
        expectedPoints << lngLatOf(k);
        // addRows numbers ids the same way in both tables, so Pk expects id 5−k either way; for
        // example, P1 has id 4.
        expectedIds << QString::number(tab == ForwardTabIndex ? 5 - k : 5 - k);
    }
    auto* coords = child<QListWidget>(w, "sListBox2");
    auto* idList = child<QListWidget>(w, "sListBox3");
    // The coordinate and id lists are hidden lists that run parallel to the name list, so index i
    // in all three describes one point.
    QVERIFY(coords->isHidden() && idList->isHidden());
    for (int i = 0; i < coords->count(); ++i) {
        points << coords->item(i)->text();
        ids << idList->item(i)->text();
    }
    QCOMPARE(names(w), expectedNames);
    QCOMPARE(points, expectedPoints);
    QCOMPARE(ids, expectedIds);
    QCOMPARE(child<QLineEdit>(w, "sEdit1")->text(), flag);
    // Closing by the close box brings the window's result tab forward.
    m_form->tabs()->setCurrentIndex(ForwardTabIndex);
    w->close();
    // The tab brought forward depends on which window was closed: 3 for straight-line distances, 4
    // for road distances.
    QCOMPARE(m_form->tabs()->currentIndex(), w == m_form->distancePoints() ? DistanceTabIndex : DrivingTabIndex);
}

void TestDistances::centreNeedsAClickedPoint()
{
    addRows("t_geocoding", 3);
    openWindow(ForwardTabIndex, 3, "sSpeedButton58");
    TForm8* w = m_form->distancePoints();
    auto* centre = child<QCheckBox>(w, "sCheckBox1");
    // Ticking the centre box before any entry is clicked shows one message, unticks the box and
    // leaves segment mode on.
    tick(centre);
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, QStringLiteral("请至少选择一个中心地址"));
    QVERIFY(!centre->isChecked());
    QVERIFY(child<QRadioButton>(w, "sRadioButton1")->isChecked());

    // Row 1 is P2. Clicking it fills the name and both coordinate edits from the hidden lists.
    clickEntry(w, 1);
    QCOMPARE(child<QLineEdit>(w, "sEdit2")->text(), QStringLiteral("P2"));
    QCOMPARE(child<QLineEdit>(w, "sEdit3")->text(), lngOf(2));
    QCOMPARE(child<QLineEdit>(w, "sEdit4")->text(), latOf(2));
    // Now that an entry is clicked, the tick holds and switches the mode to sRadioButton2.
    tick(centre);
    QVERIFY(centre->isChecked());
    QVERIFY(child<QRadioButton>(w, "sRadioButton2")->isChecked());
    // Clearing the box leaves the mode as it is.
    tick(centre);
    QVERIFY(!centre->isChecked());
    QVERIFY(child<QRadioButton>(w, "sRadioButton2")->isChecked());
    QVERIFY(MessageBox::takeRecorded().isEmpty());
}

void TestDistances::pairs_data()
{
    // Expected pair counts: segment takes disjoint pairs, so n points give n/2 pairs and an odd
    // point is left. Ring takes consecutive pairs, so n points give n−1 pairs and the last point
    // is left. A centre gives n−1 pairs.
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("pairs"); // "a-b": P(a) to P(b); "C" the centre
    QTest::addColumn<QStringList>("left");
    QTest::newRow("segment, four points")
        << "t_geocoding" << 4 << "segment" << QStringList{"1-2", "3-4"} << QStringList{};
    QTest::newRow("segment, five points")
        << "t_geocoding" << 5 << "segment" << QStringList{"1-2", "3-4"} << QStringList{"P5"};
    QTest::newRow("ring, four points") << "t_geocoding" << 4 << "ring" << QStringList{"1-2", "2-3", "3-4"}
                                       << QStringList{"P4"};
    // The centre against every other entry, never itself; its own entry stays.
    QTest::newRow("centre from P1") << "t_geocoding" << 4 << "centre1" << QStringList{"C1-2", "C1-3", "C1-4"}
                                    << QStringList{"P1"};
    QTest::newRow("centre from P3") << "t_geocoding" << 4 << "centre3" << QStringList{"C3-1", "C3-2", "C3-4"}
                                    << QStringList{"P3"};
    QTest::newRow("centre from P4, segment chosen after")
        << "t_geocoding" << 4 << "centre4 segment" << QStringList{"C4-1", "C4-2", "C4-3"} << QStringList{"P4"};
    QTest::newRow("reverse rows, ring") << "t_ingeocoding" << 3 << "ring" << QStringList{"1-2", "2-3"}
                                        << QStringList{"P3"};
}

void TestDistances::pairs()
{
    QFETCH(QString, table);
    QFETCH(int, points);
    QFETCH(QString, mode);
    QFETCH(QStringList, pairs);
    QFETCH(QStringList, left);
    addRows(table, points);
    const bool forward = table == "t_geocoding";
    openWindow(forward ? ForwardTabIndex : ReverseTabIndex, points, forward ? "sSpeedButton58" : "sSpeedButton59");
    TForm8* w = m_form->distancePoints();
    chooseMode(w, mode);
    runToClose(w);
    QVERIFY(MessageBox::takeRecorded().isEmpty());

    // Rows, requests and pairs are compared by index: pair i must be stored with id i+1 and be the
    // i-th request sent.
    const auto rows = storedRows(m_form->store(), "t_distance");
    const auto sent = m_sim.requests("/telematics/v3/distance");
    QCOMPARE(int(rows.size()), pairs.size());
    QCOMPARE(int(sent.size()), pairs.size());
    for (int i = 0; i < pairs.size(); ++i) {
        const QStringList ends = pairs.at(i).split('-');
        const bool centre = ends.at(0).startsWith("C");
        // "C3-1" parses to a = 3 and b = 1: the centre is always the first point of the row.
        const int a = centre ? ends.at(0).mid(1).toInt() : ends.at(0).toInt();
        const int b = ends.at(1).toInt();
        const QVariantMap& row = rows.at(i);
        QCOMPARE(row.value("id").toInt(), i + 1);
        QCOMPARE(row.value("baiduaddress").toString(), QString("P%1").arg(a));
        QCOMPARE(row.value("baiduLongitude").toString(), lngOf(a));
        QCOMPARE(row.value("baiduLatitude").toString(), latOf(a));
        QCOMPARE(row.value("baidulnglat").toString(), lngLatOf(a));
        // When the first point is the centre, its map, panorama and extra-info columns stay empty,
        // while the second point keeps its own values.
        QCOMPARE(row.value("baidumap").toString(), centre ? QString() : QString("map %1").arg(a));
        QCOMPARE(row.value("baidupanorama").toString(), centre ? QString() : QString("pano %1").arg(a));
        QCOMPARE(row.value("baiduelseinfo").toString(), forward && !centre ? QString("名称%1").arg(a) : QString());
        QCOMPARE(row.value("s_baiduaddress").toString(), QString("P%1").arg(b));
        QCOMPARE(row.value("s_baidulnglat").toString(), lngLatOf(b));
        QCOMPARE(row.value("s_baiduLongitude").toString(), lngOf(b));
        QCOMPARE(row.value("s_baiduLatitude").toString(), latOf(b));
        QCOMPARE(row.value("s_baidumap").toString(), QString("map %1").arg(b));
        QCOMPARE(row.value("s_baidupanorama").toString(), QString("pano %1").arg(b));
        // Only forward rows carry baiduelseinfo, so on reverse rows the second point's extra info
        // is empty too.
        QCOMPARE(row.value("s_baiduelseinfo").toString(), forward ? QString("名称%1").arg(b) : QString());
        // distanceText recomputes the simulator's great-circle figure and formats it the same way
        // the pass stores it.
        QCOMPARE(row.value("baidudistance").toString(), distanceText(a, b));
        // Longitude first, the key trimmed.
        QCOMPARE(queryValue(sent.at(i), "waypoints"), lngLatOf(a) + ";" + lngLatOf(b));
        QCOMPARE(queryValue(sent.at(i), "output"), QString("json"));
        // Only the key's presence is checked; its value is not.
        QVERIFY(!queryValue(sent.at(i), "ak").isEmpty());
    }
    QCOMPARE(names(w), left);
    // Pairs done of pairs, every one counted.
    const QString all = QString::number(pairs.size());
    QCOMPARE(childOf<QLabel>(w, "sLabel1Progress")->text(), QString("已完成 %1 / %1 · 失败 0").arg(all));
    // The window closed by itself: the distance tab shows the new rows.
    QCOMPARE(m_form->tabs()->currentIndex(), DistanceTabIndex);
    QCOMPARE(m_form->distanceTab()->gridPanel()->grid()->model()->rowCount(), pairs.size());
}

void TestDistances::pointWithoutCoordinatesIsNotSent()
{
    // P2 is a failure row without a point: its two pairs are stored as
    // failures with why, without a request; P3-P4 is measured.
    addRows("t_geocoding", 4, 2);
    openWindow(ForwardTabIndex, 4, "sSpeedButton58");
    TForm8* w = m_form->distancePoints();
    chooseMode(w, "ring");
    runToClose(w);
    const auto rows = storedRows(m_form->store(), "t_distance");
    QCOMPARE(rows.size(), 3);
    // In the ring over P1 … P4 with P2 empty, P1-P2 fails on its second point and P2-P3 on its
    // first. The reason is written into the distance column as text.
    QCOMPARE(rows.at(0).value("baidudistance").toString(), QStringLiteral("未测：第二点没有坐标"));
    QCOMPARE(rows.at(0).value("s_baiduaddress").toString(), QString("P2"));
    QCOMPARE(rows.at(1).value("baidudistance").toString(), QStringLiteral("未测：第一点没有坐标"));
    QCOMPARE(rows.at(2).value("baidudistance").toString(), distanceText(3, 4));
    const auto sent = m_sim.requests("/telematics/v3/distance");
    // Only the one measurable pair reaches the service.
    QCOMPARE(sent.size(), size_t(1));
    QCOMPARE(queryValue(sent.at(0), "waypoints"), lngLatOf(3) + ";" + lngLatOf(4));
    // A pair without a distance counts as a failure.
    QCOMPARE(childOf<QLabel>(w, "sLabel1Progress")->text(), QStringLiteral("已完成 3 / 3 · 失败 2"));
    QVERIFY(MessageBox::takeRecorded().isEmpty());
}

void TestDistances::replyWithoutDistanceIsAFailure()
{
    // The service refuses one pair with an error status and a message: the row
    // says so and counts as a failure; the next pair is measured.
    addRows("t_geocoding", 3);
    openWindow(ForwardTabIndex, 3, "sSpeedButton58");
    TForm8* w = m_form->distancePoints();
    chooseMode(w, "ring");
    mapsim::Fault fault;
    // A single queued fault, limited to /telematics paths. The expected rows show it hits the
    // first pair, P1-P2, and that P2-P3 is then measured normally.
    fault.kind = mapsim::FaultKind::ErrorStatus;
    fault.status = 2;
    fault.message = "waypoints参数错误";
    fault.pathPrefix = "/telematics";
    m_sim.pushFault(fault);
    runToClose(w);
    const auto rows = storedRows(m_form->store(), "t_distance");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).value("baidudistance").toString(),
             QStringLiteral("未测：地图服务没有给出距离（waypoints参数错误）"));
    QCOMPARE(rows.at(1).value("baidudistance").toString(), distanceText(2, 3));
    QCOMPARE(childOf<QLabel>(w, "sLabel1Progress")->text(), QStringLiteral("已完成 2 / 2 · 失败 1"));
}

void TestDistances::endedPassShowsNoTimeLeft()
{
    // Two pairs measured, the third refused for the key: the pass stops with a
    // pair left, and its figures no longer promise a time.
    addRows("t_geocoding", 4);
    openWindow(ForwardTabIndex, 4, "sSpeedButton58");
    TForm8* w = m_form->distancePoints();
    chooseMode(w, "ring");
    mapsim::Fault fault;
    fault.kind = mapsim::FaultKind::ErrorStatus;
    fault.status = 302;
    fault.pathPrefix = "/telematics";
    // paramName and paramValue aim the status 302 refusal at the P3-P4 request only, so the first
    // two pairs succeed.
    fault.paramName = "waypoints";
    fault.paramValue = (lngLatOf(3) + ";" + lngLatOf(4)).toStdString();
    m_sim.pushFault(fault);
    auto* start = child<QPushButton>(w, "sSpeedButton1");
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_COMPARE(storedRows(m_form->store(), "t_distance").size(), 2);
    // Waits for the pass to go idle, not for the window to close, because a stopping refusal
    // leaves the window open.
    QTRY_VERIFY(w->pass()->isIdle());
    QCOMPARE(start->text(), QStringLiteral("开始测距"));
    QCOMPARE(MessageBox::takeRecorded().size(), 1);
    const QString figures = childOf<QLabel>(w, "sLabel1Progress")->text();
    QVERIFY2(figures.startsWith(QStringLiteral("已完成 2 / 3")), qPrintable(figures));
    // After a stop, the figures keep the done/total count but drop the remaining-time estimate.
    QVERIFY2(!figures.contains(QStringLiteral("约剩")), qPrintable(figures));
}

void TestDistances::centreNotAmongNewPointsIsUnticked()
{
    addRows("t_geocoding", 4);
    // Runs once for each window type, since both share the centre handling in
    // DistancePointsWindow.
    for (const char* button : {"sSpeedButton58", "sSpeedButton79"}) {
        openWindow(ForwardTabIndex, 2, button); // P1, P2
        auto* w = static_cast<DistancePointsWindow*>(QString(button) == "sSpeedButton58"
                                                         ? static_cast<DistancePointsWindow*>(m_form->distancePoints())
                                                         : m_form->drivingPoints());
        chooseMode(w, "centre2");
        w->close();
        // P2 again among the new points: it stays the centre.
        openWindow(ForwardTabIndex, 3, button);
        auto* centre = child<QCheckBox>(w, "sCheckBox1");
        QVERIFY(centre->isChecked());
        QVERIFY(MessageBox::takeRecorded().isEmpty());
        w->close();
        // P3 and P4 only: the centre is not among them.
        m_form->tabs()->setCurrentIndex(ForwardTabIndex);
        ResultGrid* grid = m_form->forwardTab()->gridPanel()->grid();
        grid->clearSelection();
        // Grid rows 2 and 3 are P3 and P4. The button is clicked directly because openWindow can
        // only select rows from the top.
        for (int r : {2, 3})
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::mouseClick(child<QPushButton>(m_form.get(), button), Qt::LeftButton);
        QCOMPARE(names(w), (QStringList{"P3", "P4"}));
        QVERIFY(!centre->isChecked());
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        // The single message names the old centre P2.
        QVERIFY2(shown.at(0).text.contains("P2") && shown.at(0).text.contains(QStringLiteral("以此为中心点")),
                 qPrintable(shown.at(0).text));
        w->close();
    }
}

void TestDistances::stopAndResume()
{
    addRows("t_geocoding", 4);
    openWindow(ForwardTabIndex, 4, "sSpeedButton58");
    TForm8* w = m_form->distancePoints();
    chooseMode(w, "ring");
    mapsim::Fault slow;
    slow.kind = mapsim::FaultKind::Delay;
    // A 600 ms delay on the first request leaves time for the stop click to land while that pair
    // is waiting.
    slow.delayMs = 600;
    slow.pathPrefix = "/telematics";
    m_sim.pushFault(slow);
    auto* start = child<QPushButton>(w, "sSpeedButton1");
    QTest::mouseClick(start, Qt::LeftButton);
    // Waits until the simulator has logged the request, so the stop really comes mid-pair.
    QTRY_COMPARE(m_sim.requests("/telematics").size(), size_t(1));
    postClick(start); // while the first pair waits for its answer
    QTRY_COMPARE(start->text(), QStringLiteral("开始测距"));
    // The pair under way still gets its row; nothing more is asked.
    QTRY_COMPARE(storedRows(m_form->store(), "t_distance").size(), 1);
    // Waiting 800 ms, longer than the delay, gives any further request time to show up before the
    // count is checked.
    QTest::qWait(800);
    QCOMPARE(m_sim.requests("/telematics").size(), size_t(1));
    // The ring used up P1 with the stored P1-P2 pair, so the next run continues from P2.
    QCOMPARE(names(w), (QStringList{"P2", "P3", "P4"}));
    QVERIFY(w->isVisible());

    // Resuming measures only P2-P3 and P3-P4, so no pair is stored twice.
    runToClose(w);
    const auto rows = storedRows(m_form->store(), "t_distance");
    QStringList got;
    for (const QVariantMap& row : rows)
        got << row.value("baiduaddress").toString() + "-" + row.value("s_baiduaddress").toString();
    QCOMPARE(got, (QStringList{"P1-P2", "P2-P3", "P3-P4"}));
}

void TestDistances::closingKeepsThePassRunning()
{
    addRows("t_geocoding", 4);
    openWindow(ForwardTabIndex, 4, "sSpeedButton58");
    TForm8* w = m_form->distancePoints();
    chooseMode(w, "ring");
    auto* start = child<QPushButton>(w, "sSpeedButton1");
    QTest::mouseClick(start, Qt::LeftButton);
    m_form->tabs()->setCurrentIndex(ForwardTabIndex);
    w->close(); // the close box, while the first pair is under way
    QVERIFY(!w->isVisible());
    // Closing mid-pass still brings the distance tab forward, as in fillsFromGrids.
    QCOMPARE(m_form->tabs()->currentIndex(), DistanceTabIndex);
    // The hidden window goes on to the last pair, whose end closes it again.
    m_form->tabs()->setCurrentIndex(ForwardTabIndex);
    QTRY_COMPARE(storedRows(m_form->store(), "t_distance").size(), 3);
    QTRY_COMPARE(start->text(), QStringLiteral("开始测距"));
    // The pass's own end brings the tab forward again after the test moved away from it.
    QCOMPARE(m_form->tabs()->currentIndex(), DistanceTabIndex);
    QCOMPARE(m_form->distanceTab()->gridPanel()->grid()->model()->rowCount(), 3);
}

void TestDistances::unansweredPair_data()
{
    QTest::addColumn<mapsim::FaultKind>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("stops");
    // Statuses 302 and 101 stop the pass. Status 401, an HTTP 500 and a malformed body make the
    // pass retry the same pair instead.
    QTest::newRow("quota refused: stops") << mapsim::FaultKind::ErrorStatus << 302 << true;
    QTest::newRow("key refused: stops") << mapsim::FaultKind::ErrorStatus << 101 << true;
    QTest::newRow("too many requests: same pair again") << mapsim::FaultKind::ErrorStatus << 401 << false;
    QTest::newRow("no answer: same pair again") << mapsim::FaultKind::Http500 << 0 << false;
    QTest::newRow("cut-off reply: same pair again") << mapsim::FaultKind::MalformedJson << 0 << false;
}

void TestDistances::unansweredPair()
{
    QFETCH(mapsim::FaultKind, kind);
    QFETCH(int, status);
    QFETCH(bool, stops);
    addRows("t_geocoding", 2);
    openWindow(ForwardTabIndex, 2, "sSpeedButton58");
    TForm8* w = m_form->distancePoints();
    mapsim::Fault fault;
    fault.kind = kind;
    fault.status = status;
    fault.pathPrefix = "/telematics";
    // Only one fault is queued, so the second attempt, whether a retry or a rerun, is answered
    // normally.
    m_sim.pushFault(fault);
    auto* start = child<QPushButton>(w, "sSpeedButton1");
    QTest::mouseClick(start, Qt::LeftButton);
    if (stops) {
        QTRY_COMPARE(start->text(), QStringLiteral("开始测距"));
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.at(0).text.contains(QString::number(status)), qPrintable(shown.at(0).text));
        QVERIFY2(shown.at(0).text.contains(QString::fromStdString(fault.message)), qPrintable(shown.at(0).text));
        // Nothing stored, the pair stays next, the window stays open.
        QCOMPARE(storedRows(m_form->store(), "t_distance").size(), 0);
        QCOMPARE(names(w), (QStringList{"P1", "P2"}));
        QVERIFY(w->isVisible());
        // A stopping refusal is not retried on its own: exactly one request was sent.
        QCOMPARE(m_sim.requests("/telematics").size(), size_t(1));
        runToClose(w); // once the key is mended, the same pair is measured
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
        QVERIFY(MessageBox::takeRecorded().isEmpty());
        // A retried fault means two requests: the one that failed and the one that succeeded.
        QCOMPARE(m_sim.requests("/telematics").size(), size_t(2));
    }
    const auto rows = storedRows(m_form->store(), "t_distance");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).value("baidudistance").toString(), distanceText(1, 2));
}

void TestDistances::noAnswerRetriesWithPauseOnWindow()
{
    addRows("t_geocoding", 2);
    openWindow(ForwardTabIndex, 2, "sSpeedButton58");
    TForm8* w = m_form->distancePoints();
    // A 600 ms base keeps the retry text on screen long enough to be seen. The Http500 fault with
    // count 2 fails two tries, so the third one succeeds.
    w->pass()->setRetryBaseMs(600);
    mapsim::Fault fault;
    fault.kind = mapsim::FaultKind::Http500;
    fault.count = 2;
    fault.pathPrefix = "/telematics";
    m_sim.pushFault(fault);
    QTest::mouseClick(child<QPushButton>(w, "sSpeedButton1"), Qt::LeftButton);
    auto* label = child<QLabel>(w, "sLabel1");
    QTRY_VERIFY(label->isVisible() && label->text().contains(QStringLiteral("第 1 次未成功")));
    QTRY_VERIFY(label->text().contains(QStringLiteral("第 2 次未成功")));
    QVERIFY2(label->text().contains(QStringLiteral("2 秒后重试")), qPrintable(label->text())); // the pause grows
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
    // Two failed requests and one successful request give three in all, and a single row for the
    // pair.
    QCOMPARE(m_sim.requests("/telematics").size(), size_t(3));
    QCOMPARE(storedRows(m_form->store(), "t_distance").size(), 1);
}

void TestDistances::failedInsertStopsAndKeepsPair()
{
    addRows("t_geocoding", 3);
    // From here on, inserts into t_distance fail with the given text. The first pair's row cannot
    // be stored, so the pass stops.
    QVERIFY(refuseInserts(m_dir->file("db.dat"), "t_distance", "disk is full"));
    openWindow(ForwardTabIndex, 3, "sSpeedButton58");
    TForm8* w = m_form->distancePoints();
    auto* start = child<QPushButton>(w, "sSpeedButton1");
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_COMPARE(start->text(), QStringLiteral("开始测距"));
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    // The box shows a type section and an information section, and carries the database's own
    // error text.
    QVERIFY2(shown.at(0).text.startsWith(QStringLiteral("类型：")), qPrintable(shown.at(0).text));
    QVERIFY(shown.at(0).text.contains(QStringLiteral("信息：")));
    QVERIFY(shown.at(0).text.contains("disk is full"));
    // No entry is used up, so the same pairs are still there to run once inserts work again.
    QCOMPARE(names(w), (QStringList{"P1", "P2", "P3"}));
    QVERIFY(w->isVisible());
}

void TestDistances::drivingRows_data()
{
    QTest::addColumn<int>("modeIndex");
    QTest::addColumn<int>("tacticIndex");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("tactics"); // the parameter sent, "<none>" when absent
    // Mode index 0 is driving, 1 riding and 2 walking. Tactic index 0 sends 13 and index 3 sends
    // 10; riding and walking send no tactics even with index 3 chosen.
    QTest::newRow("driving, the service's default") << 0 << 0 << "driving"
                                                    << "13";
    QTest::newRow("driving without motorways") << 0 << 3 << "driving"
                                               << "10";
    QTest::newRow("riding") << 1 << 3 << "riding"
                            << "<none>";
    QTest::newRow("walking") << 2 << 0 << "walking"
                             << "<none>";
}

void TestDistances::drivingRows()
{
    QFETCH(int, modeIndex);
    QFETCH(int, tacticIndex);
    QFETCH(QString, mode);
    QFETCH(QString, tactics);
    addRows("t_ingeocoding", 3);
    openWindow(ReverseTabIndex, 3, "sSpeedButton80");
    TForm10* w = m_form->drivingPoints();
    auto* modeBox = child<QComboBox>(w, "sComboBox1");
    auto* tacticBox = child<QComboBox>(w, "sComboBox2");
    QCOMPARE(modeBox->itemText(0), QStringLiteral("驾车"));
    // The tactic is set before the mode. The tactic box is enabled only while driving is chosen.
    tacticBox->setCurrentIndex(tacticIndex);
    modeBox->setCurrentIndex(modeIndex);
    QCOMPARE(tacticBox->isEnabled(), mode == "driving");
    chooseMode(w, "ring");
    runToClose(w);
    QVERIFY(MessageBox::takeRecorded().isEmpty());

    const auto sent = m_sim.requests("/routematrix/");
    const auto rows = storedRows(m_form->store(), "t_rm");
    QCOMPARE(sent.size(), size_t(2));
    QCOMPARE(rows.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const int a = i + 1;
        const int b = i + 2;
        // The travel mode selects the path, for example /routematrix/v2/riding.
        QCOMPARE(QString::fromStdString(sent.at(i).path), "/routematrix/v2/" + mode);
        QCOMPARE(queryValue(sent.at(i), "origins"), latOf(a) + "," + lngOf(a)); // latitude first
        QCOMPARE(queryValue(sent.at(i), "destinations"), latOf(b) + "," + lngOf(b));
        QCOMPARE(queryValue(sent.at(i), "tactics"), tactics);
        QCOMPARE(queryValue(sent.at(i), "output"), QString("json"));
        const mapsim::RouteCost cost =
            mapsim::routeCost(mode.toStdString(), tactics == "<none>" ? 13 : tactics.toInt(), lngOf(a).toDouble(),
                              latOf(a).toDouble(), lngOf(b).toDouble(), latOf(b).toDouble());
        const QVariantMap& row = rows.at(i);
        QCOMPARE(row.value("id").toInt(), i + 1);
        QCOMPARE(row.value("baiduaddress").toString(), QString("P%1").arg(a));
        QCOMPARE(row.value("s_baiduaddress").toString(), QString("P%1").arg(b));
        QCOMPARE(row.value("baiduLongitude").toString(), lngOf(a));
        QCOMPARE(row.value("baiduLatitude").toString(), latOf(a));
        QCOMPARE(row.value("baidulnglat").toString(), lngLatOf(a));
        QCOMPARE(row.value("s_baiduLongitude").toString(), lngOf(b));
        QCOMPARE(row.value("s_baiduLatitude").toString(), latOf(b));
        QCOMPARE(row.value("s_baidulnglat").toString(), lngLatOf(b));
        QCOMPARE(row.value("baidudistance_value").toString(), QString::number(cost.metres));
        QCOMPARE(row.value("baiduduration_value").toString(), QString::number(cost.seconds));
        // Under 1000 m the text is whole metres, for example "800米"; otherwise it is kilometres
        // with one decimal, for example 12400 becomes "12.4公里".
        const QString km = QString::number(cost.metres / 1000.0, 'f', 1) + QStringLiteral("公里");
        QCOMPARE(row.value("baidudistance_text").toString(),
                 cost.metres < 1000 ? QString::number(cost.metres) + QStringLiteral("米") : km);
        QVERIFY(row.value("baiduduration_text").toString().contains(QStringLiteral("分钟")));
    }
    QCOMPARE(m_form->tabs()->currentIndex(), DrivingTabIndex);
    QCOMPARE(m_form->drivingTab()->gridPanel()->grid()->model()->rowCount(), 2);
}

void TestDistances::fixedCentreBatchesFiftyDestinations()
{
    // P1 as the centre against 51 destinations: one request for 50, one for the last.
    addRows("t_geocoding", 52);
    openWindow(ForwardTabIndex, 52, "sSpeedButton79");
    TForm10* w = m_form->drivingPoints();
    chooseMode(w, "centre1");
    runToClose(w);
    const auto sent = m_sim.requests("/routematrix/v2/driving");
    QCOMPARE(sent.size(), size_t(2));
    QCOMPARE(queryValue(sent.at(0), "origins"), latOf(1) + "," + lngOf(1));
    // The first batch holds 50 destinations, P2 … P51, in list order, so the last one is P51; P52
    // goes alone in the second request.
    QCOMPARE(queryValue(sent.at(0), "destinations").split('|').size(), 50);
    QCOMPARE(queryValue(sent.at(0), "destinations").split('|').last(), latOf(51) + "," + lngOf(51));
    QCOMPARE(queryValue(sent.at(1), "destinations"), latOf(52) + "," + lngOf(52));
    const auto rows = storedRows(m_form->store(), "t_rm");
    // 51 rows: P1 to each of P2 … P52, in the order they were sent.
    QCOMPARE(rows.size(), 51);
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows.at(i).value("baiduaddress").toString(), QString("P1"));
        QCOMPARE(rows.at(i).value("baidulnglat").toString(), lngLatOf(1));
        QCOMPARE(rows.at(i).value("s_baiduaddress").toString(), QString("P%1").arg(i + 2));
        QVERIFY(!rows.at(i).value("baidudistance_value").toString().isEmpty());
    }
    QCOMPARE(m_form->drivingTab()->gridPanel()->grid()->model()->rowCount(), 51);
}

void TestDistances::drivingCentreFromAnyEntry()
{
    // P3 as the centre: one request from P3 to P1, P2 and P4, never to itself.
    addRows("t_geocoding", 4);
    openWindow(ForwardTabIndex, 4, "sSpeedButton79");
    TForm10* w = m_form->drivingPoints();
    chooseMode(w, "centre3");
    runToClose(w);
    const auto sent = m_sim.requests("/routematrix/v2/driving");
    QCOMPARE(sent.size(), size_t(1));
    QCOMPARE(queryValue(sent.at(0), "origins"), latOf(3) + "," + lngOf(3));
    QCOMPARE(queryValue(sent.at(0), "destinations"),
             QStringList({latOf(1) + "," + lngOf(1), latOf(2) + "," + lngOf(2), latOf(4) + "," + lngOf(4)}).join('|'));
    QStringList got;
    for (const QVariantMap& row : storedRows(m_form->store(), "t_rm"))
        got << row.value("baiduaddress").toString() + "-" + row.value("s_baiduaddress").toString();
    QCOMPARE(got, (QStringList{"P3-P1", "P3-P2", "P3-P4"}));
    // Only the centre's entry is left, as in the straight-line centre pairs.
    QCOMPARE(names(w), QStringList{"P3"});
}

void TestDistances::drivingBatchWithBadPoints_data()
{
    QTest::addColumn<bool>("noCoordinates"); // else coordinates the service refuses
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("reason");
    // Not sent at all: the other three go in one request.
    QTest::newRow("point without coordinates") << true << 1 << QStringLiteral("未测：终点没有坐标");
    // The batch refused as a whole: each pair alone, so only the bad one fails.
    QTest::newRow("point the service refuses")
        << false << 5 << QStringLiteral("未测：地图服务拒绝了请求（状态 2）：参数错误");
}

void TestDistances::drivingBatchWithBadPoints()
{
    QFETCH(bool, noCoordinates);
    QFETCH(int, requests);
    QFETCH(QString, reason);
    addRows("t_geocoding", 5, noCoordinates ? 3 : 0);
    // A longitude of 200.5 is out of range, so the service refuses P3. The forward grid is
    // reopened to show the changed row.
    if (!noCoordinates) {
        QSqlQuery q(m_form->store()->database());
        QVERIFY(q.exec("update t_geocoding set baiduLongitude = '200.5', baidulnglat = '200.5," + latOf(3)
                       + "' where baiduaddress = 'P3'"));
        m_form->forwardTab()->gridPanel()->openView();
    }
    openWindow(ForwardTabIndex, 5, "sSpeedButton79");
    TForm10* w = m_form->drivingPoints();
    child<QComboBox>(w, "sComboBox2")->setCurrentIndex(3); // 不走高速
    chooseMode(w, "centre1");
    runToClose(w);
    QVERIFY(MessageBox::takeRecorded().isEmpty());
    // With no coordinates, one request covers P2, P4 and P5. With a refusal, the one batch is
    // refused and then each of the four pairs is sent alone, five requests in all.
    QCOMPARE(int(m_sim.requests("/routematrix/v2/driving").size()), requests);
    const auto rows = storedRows(m_form->store(), "t_rm");
    QCOMPARE(rows.size(), 4);
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantMap& row = rows.at(i);
        const int b = i + 2;
        QCOMPARE(row.value("s_baiduaddress").toString(), QString("P%1").arg(b));
        // Every row keeps how it was measured, the failed one too.
        QCOMPARE(row.value("baidumode").toString(), QStringLiteral("驾车"));
        QCOMPARE(row.value("baidutactics").toString(), QStringLiteral("不走高速"));
        if (b == 3) {
            QCOMPARE(row.value("baidudistance_text").toString(), reason);
            QCOMPARE(row.value("baidudistance_value").toString(), QString());
            continue;
        }
        // Tactic 10 matches combo index 3, as in drivingRows' "driving without motorways" row.
        const mapsim::RouteCost cost = mapsim::routeCost("driving", 10, lngOf(1).toDouble(), latOf(1).toDouble(),
                                                         lngOf(b).toDouble(), latOf(b).toDouble());
        QCOMPARE(row.value("baidudistance_value").toString(), QString::number(cost.metres));
    }
    QCOMPARE(childOf<QLabel>(w, "sLabel1Progress")->text(), QStringLiteral("已完成 4 / 4 · 失败 1"));
}

void TestDistances::distanceGridTitleColours()
{
    for (ResultGridPanel* panel : {m_form->distanceTab()->gridPanel(), m_form->drivingTab()->gridPanel()}) {
        const StoreViewModel* model = panel->viewModel();
        // The header's foreground role for the column holding the named field.
        const auto colour = [model](const char* field) {
            return model->headerData(model->columnOf(QLatin1String(field)), Qt::Horizontal, Qt::ForegroundRole);
        };
        // The second point's columns have a colour of their own; the first point's keep the grid's.
        for (const char* second : {"s_baiduaddress", "s_baiduLongitude", "s_baiduLatitude", "s_baidulnglat"})
            QCOMPARE(colour(second), QVariant(Descriptions::secondPointTitleColor()));
        for (const char* first : {"baiduaddress", "baiduLongitude", "baidulnglat"})
            QVERIFY(colour(first) != QVariant(Descriptions::secondPointTitleColor()));
    }
    const StoreViewModel* driving = m_form->drivingTab()->gridPanel()->viewModel();
    // The header's display text for a field in the road grid.
    const auto title = [driving](const char* field) {
        return driving->headerData(driving->columnOf(QLatin1String(field)), Qt::Horizontal).toString();
    };
    QCOMPARE(title("baidumode"), QStringLiteral("出行方式"));
    QCOMPARE(title("baidutactics"), QStringLiteral("路线偏好"));
}

void TestDistances::oldStoreGainsDrivingColumns()
{
    // A db.dat of the earlier program: t_rm without the two columns, holding rows.
    m_form.reset();
    {
        // A separately named connection keeps this rewrite apart from any connection the program
        // opens later.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old-store");
        db.setDatabaseName(m_dir->file("db.dat"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("drop table t_rm"));
        QVERIFY(q.exec("create table t_rm (id INTEGER, baiduaddress TEXT, s_baiduaddress TEXT, "
                       "baidudistance_text TEXT, baidudistance_value TEXT, baiduduration_text TEXT, "
                       "baiduduration_value TEXT, baiduLongitude TEXT, baiduLatitude TEXT, baidulnglat TEXT, "
                       "s_baiduLongitude TEXT, s_baiduLatitude TEXT, s_baidulnglat TEXT)"));
        QVERIFY(q.exec("insert into t_rm (id, baiduaddress, s_baiduaddress, baidudistance_text) "
                       "values (1, '老起点', '老终点', '3.5公里'), (2, '起点二', '终点二', '800米')"));
        // The query is released before close and removeDatabase, because Qt warns when a
        // connection is removed while still in use.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase("old-store");
    // Reopening runs the program's startup over the old table.
    open();
    QVERIFY(MessageBox::takeRecorded().isEmpty());
    const auto rows = storedRows(m_form->store(), "t_rm");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).value("baiduaddress").toString(), QStringLiteral("老起点"));
    QCOMPARE(rows.at(1).value("baidudistance_text").toString(), QStringLiteral("800米"));
    // Startup adds both columns and keeps the old rows, with empty values in the new columns.
    QVERIFY(rows.at(0).contains("baidumode") && rows.at(0).contains("baidutactics"));
    QCOMPARE(rows.at(0).value("baidumode").toString(), QString());
    const StoreViewModel* driving = m_form->drivingTab()->gridPanel()->viewModel();
    QCOMPARE(driving->rowCount(), 2);
    QVERIFY(driving->columnOf(QLatin1String("baidumode")) >= 0);

    // New rows keep their travel mode beside the old ones.
    addRows("t_geocoding", 2);
    openWindow(ForwardTabIndex, 2, "sSpeedButton79");
    TForm10* w = m_form->drivingPoints();
    child<QComboBox>(w, "sComboBox1")->setCurrentIndex(1); // 骑行
    runToClose(w);
    const auto after = storedRows(m_form->store(), "t_rm");
    QCOMPARE(after.size(), 3);
    QCOMPARE(after.at(2).value("baidumode").toString(), QStringLiteral("骑行"));
    // Riding sends no tactics, so the stored preference is empty.
    QCOMPARE(after.at(2).value("baidutactics").toString(), QString());
}

void TestDistances::drivingGridExports()
{
    QSqlQuery q(m_form->store()->database());
    for (int i = 1; i <= 3; ++i)
        QVERIFY(q.exec(QString("insert into t_rm (id, baiduaddress, s_baiduaddress, baidudistance_text, baidumode, "
                               "baidutactics) values (%1, '起点%1', '终点%1', '%1.5公里', '驾车', '常规路线')")
                           .arg(i)));
    m_form->drivingTab()->gridPanel()->openView();
    m_form->tabs()->setCurrentIndex(DrivingTabIndex);
    ResultGrid* grid = m_form->drivingTab()->gridPanel()->grid();
    QCOMPARE(grid->model()->rowCount(), 3);

    const QString all = m_dir->path() + "/all";
    // Queues the answer to the next file dialog: a path without an extension and filter index 3,
    // CSV. The file then gets a .csv suffix.
    FileDialog::queueAnswer(all, 3); // CSV
    // sSpeedButton73 exports every row; sSpeedButton72, below, exports the selected rows.
    QTest::mouseClick(child<QPushButton>(m_form.get(), "sSpeedButton73"), Qt::LeftButton);
    // Each file is written by a job from the event loop; the next export waits for it.
    auto* panel = m_form->findChild<ResultGridPanel*>("DBGridEhrmPanel");
    QVERIFY(panel);
    QTRY_VERIFY(!panel->progress()->isBusy());
    // Row 0 is id 3, 起点3, because the road grid shows the newest row first.
    selectRows(grid, 1); // the newest row
    const QString one = m_dir->path() + "/one";
    FileDialog::queueAnswer(one, 3);
    QTest::mouseClick(child<QPushButton>(m_form.get(), "sSpeedButton72"), Qt::LeftButton);
    QTRY_VERIFY(!panel->progress()->isBusy());
    QVERIFY(MessageBox::takeRecorded().isEmpty());

    // Both files in the program's encoding: every row, and only the selected one.
    auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray allBytes = bytesOf(all + ".csv");
    const QByteArray oneBytes = bytesOf(one + ".csv");
    // Encodes a text into GBK bytes, so the check can look for each cell inside the exported file.
    auto gbk = [](const QString& text) {
        QStringEncoder encoder("GBK");
        return QByteArray(encoder(text));
    };
    // The export includes the header titles of the two newer columns as well as the cell values.
    for (const char* cell : {"起点1", "终点2", "起点3", "3.5公里", "出行方式", "路线偏好", "驾车", "常规路线"})
        QVERIFY2(allBytes.contains(gbk(QString::fromUtf8(cell))), cell);
    QVERIFY(oneBytes.contains(gbk(QStringLiteral("起点3"))));
    QVERIFY(!oneBytes.contains(gbk(QStringLiteral("起点1"))));
}

// QTEST_MAIN supplies main: it creates the application object and runs this class's slots.
QTEST_MAIN(TestDistances)
#include "test_distances.moc"
