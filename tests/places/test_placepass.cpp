// The place search on its tab, end to end: real window, real store, real HTTP
// to the simulator; clicks and keys arrive through the event queue.

#include "Simulator.h"
#include "TempAppDir.h"
#include "TestHelpers.h"
#include "UserInput.h"
#include "core/StoreViewModel.h"
#include "mainwindow/TForm1.h"
#include "places/KeywordTree.h"
#include "places/PlaceInputs.h"
#include "places/PlaceTab.h"
#include "places/TForm3.h"
#include "reverse/ReverseTab.h"
#include "service/ServiceSession.h"
#include "widgets/BatchPass.h"
#include "widgets/HistoryBox.h"
#include "widgets/MessageBox.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

namespace {
// Done is the text expected when a pass finishes. Idle is the start button's text whenever no pass
// is running, so tests wait for it to know a pass has ended.
const QString Done = QStringLiteral("周边信息查询完毕");
const QString Idle = QStringLiteral("开始查询");
} // namespace

// Every test gets a new TempAppDir in init and builds its own TForm1 in start, so files, stored
// rows and widget state never carry over between tests.
class TestPlacePass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pagesOfEachArea_data();
    void pagesOfEachArea();
    void rowsOfACircle();
    void searchCityFromLastCitySearch();
    void cityTypedWithoutDash_data();
    void cityTypedWithoutDash();
    void emptyInputsRefused_data();
    void emptyInputsRefused();
    void continueAfterStop();
    void continueAfterFailure();
    void placeNotStoredTwice();
    void cappedSearchSaysSo();
    void spentKeyGivesWayToTheNext();
    void keywordEncodedAndTypedAsKeyword();
    void noAreaTicked();
    void areaAndSortBoxes();
    void stopDuringAPage();
    void failedPage_data();
    void failedPage();
    void refusedCount();
    void failedInsertStops();
    void keywordHistory();
    void enterStarts();
    void keywordTree();
    void cityList();
    void columnWindow();
    void centreFromReverseRow();

private:
    void start();
    void runToEnd();
    void passFirstRequests(int count);
    // Looks up a named widget among the place tab's descendants; the name is the widget's
    // objectName.
    template <typename T> T* child(const char* name) { return childOf<T>(m_form->placeTab(), name); }
    QList<QVariantMap> rows() { return storedRows(m_form->store(), "t_place"); }
    QStringList placeTargets() { return m_sim.targets("/place/v2/search"); }
    // Clicks at the left edge, where the box itself is drawn, so the toggle goes through the
    // widget's own mouse handling.
    void tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2)); }

    // One simulator serves the whole run. init clears its faults and recorded requests, so each
    // test sets up only the faults it pushes itself.
    Simulator m_sim;
    // Both are held by pointer so cleanup can destroy the form before the directory it was built
    // on.
    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<TForm1> m_form;
};

// With recording on, message boxes are stored instead of opened, so no modal dialog can block a
// test.
void TestPlacePass::initTestCase()
{
    MessageBox::setRecording(true);
    QVERIFY(m_sim.port() > 0);
}

// Every test starts with 45 results for the default keyword, an empty message record, and a new
// directory whose service host points at the simulator.
void TestPlacePass::init()
{
    m_sim.clearFaults();
    m_sim.clearRequests();
    m_sim.setPlaceTotal("酒店", 45);
    MessageBox::takeRecorded();
    m_dir = std::make_unique<TempAppDir>();
    m_dir->setServiceHost(m_sim.host());
}

void TestPlacePass::cleanup()
{
    // The form goes first, while its directory still exists.
    m_form.reset();
    m_dir.reset();
}

void TestPlacePass::start()
{
    m_form = std::make_unique<TForm1>(m_dir->path());
    m_form->show();
    QTRY_VERIFY(m_form->startupDone());
    m_form->tabs()->setCurrentWidget(m_form->placeTab());
    // Timer9 is checked at its own 500 ms single shot before it is cut to 20 ms.
    auto* timer = child<QTimer>("Timer9");
    QCOMPARE(timer->interval(), 500);
    QVERIFY(timer->isSingleShot());
    // A 5 ms retry base keeps the failure tests from waiting on backoff.
    m_form->placeTab()->pass()->setRetryBaseMs(5);
    timer->setInterval(20); // the ticks need not wait in tests
}

void TestPlacePass::passFirstRequests(int count)
{
    // Faults apply in the order pushed: a delay of nothing lets the first requests through.
    mapsim::Fault none;
    none.kind = mapsim::FaultKind::Delay;
    none.delayMs = 0;
    // With a count of 2, the count request and page 0 go through untouched, so a fault pushed
    // after this one hits page 1.
    none.count = count;
    none.pathPrefix = "/place/";
    m_sim.pushFault(none);
}

// Requires the button to read Idle before clicking, so a pass left running from earlier fails
// here. It then allows up to 15 s for the pass to finish.
void TestPlacePass::runToEnd()
{
    auto* button = child<QPushButton>("sSpeedButton42");
    QCOMPARE(button->text(), Idle);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), Idle, 15000);
}

// Each row names an area box and a result total. paging lists the query tail of every request in
// order: first a count request with page_size=1, then one request per page.
void TestPlacePass::pagesOfEachArea_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("total");
    QTest::addColumn<QStringList>("paging"); // the paging and area keys of each request, in order
    QTest::addColumn<int>("stored");
    const QString circle = "&scope=2&location=39.915,116.404&radius=3000&sort_rule=0";
    const QString rect = "&scope=2&bounds=39.9,116.3,40.0,116.4";
    const QString city = "&scope=2&region=%E5%8C%97%E4%BA%AC%E5%B8%82&sort_rule=0";
    // 45 results in pages of 20 make three pages, numbered 0 to 2; the last holds 5.
    QTest::newRow("45 in a circle: pages 0 to 2, the last one short")
        << "sCheckBox7" << 45
        << QStringList{"&page_size=1&page_num=0" + circle, "&page_size=20&page_num=0" + circle,
                       "&page_size=20&page_num=1" + circle, "&page_size=20&page_num=2" + circle}
        << 45;
    // A rectangle pages by 10, so 25 results make three pages. Only the count request carries
    // sort_rule.
    QTest::newRow("25 in a rectangle: three pages of 10 without sort_rule")
        << "sCheckBox8" << 25
        << QStringList{"&page_size=1&page_num=0" + rect + "&sort_rule=0", "&page_size=10&page_num=0" + rect,
                       "&page_size=10&page_num=1" + rect, "&page_size=10&page_num=2" + rect}
        << 25;
    // A total of 0 ends the pass after the count request; no page is asked for.
    QTest::newRow("none in a city") << "sCheckBox6" << 0 << QStringList{"&page_size=1&page_num=0" + city} << 0;
    // Exactly 20 results fill one page, and no second, empty page is asked for.
    QTest::newRow("20 in a city: one page")
        << "sCheckBox6" << 20 << QStringList{"&page_size=1&page_num=0" + city, "&page_size=20&page_num=0" + city} << 20;
}

void TestPlacePass::pagesOfEachArea()
{
    QFETCH(QString, box);
    QFETCH(int, total);
    QFETCH(QStringList, paging);
    QFETCH(int, stored);
    m_sim.setPlaceTotal("酒店", total);
    start();
    // Every coordinate field is filled so that any box can be ticked. The padded " 39.915 " must
    // reach the location key trimmed.
    child<QLineEdit>("sEdit1")->setText(" 39.915 ");
    child<QLineEdit>("sEdit2")->setText("116.404");
    child<QLineEdit>("sEdit3")->setText("39.9");
    child<QLineEdit>("sEdit5")->setText("116.3");
    child<QLineEdit>("sEdit6")->setText("40.0");
    child<QLineEdit>("sEdit7")->setText("116.4");
    child<QComboBox>("sComboBox7")->setEditText(QStringLiteral("bjs-北京市"));
    // The city box can already be ticked at start, so it is clicked only when clear; clicking a
    // ticked box would clear it.
    auto* area = child<QCheckBox>(box.toLatin1().constData());
    if (!area->isChecked())
        tick(area);
    QVERIFY(area->isChecked());
    runToEnd();

    // Every target starts with the same key, the json output, and the default keyword
    // percent-encoded.
    const QString head = "/place/v2/search?ak=7c2e19a04fb35d86e1a9c07b42d8f315&output=json&query=%E9%85%92%E5%BA%97";
    QStringList expected;
    for (const QString& keys : paging)
        expected.append(head + keys);
    QCOMPARE(placeTargets(), expected);
    // Every request under /place carries a form-urlencoded content type.
    for (const mapsim::Request& r : m_sim.requests("/place"))
        QCOMPARE(QString::fromStdString(r.headers.find("content-type")->second),
                 QString("application/x-www-form-urlencoded"));
    QCOMPARE(rows().size(), stored);
    QCOMPARE(m_form->placeTab()->gridPanel()->viewModel()->rowCount(), stored);
    // Exactly one message is shown, the finish, titled with the main window's caption.
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, Done);
    QCOMPARE(shown.at(0).title, TForm1::caption());
    QVERIFY(child<QWidget>("sPanel16")->isEnabled());
    QVERIFY(child<QLabel>("sLabel30")->isHidden());
    // The requests done of all: the count and every page it announced.
    QCOMPARE(child<QLabel>("sLabel30Progress")->text(), QString("已完成 %1 / %1 · 失败 0").arg(paging.size()));
    // After a full pass, the page number is back at 0.
    QCOMPARE(m_form->placeTab()->pageNumber(), 0);
}

void TestPlacePass::rowsOfACircle()
{
    // This size and zoom in setmap.ini must appear in each stored row's map address.
    m_dir->writeBytes("setmap.ini", "[set]\r\nwidth=600\r\nheight=400\r\nzoom=15\r\n");
    m_sim.setPlaceTotal("酒店", 10);
    start();
    tick(child<QCheckBox>("sCheckBox7"));
    child<QLineEdit>("sEdit1")->setText("39.915");
    child<QLineEdit>("sEdit2")->setText("116.404");
    // The radius box's 2000 ends up in search_radus.
    child<QComboBox>("sComboBox6")->setEditText("2000");
    runToEnd();

    const auto stored = rows();
    QCOMPARE(stored.size(), 10);
    // ids run from 1 to 10 in the order the pages returned the places.
    for (int i = 0; i < stored.size(); ++i)
        QCOMPARE(stored.at(i)["id"].toInt(), i + 1);
    const QVariantMap& first = stored.at(0);
    QCOMPARE(first["search_type"].toString(), QStringLiteral("圆形区域"));
    QCOMPARE(first["search_longitude_latitude"].toString(), QString("39.915,116.404")); // latitude first
    QCOMPARE(first["search_bounds_longitude_latitude"].toString(), QString());
    QCOMPARE(first["search_radus"].toString(), QString("2000"));
    QCOMPARE(first["search_city"].toString(), QString()); // no city search yet
    QCOMPARE(first["search_key"].toString(), QStringLiteral("酒店"));
    QCOMPARE(first["place_name"].toString(), QStringLiteral("酒店(人民路店)"));
    const QStringList point = first["place_longitude_latitude"].toString().split(',');
    QCOMPARE(point.size(), 2);
    QVERIFY(qAbs(point.at(0).toDouble() - 116.404) < 0.1); // longitude first
    QVERIFY(qAbs(point.at(1).toDouble() - 39.915) < 0.1);
    QCOMPARE(first["place_type"].toString(), QStringLiteral("餐饮")); // "cater"
    QCOMPARE(first["place_groupon_num"].toString(), QString("1"));    // a number in the reply
    QVERIFY(!first["place_distance"].toString().isEmpty());
    const QString ll = first["place_longitude_latitude"].toString();
    // place_map uses the place's own point as both centre and marker, followed by the size and
    // zoom from setmap.ini.
    QCOMPARE(first["place_map"].toString(),
             m_sim.baseUrl() + "/staticimage?center=" + ll + "&markers=" + ll + "&width=600&height=400&zoom=15");
    QCOMPARE(stored.at(1)["place_type"].toString(), QStringLiteral("宾馆"));     // "hotel"
    QCOMPARE(stored.at(2)["place_type"].toString(), QStringLiteral("生活娱乐")); // "life"
    // The ninth entry has no detail_info: nothing of the eighth shows in it.
    const QVariantMap& bare = stored.at(8);
    // Fields that come from detail_info stay empty in the bare entry instead of keeping the
    // previous entry's values, while its name is still stored.
    for (const char* column : {"place_distance", "place_type", "place_tag", "place_detail_url", "place_price",
                               "place_overall_rating", "place_image_num", "place_comment_num"})
        QVERIFY2(bare[column].toString().isEmpty(), column);
    QVERIFY(!bare["place_name"].toString().isEmpty());
}

void TestPlacePass::searchCityFromLastCitySearch()
{
    m_sim.setPlaceTotal("酒店", 2);
    start();
    child<QComboBox>("sComboBox7")->setEditText(QStringLiteral("bjs-北京市"));
    runToEnd(); // city area is ticked at start
    // search_city keeps only the name after the dash of the list item.
    QCOMPARE(rows().at(1)["search_city"].toString(), QStringLiteral("北京市"));
    // A circle search carries the region of the last city search, whatever the city box says now.
    child<QComboBox>("sComboBox7")->setEditText(QStringLiteral("上海市"));
    // Ticking the circle box clears the city box, since the area boxes exclude one another.
    tick(child<QCheckBox>("sCheckBox7"));
    child<QLineEdit>("sEdit1")->setText("31.23");
    child<QLineEdit>("sEdit2")->setText("121.47");
    runToEnd();
    const auto stored = rows();
    QCOMPARE(stored.size(), 4);
    QCOMPARE(stored.at(3)["search_type"].toString(), QStringLiteral("圆形区域"));
    QCOMPARE(stored.at(3)["search_city"].toString(), QStringLiteral("北京市"));
}

// One row types a name that is in the list and the other one that is not. Both must be sent and
// stored exactly as typed.
void TestPlacePass::cityTypedWithoutDash_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("region");
    QTest::newRow("a name of the list") << QStringLiteral("南京市") << QStringLiteral("南京市");
    QTest::newRow("a name not in the list, as typed") << QStringLiteral("南京") << QStringLiteral("南京");
}

void TestPlacePass::cityTypedWithoutDash()
{
    QFETCH(QString, typed);
    QFETCH(QString, region);
    m_sim.setPlaceTotal("酒店", 2);
    start();
    auto* city = child<QComboBox>("sComboBox7");
    city->setEditText(QStringLiteral("bjs-北京市"));
    runToEnd();
    // Typed without "-": that city is searched, never the previous one.
    city->setEditText(typed);
    // The first pass's requests are cleared, so only the second pass is counted: one count request
    // and one page.
    m_sim.clearRequests();
    runToEnd();
    const auto requests = m_sim.requests("/place");
    QCOMPARE(requests.size(), size_t(2));
    for (const mapsim::Request& r : requests)
        QCOMPARE(QString::fromStdString(r.params.find("region")->second), region);
    QCOMPARE(rows().last()["search_city"].toString(), region);
}

// A keyword or city made only of spaces is refused, each with its own message.
void TestPlacePass::emptyInputsRefused_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("message");
    QTest::newRow("no keyword") << "   " << QStringLiteral("bjs-北京市") << QStringLiteral("请输入查询的关键词");
    QTest::newRow("no city") << QStringLiteral("酒店") << " " << QStringLiteral("请输入查询的城市");
}

void TestPlacePass::emptyInputsRefused()
{
    QFETCH(QString, keyword);
    QFETCH(QString, city);
    QFETCH(QString, message);
    start();
    child<QComboBox>("sComboBox5")->setEditText(keyword);
    child<QComboBox>("sComboBox7")->setEditText(city);
    auto* button = child<QPushButton>("sSpeedButton42");
    // The refusal happens inside the click: the button never leaves Idle. The 50 ms wait gives any
    // stray request time to show up before the simulator is checked.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->text(), Idle);
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, message);
    QVERIFY(child<QWidget>("sPanel16")->isEnabled());
    QTest::qWait(50);
    QCOMPARE(m_sim.requests().size(), size_t(0));
}

void TestPlacePass::continueAfterStop()
{
    // Stopped during page 1 of 0-2: page 1 is finished, the search goes on at page 2.
    passFirstRequests(2);
    mapsim::Fault slow;
    slow.kind = mapsim::FaultKind::Delay;
    slow.delayMs = 600;
    m_sim.pushFault(slow);
    start();
    auto* button = child<QPushButton>("sSpeedButton42");
    auto* resume = child<QPushButton>("continueSearchButton");
    QCOMPARE(resume->text(), QStringLiteral("继续查询"));
    QVERIFY(!resume->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    // Three targets means the count request, page 0, and page 1, which is still delayed.
    QTRY_COMPARE(placeTargets().size(), 3);
    postClick(button);
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), Idle, 5000);
    // 40 rows means pages 0 and 1, because the page already under way is stored before the pass
    // stops.
    QCOMPARE(rows().size(), 40);
    QVERIFY(resume->isEnabled());
    // The inputs changed since: the search keeps its own keyword and city.
    child<QComboBox>("sComboBox5")->setEditText(QStringLiteral("咖啡"));
    child<QComboBox>("sComboBox7")->setEditText(QStringLiteral("bjs-北京市"));
    m_sim.clearRequests();
    QTest::mouseClick(resume, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), Idle, 5000);
    QTRY_COMPARE(MessageBox::recorded().size(), 1);
    QCOMPARE(MessageBox::takeRecorded().at(0).text, Done);
    const auto requests = m_sim.requests("/place");
    // Exactly one request: page 2 of the stopped search. It keeps that search's keyword and the
    // city box's starting city, not the values typed since.
    QCOMPARE(requests.size(), size_t(1)); // no count again, only the page that was next
    QCOMPARE(QString::fromStdString(requests.at(0).params.find("page_num")->second), QString("2"));
    QCOMPARE(QString::fromStdString(requests.at(0).params.find("query")->second), QStringLiteral("酒店"));
    QCOMPARE(QString::fromStdString(requests.at(0).params.find("region")->second), QStringLiteral("杭州市"));
    QCOMPARE(rows().size(), 45);
    // Once every page is in, continue is disabled again.
    QVERIFY(!resume->isEnabled()); // the search is complete
}

void TestPlacePass::continueAfterFailure()
{
    // Page 1 refused for the quota: the pass stops; going on asks page 1 again.
    passFirstRequests(2);
    mapsim::Fault fault;
    fault.kind = mapsim::FaultKind::ErrorStatus;
    // The simulator answers page 1 with status 302, which ends the pass at once instead of being
    // retried.
    fault.status = 302;
    fault.pathPrefix = "/place/";
    m_sim.pushFault(fault);
    start();
    runToEnd();
    // Only page 0's 20 rows are stored, and the failure gives one message.
    QCOMPARE(rows().size(), 20);
    QCOMPARE(MessageBox::takeRecorded().size(), 1);
    auto* resume = child<QPushButton>("continueSearchButton");
    QVERIFY(resume->isEnabled());
    m_sim.clearRequests();
    QTest::mouseClick(resume, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(child<QPushButton>("sSpeedButton42")->text(), Idle, 5000);
    QStringList pages;
    for (const mapsim::Request& r : m_sim.requests("/place"))
        pages << QString::fromStdString(r.params.find("page_num")->second);
    // Continuing asks for page 1 again and then page 2: a failed page is not counted as done.
    QCOMPARE(pages, (QStringList{"1", "2"}));
    QCOMPARE(rows().size(), 45);
    QCOMPARE(MessageBox::takeRecorded().size(), 1); // the finish
}

// A place is stored once per keyword. Repeating a search adds nothing, while another keyword
// stores its own places, even ones already seen.
void TestPlacePass::placeNotStoredTwice()
{
    m_sim.setPlaceTotal("酒店", 20);
    m_sim.setPlaceTotal("宾馆", 5);
    start();
    runToEnd();
    QCOMPARE(rows().size(), 20);
    // The same search again: every place is stored already.
    runToEnd();
    QCOMPARE(rows().size(), 20);
    QCOMPARE(m_form->placeTab()->gridPanel()->viewModel()->rowCount(), 20);
    // Another keyword is another search: its places are its own.
    child<QComboBox>("sComboBox5")->setEditText(QStringLiteral("宾馆"));
    runToEnd();
    QCOMPARE(rows().size(), 25);
    QSet<QString> uids;
    // Joining search_key and place_uid means 25 distinct values prove that no row repeats within
    // its keyword.
    for (const QVariantMap& row : rows())
        uids.insert(row["search_key"].toString() + row["place_uid"].toString());
    QCOMPARE(uids.size(), 25);
}

// The place search takes the keys one after the other too: a spent key gives
// way to the next at once, and the search goes on without a stop.
void TestPlacePass::spentKeyGivesWayToTheNext()
{
    mapsim::Fault spent;
    spent.kind = mapsim::FaultKind::ErrorStatus;
    // A count of -1 makes the fault answer every request that carries ak=spentkey01, not only the
    // first.
    spent.count = -1;
    spent.status = 302;
    spent.paramName = "ak";
    spent.paramValue = "spentkey01";
    m_sim.pushFault(spent);
    start();
    // The key box on the main window holds comma-separated keys; spentkey01 comes first, so the
    // pass tries it first.
    childOf<QComboBox>(m_form.get(), "sComboBox2")->setEditText(QStringLiteral("spentkey01,goodkey02"));
    runToEnd();
    QCOMPARE(rows().size(), 45);
    int spentTries = 0;
    for (const QString& target : m_sim.targets("/place/"))
        spentTries += target.contains(QStringLiteral("ak=spentkey01")) ? 1 : 0;
    // The spent key is tried once only. After that the session marks it spent, and every later
    // request goes out with the next key.
    QCOMPARE(spentTries, 1);
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.at(0).text.startsWith(Done), qPrintable(shown.at(0).text));
    QVERIFY(m_form->session()->keys().isSpent(QStringLiteral("spentkey01")));
}

void TestPlacePass::cappedSearchSaysSo()
{
    m_sim.setPlaceTotal("酒店", 900); // the service pages through 400 of them
    start();
    runToEnd();
    // All 400 that the service pages through are stored. Continue stays disabled because there is
    // nothing left to ask for.
    QCOMPARE(rows().size(), 400);
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.at(0).text.startsWith(Done) && shown.at(0).text.contains("400")
                 && shown.at(0).text.contains(QStringLiteral("缩小查询范围")),
             qPrintable(shown.at(0).text));
    QVERIFY(!child<QPushButton>("continueSearchButton")->isEnabled());
    // A search that is not cut short says only that it is done.
    m_sim.setPlaceTotal("酒店", 45);
    child<QComboBox>("sComboBox7")->setEditText(QStringLiteral("bjs-北京市"));
    runToEnd();
    const auto again = MessageBox::takeRecorded();
    QCOMPARE(again.size(), 1);
    QCOMPARE(again.at(0).text, Done);
}

void TestPlacePass::keywordEncodedAndTypedAsKeyword()
{
    // The keyword contains & and #, so it only arrives whole if it is percent-encoded. The
    // simulator's decoded query must equal it with the padding spaces trimmed.
    const QString keyword = QStringLiteral("酒店&#1");
    m_sim.setPlaceTotal(keyword.toStdString(), 3);
    start();
    child<QComboBox>("sComboBox5")->setEditText(" " + keyword + " ");
    // With sCheckBox9 ticked, each stored place_type is the keyword itself, not the type in the
    // reply.
    tick(child<QCheckBox>("sCheckBox9"));
    runToEnd();
    const auto requests = m_sim.requests("/place");
    QCOMPARE(requests.size(), size_t(2));
    for (const mapsim::Request& r : requests) {
        QCOMPARE(QString::fromStdString(r.params.find("query")->second), keyword);
        QCOMPARE(QString::fromStdString(r.params.find("region")->second), QStringLiteral("杭州市"));
        // ak and sort_rule appear once each, so the & in the keyword did not split into a key of
        // its own.
        QVERIFY(r.params.count("ak") == 1 && r.params.count("sort_rule") == 1);
    }
    const auto stored = rows();
    QCOMPARE(stored.size(), 3);
    for (const QVariantMap& row : stored) {
        QCOMPARE(row["place_type"].toString(), keyword);
        QCOMPARE(row["search_key"].toString(), keyword);
    }
}

void TestPlacePass::noAreaTicked()
{
    start();
    auto* city = child<QCheckBox>("sCheckBox6");
    // The city box starts ticked, so this click leaves no area chosen at all.
    tick(city);
    QVERIFY(!city->isChecked());
    auto* button = child<QPushButton>("sSpeedButton42");
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->text(), Idle);
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, QStringLiteral("请选择查询区域类型"));
    QVERIFY(child<QWidget>("sPanel16")->isEnabled());
    QTest::qWait(50);
    // The refusal sends nothing, even after a 50 ms wait.
    QCOMPARE(m_sim.requests().size(), size_t(0));
}

void TestPlacePass::areaAndSortBoxes()
{
    start();
    auto* circle = child<QCheckBox>("sCheckBox7");
    auto* rect = child<QCheckBox>("sCheckBox8");
    auto* city = child<QCheckBox>("sCheckBox6");
    tick(circle);
    // Circle, rectangle and city behave as one choice: ticking one clears the others.
    QVERIFY(circle->isChecked() && !rect->isChecked() && !city->isChecked());
    tick(rect);
    QVERIFY(!circle->isChecked() && rect->isChecked() && !city->isChecked());

    PlaceInputs* inputs = m_form->placeTab()->inputs();
    // Near and far are two boxes for one sort value. Near ticked gives "0" and far ticked gives
    // "1"; clearing either one ticks the other.
    auto* near = child<QCheckBox>("sCheckBox4");
    auto* far = child<QCheckBox>("sCheckBox5");
    QVERIFY(near->isChecked() && !far->isChecked());
    QCOMPARE(inputs->sortValue(), QString("0")); // before any click
    tick(near);                                  // clears it: far to near
    QVERIFY(!near->isChecked() && far->isChecked());
    QCOMPARE(inputs->sortValue(), QString("1"));
    tick(far);
    QVERIFY(near->isChecked() && !far->isChecked());
    QCOMPARE(inputs->sortValue(), QString("0"));
    // Ending with far ticked means the count request must carry sort_rule=1.
    tick(near);
    m_sim.setPlaceTotal("酒店", 1);
    runToEnd();
    QVERIFY(placeTargets().at(0).endsWith("&sort_rule=1"));
}

// The timing is the same as in continueAfterStop. After the stop, the test checks that nothing
// more goes out: no request in a further 200 ms, no message, and the inputs panel is enabled
// again.
void TestPlacePass::stopDuringAPage()
{
    passFirstRequests(2);
    mapsim::Fault slow;
    slow.kind = mapsim::FaultKind::Delay;
    slow.delayMs = 600;
    m_sim.pushFault(slow); // page 1
    start();
    auto* button = child<QPushButton>("sSpeedButton42");
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(placeTargets().size(), 3);
    QCOMPARE(rows().size(), 20);
    // The inputs panel is disabled while a pass runs.
    QVERIFY(!child<QWidget>("sPanel16")->isEnabled());
    postClick(button); // while page 1 is on its way
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), Idle, 5000);
    QCOMPARE(rows().size(), 40); // the page under way is finished
    QTest::qWait(200);
    QCOMPARE(placeTargets().size(), 3);
    QCOMPARE(rows().size(), 40);
    QCOMPARE(MessageBox::takeRecorded().size(), 0);
    QVERIFY(child<QWidget>("sPanel16")->isEnabled());
}

// Each row sets a fault on page 1 with its status and count, where -1 means every time. stored is
// 45 when retries win, and 20 when the pass stops after page 0.
void TestPlacePass::failedPage_data()
{
    QTest::addColumn<int>("kind"); // mapsim::FaultKind
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("message"); // its start; empty: the pass ends normally
    QTest::newRow("HTTP 500 once: retried") << int(mapsim::FaultKind::Http500) << 0 << 1 << 45 << Done;
    QTest::newRow("unreadable twice: retried") << int(mapsim::FaultKind::MalformedJson) << 0 << 2 << 45 << Done;
    QTest::newRow("HTTP 500 for good: stops")
        << int(mapsim::FaultKind::Http500) << 0 << -1 << 20 << QStringLiteral("类型：");
    // Status 401 is retried even after four failures in a row, and the pass completes.
    QTest::newRow("busy: retried") << int(mapsim::FaultKind::ErrorStatus) << 401 << 4 << 45 << Done;
    // Status 302 and status 2 each stop the pass after one failure, with the status in the message
    // and, for 302, a line of text after it.
    QTest::newRow("quota: stops") << int(mapsim::FaultKind::ErrorStatus) << 302 << 1 << 20
                                  << QStringLiteral("查询失败：302\n天配额超限，限制访问");
    QTest::newRow("invalid: stops") << int(mapsim::FaultKind::ErrorStatus) << 2 << 1 << 20
                                    << QStringLiteral("查询失败：2");
}

void TestPlacePass::failedPage()
{
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(int, count);
    QFETCH(int, stored);
    QFETCH(QString, message);
    passFirstRequests(2);
    mapsim::Fault fault;
    fault.kind = mapsim::FaultKind(kind);
    fault.status = status;
    fault.count = count;
    fault.pathPrefix = "/place/";
    m_sim.pushFault(fault); // page 1 fails
    start();
    runToEnd();
    QCOMPARE(rows().size(), stored);
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.at(0).text.startsWith(message), qPrintable(shown.at(0).text));
    // Each try asks for page 1 again; a page is never skipped.
    const QStringList targets = placeTargets();
    // After the count request and page 0, every target asks for page 1 again. Page 2 may only
    // appear in rows where the pass completed.
    for (int i = 2; i < targets.size(); ++i) {
        if (targets.at(i).contains("page_num=2"))
            QVERIFY(stored == 45);
        else
            QVERIFY(targets.at(i).contains("page_size=20&page_num=1"));
    }
    if (count == -1) {
        // For a fault that never ends: the count request, page 0, then three tries of page 1
        // before the stop.
        QCOMPARE(targets.size(), 2 + 3); // three tries, then the stop
        QVERIFY(shown.at(0).text.contains(QStringLiteral("\n信息：")));
    }
}

void TestPlacePass::refusedCount()
{
    // The count request itself is refused. The message is the status and the reply's message, on
    // two lines.
    mapsim::Fault refusal;
    refusal.kind = mapsim::FaultKind::ErrorStatus;
    refusal.status = 4;
    refusal.message = "APP被禁用";
    m_sim.pushFault(refusal);
    start();
    runToEnd();
    QCOMPARE(placeTargets().size(), 1);
    QCOMPARE(rows().size(), 0);
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, QStringLiteral("查询失败：4\nAPP被禁用"));
}

void TestPlacePass::failedInsertStops()
{
    // The third entry of the first page cannot be stored.
    {
        // A second, separately named connection adds the trigger to db.dat before the form opens
        // it. removeDatabase comes after the block, once the QSqlDatabase handle has gone out of
        // scope.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "refuseThird");
        other.setDatabaseName(m_dir->file("db.dat"));
        QVERIFY(other.open());
        // The trigger raises once two rows exist, so the third insert fails with 'disk full'.
        QVERIFY(QSqlQuery(other).exec("create trigger refuse_third before insert on t_place "
                                      "when (select count(*) from t_place) >= 2 "
                                      "begin select raise(fail, 'disk full'); end"));
        other.close();
    }
    QSqlDatabase::removeDatabase("refuseThird");
    start();
    runToEnd();
    QCOMPARE(placeTargets().size(), 2); // the count and the first page, no more
    QCOMPARE(rows().size(), 2);         // the rows before stay
    QCOMPARE(m_form->placeTab()->gridPanel()->viewModel()->rowCount(), 2);
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1); // one message, not one per entry
    QVERIFY(shown.at(0).text.startsWith(QStringLiteral("类型：")));
    QVERIFY(shown.at(0).text.contains("disk full"));
}

// The keyword box starts with three remembered items. Entering the box shows the keyword panel,
// and text typed there is remembered when focus leaves.
void TestPlacePass::keywordHistory()
{
    start();
    auto* box = child<QComboBox>("sComboBox5");
    QCOMPARE(box->currentText(), QStringLiteral("酒店"));
    QCOMPARE(m_form->placeTab()->inputs()->keywordHistory()->history(),
             QStringList({QStringLiteral("酒店"), QStringLiteral("百度大厦"), QStringLiteral("苏州街")}));
    auto* keywords = m_form->placeTab()->keywordPanel();
    QVERIFY(keywords->isHidden());
    m_form->activateWindow();
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    QTRY_VERIFY(box->hasFocus());
    QVERIFY(keywords->isVisible()); // entering shows the keyword tree
    box->lineEdit()->selectAll();
    // The typed spaces are trimmed before the text is remembered and written to sComboBox5.txt.
    typeText(QStringLiteral(" 咖啡 "));
    child<QLineEdit>("sEdit1")->setFocus();
    QTRY_VERIFY(!box->hasFocus());
    const QStringList expected{QStringLiteral("酒店"), QStringLiteral("百度大厦"), QStringLiteral("苏州街"),
                               QStringLiteral("咖啡")};
    QCOMPARE(m_form->placeTab()->inputs()->keywordHistory()->history(), expected);
    QCOMPARE(m_dir->readList("sComboBox5.txt"), expected);
    // Entering and leaving again with the same text must not add a second copy.
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    child<QLineEdit>("sEdit1")->setFocus();
    QTRY_VERIFY(!box->hasFocus());
    QCOMPARE(m_dir->readList("sComboBox5.txt"), expected); // once only
    QTest::mouseClick(child<QPushButton>("sSpeedButton54"), Qt::LeftButton);
    QVERIFY(keywords->isHidden());

    // Delete forgets the chosen item, in the list and in the file.
    box->setCurrentIndex(1);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    pressKey(Qt::Key_Delete);
    const QStringList left{QStringLiteral("酒店"), QStringLiteral("苏州街"), QStringLiteral("咖啡")};
    QCOMPARE(m_form->placeTab()->inputs()->keywordHistory()->history(), left);
    QCOMPARE(m_dir->readList("sComboBox5.txt"), left);
    box->setEditText(QString()); // leaving the box with the text would remember it again

    // The next run starts with the file's items.
    m_form.reset();
    start();
    QCOMPARE(m_form->placeTab()->inputs()->keywordHistory()->history(), left);
}

void TestPlacePass::enterStarts()
{
    // With 0 results, only the count request goes out.
    m_sim.setPlaceTotal(QStringLiteral("咖啡").toStdString(), 0);
    start();
    auto* box = child<QComboBox>("sComboBox5");
    m_form->activateWindow();
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QVERIFY(m_form->placeTab()->keywordPanel()->isVisible());
    box->lineEdit()->selectAll();
    typeText(QStringLiteral("咖啡"));
    // Return in the keyword box starts the pass just as the button does, and hides the keyword
    // panel at once.
    pressKey(Qt::Key_Return);
    QVERIFY(m_form->placeTab()->keywordPanel()->isHidden()); // starting hides it
    QTRY_COMPARE_WITH_TIMEOUT(child<QPushButton>("sSpeedButton42")->text(), Idle, 5000);
    QCOMPARE(placeTargets().size(), 1);
    // The typed keyword is sent percent-encoded, followed by further keys.
    QVERIFY(placeTargets().at(0).contains("query=%E5%92%96%E5%95%A1&"));
}

void TestPlacePass::keywordTree()
{
    start();
    KeywordTree* panel = m_form->placeTab()->keywordPanel();
    QTreeWidget* tree = child<QTreeWidget>("sTreeView1");
    QCOMPARE(tree->toolTip(), QStringLiteral("双击选择关键词"));
    const QStringList entries = panel->entries();
    // entries holds every node of the tree across three levels: 23 at the top, 232 below them and
    // 327 below those, 582 in all.
    QCOMPARE(entries.size(), 582);
    QCOMPARE(tree->topLevelItemCount(), 23);
    QCOMPARE(entries.mid(0, 4), QStringList({QStringLiteral("美食"), QStringLiteral("中餐馆"), QStringLiteral("鲁菜"),
                                             QStringLiteral("川菜")}));
    QCOMPARE(tree->topLevelItem(17)->text(0), QStringLiteral("行政区划"));
    QCOMPARE(tree->topLevelItem(20)->childCount(), 0); // 门址
    QCOMPARE(entries.last(), QStringLiteral("铁路"));
    int second = 0, third = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        second += tree->topLevelItem(i)->childCount();
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
            third += tree->topLevelItem(i)->child(j)->childCount();
    }
    QCOMPARE(second, 232);
    QCOMPARE(third, 327);

    panel->show();
    // A double click with nothing selected does nothing.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, QPoint(5, tree->viewport()->height() - 3));
    QCOMPARE(child<QComboBox>("sComboBox5")->currentText(), QStringLiteral("酒店"));
    QVERIFY(panel->isVisible());
    // Tabs added to the item's text must not reach the keyword box.
    tree->topLevelItem(0)->setText(0, QStringLiteral("美食\t\t"));
    const QRect rect = tree->visualItemRect(tree->topLevelItem(0));
    // The single click selects the item first. The double click then moves its trimmed text into
    // the box and hides the panel.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(child<QComboBox>("sComboBox5")->currentText(), QStringLiteral("美食"));
    QVERIFY(panel->isHidden());
}

void TestPlacePass::cityList()
{
    const QStringList items = PlaceInputs::cityItems();
    QCOMPARE(items.size(), 694);
    QCOMPARE(items.first(), QStringLiteral("aess-阿尔山市"));
    QCOMPARE(items.last(), QStringLiteral("zys-遵义市"));
    QVERIFY(items.contains(QStringLiteral("hzs-杭州市")));
    // The set would come out smaller than the list if any item repeated.
    QCOMPARE(QSet<QString>(items.begin(), items.end()).size(), items.size());
    for (const QString& item : items) {
        const QString abbreviation = item.section('-', 0, 0);
        const QString name = item.section('-', 1);
        // Each abbreviation is lower case, with one letter for each character of the name.
        QVERIFY2(abbreviation.size() == name.size() && abbreviation == abbreviation.toLower(), qPrintable(item));
    }
    start();
    auto* box = child<QComboBox>("sComboBox7");
    QCOMPARE(box->count(), 694);
    // The box loads every item, and the city it starts on is the one the other tests rely on.
    QCOMPARE(box->currentText(), QStringLiteral("hzs-杭州市"));
}

void TestPlacePass::columnWindow()
{
    start();
    ResultGridPanel* panel = m_form->placeTab()->gridPanel();
    ResultGrid* grid = panel->grid();
    auto* window = childOf<TForm3>(m_form.get(), "TForm3");
    const int mapColumn = grid->columnOfField("place_map");
    QVERIFY(!grid->isColumnHidden(mapColumn));
    QAction* item = panel->columnsAction();
    QCOMPARE(item->objectName(), QString("N89"));
    QCOMPARE(item->text(), QStringLiteral("表格列"));

    // The action opens TForm3 modally, so trigger does not return until the window closes. These
    // flags carry the results out of the timer that runs inside the modal loop.
    bool gridDisabled = false;
    bool boxWasTicked = false;
    bool hiddenAtOnce = false;
    // A zero timer fires once the modal window is up. It checks that the grid is disabled, that
    // the map box shows the visible column, and that a click hides the column at once.
    QTimer::singleShot(0, this, [&] {
        QVERIFY(window->isVisible() && window->isModal());
        gridDisabled = !grid->isEnabled();
        auto* map = childOf<QCheckBox>(window, "sCheckBox9");
        QCOMPARE(map->text(), QStringLiteral("地图"));
        boxWasTicked = map->isChecked();
        QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(4, map->height() / 2));
        hiddenAtOnce = grid->isColumnHidden(mapColumn);
        window->close();
    });
    item->trigger();
    QVERIFY(gridDisabled && boxWasTicked && hiddenAtOnce);
    QVERIFY(grid->isEnabled());
    QVERIFY(grid->isColumnHidden(mapColumn));
    QCOMPARE(window->findChildren<QCheckBox*>().size(), 31);

    bool boxClear = false;
    // Reopened, the window reflects the grid's current columns: the map box is clear and
    // sCheckBox31 is still ticked.
    QTimer::singleShot(0, this, [&] {
        boxClear = !childOf<QCheckBox>(window, "sCheckBox9")->isChecked()
                   && childOf<QCheckBox>(window, "sCheckBox31")->isChecked();
        window->close();
    });
    item->trigger();
    QVERIFY(boxClear);

    // The layout file keeps it for the next run.
    m_form->close();
    m_form.reset();
    start();
    QVERIFY(m_form->placeTab()->gridPanel()->grid()->isColumnHidden(mapColumn));
}

void TestPlacePass::centreFromReverseRow()
{
    start();
    QAction* item = nullptr;
    // N93 is taken from PopupMenu3 by name and must be its last action.
    QMenu* menu = childOf<QMenu>(m_form.get(), "PopupMenu3");
    for (QAction* action : menu->actions()) {
        if (action->objectName() == "N93")
            item = action;
    }
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("周边查询"));
    QCOMPARE(menu->actions().last(), item);
    // An empty grid leaves the fields as they were.
    child<QLineEdit>("sEdit1")->setText("1");
    item->trigger();
    QCOMPARE(m_form->tabs()->currentWidget(), m_form->placeTab());
    QCOMPARE(child<QLineEdit>("sEdit1")->text(), QString("1"));

    // A row is written straight into the store; openView loads it into the reverse grid, and
    // setting the current index selects it.
    QVERIFY(m_form->store()
                ->insert("t_ingeocoding", {{"id", 1},
                                           {"baiduLatitude", "39.959836"},
                                           {"baiduLongitude", "116.31985"},
                                           {"baiduaddress", QStringLiteral("北京市海淀区中关村大街27号")}})
                .ok());
    ResultGridPanel* reverse = m_form->reverseTab()->gridPanel();
    reverse->openView();
    reverse->grid()->setCurrentIndex(reverse->viewModel()->index(0, 0));
    m_form->tabs()->setCurrentWidget(m_form->reverseTab());
    item->trigger();
    QCOMPARE(m_form->tabs()->currentWidget(), m_form->placeTab());
    // The row's latitude goes to sEdit1, its longitude to sEdit2, and its address to sLabel31.
    QCOMPARE(child<QLineEdit>("sEdit1")->text(), QString("39.959836"));
    QCOMPARE(child<QLineEdit>("sEdit2")->text(), QString("116.31985"));
    QCOMPARE(child<QLabel>("sLabel31")->text(), QStringLiteral("北京市海淀区中关村大街27号"));
    // The forward grid's twin sits last in its menu too.
    QCOMPARE(childOf<QMenu>(m_form.get(), "PopupMenu1")->actions().last()->text(), QStringLiteral("周边查询"));
}

// The tests show real windows and send real input, so a full application is needed.
QTEST_MAIN(TestPlacePass)
#include "test_placepass.moc"
