// The reverse lookup pass end to end: real window, real store, real HTTP to the
// simulator.

#include "Simulator.h"
#include "TempAppDir.h"
#include "TestHelpers.h"
#include "core/TextListModel.h"
#include "mainwindow/TForm1.h"
#include "reverse/ReverseLookup.h"
#include "reverse/ReverseTab.h"
#include "widgets/BatchPass.h"
#include "widgets/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// The text of the one message box a pass shows when it runs to its end. Tests compare the first
// recorded box against it.
const QString Done = QStringLiteral("您好，反经纬度已经查询完毕");

// Builds the only place the simulator knows at the start of each test, because init() adds it. Its
// coordinates and address parts are exactly what the stored-row checks expect; for example,
// cityCode 131 comes back in the row as the text "131".
mapsim::Place zhongguancun()
{
    mapsim::Place p;
    p.address = "北京市海淀区中关村";
    p.lng = 116.31985;
    p.lat = 39.959836;
    p.formattedAddress = "北京市海淀区中关村大街27号";
    p.business = "中关村,人民大学,苏州街";
    p.province = "北京市";
    p.city = "北京市";
    p.district = "海淀区";
    p.street = "中关村大街";
    p.streetNumber = "27号";
    p.cityCode = 131;
    return p;
}
} // namespace

// Drives the main window's reverse lookup tab against the in-process simulator. Each test writes a
// list file, opens a fresh window on a temporary app directory and runs the pass. It then checks
// the HTTP targets, the stored rows, the lines left over and the recorded message boxes.
class TestReversePass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void parseLine_data();
    void parseLine();
    void storesRowsInBothOrders_data();
    void storesRowsInBothOrders();
    void requestEncodesParts();
    void unreadableLinesBecomeFailureRows();
    void entryHintFollowsOrder();
    void noResultRow();
    void emptyListFinishesAtOnce();
    void retriesUntilStopped();
    void refusalStopsAndKeepsLine();
    void unstorableRowKeepsLine();
    void lineDeletedDuringWaitEndsNormally();

private:
    void start(const QStringList& lines);
    void runToEnd();
    QList<QVariantMap> rows();
    // Finds a widget of the current window by object name through childOf. It works only after
    // start() has created m_form.
    template <typename T> T* child(const char* name) { return childOf<T>(m_form.get(), name); }

    // Lives for the whole test case. init() wipes its places, faults and request log so that
    // nothing carries over between tests.
    Simulator m_sim;
    // Recreated for each test, so every window opens on its own fresh store and list files.
    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<TForm1> m_form;
};

void TestReversePass::initTestCase()
{
    // Boxes are recorded instead of shown, so a pass never waits on a modal dialog. Tests read
    // them back with takeRecorded().
    MessageBox::setRecording(true);
    QVERIFY(m_sim.port() > 0);
}

void TestReversePass::init()
{
    m_sim.clearPlaces();
    m_sim.clearFaults();
    m_sim.clearRequests();
    m_sim.addPlace(zhongguancun());
    // Drains any boxes left by an earlier test, so each test's box counts start from zero.
    MessageBox::takeRecorded();
    m_dir = std::make_unique<TempAppDir>();
    // Points the program at the simulator. This must happen before start() builds the window.
    m_dir->setServiceHost(m_sim.host());
}

void TestReversePass::cleanup()
{
    // The window is destroyed first, while the directory it was opened on still exists.
    m_form.reset();
    m_dir.reset();
}

void TestReversePass::start(const QStringList& lines)
{
    // The list goes to ll.txt before the window is built, and the window's list of lines starts
    // from it.
    m_dir->writeList("ll.txt", lines);
    m_form = std::make_unique<TForm1>(m_dir->path());
    m_form->show();
    // Startup completes asynchronously. QTRY keeps spinning the event loop until startupDone()
    // reports true, and only then are widgets touched.
    QTRY_VERIFY(m_form->startupDone());
    auto* timer = child<QTimer>("Timer5");
    // Pins the pass timer as a 100 ms single-shot, which the timing in these tests relies on.
    QCOMPARE(timer->interval(), 100);
    QVERIFY(timer->isSingleShot());
    // Cuts the retry back-off base to 5 ms, so the retry tests finish quickly.
    m_form->reverseTab()->pass()->setRetryBaseMs(5);
}

void TestReversePass::runToEnd()
{
    // The same button starts and stops a pass, and its caption reads 开始查询 only while idle.
    // Clicking it and then waiting up to 15 s for that caption to come back therefore covers one
    // whole pass.
    auto* button = child<QPushButton>("sSpeedButton4");
    QCOMPARE(button->text(), QStringLiteral("开始查询"));
    button->click();
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("开始查询"), 15000);
}

QList<QVariantMap> TestReversePass::rows()
{
    return storedRows(m_form->store(), "t_ingeocoding");
}

// The lat and lng columns hold the exact substrings expected back. The whole line is trimmed, but
// the parts are not, so " 39.959836" keeps its blank. A full-width comma separates like an ASCII
// one, and anything after the second part is ignored.
void TestReversePass::parseLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("latFirst");
    QTest::addColumn<QString>("lat"); // "<none>": the line cannot be asked about
    QTest::addColumn<QString>("lng");
    QTest::newRow("longitude first") << "116.31985,39.959836" << false << "39.959836"
                                     << "116.31985";
    QTest::newRow("latitude first") << "39.959836,116.31985" << true << "39.959836"
                                    << "116.31985";
    QTest::newRow("full-width comma") << QStringLiteral(" 116.31985，39.959836 ") << false << "39.959836"
                                      << "116.31985";
    QTest::newRow("third part ignored") << "116.31985,39.959836,5" << false << "39.959836"
                                        << "116.31985";
    QTest::newRow("blank kept") << "116.31985, 39.959836" << false << " 39.959836"
                                << "116.31985";
    QTest::newRow("negative") << "-70.5,-33.4" << false << "-33.4"
                              << "-70.5";
    QTest::newRow("plus sign and exponent") << "+1.1631985e2,3.9959836E1" << false << "3.9959836E1"
                                            << "+1.1631985e2";
    // Each of these must give no parts. They cover: a single number, another separator, a missing
    // or non-numeric part, trailing junk, infinity, NaN, an exponent that overflows, and
    // full-width digits.
    for (const char* unreadable :
         {"abc", "116.3", "121.5;31.2", "116.3 39.9", "116.31985,", "abc,def", "116.31985,39.959836#", ",39.9",
          "116.3,inf", "nan,39.9", "1e999,39.9", "１１６.３,39.9"})
        QTest::newRow(unreadable) << unreadable << false << "<none>"
                                  << "<none>";
}

void TestReversePass::parseLine()
{
    QFETCH(QString, line);
    QFETCH(bool, latFirst);
    QFETCH(QString, lat);
    QFETCH(QString, lng);
    const auto parts = ReverseLookup::parseLine(line, latFirst);
    QCOMPARE(parts.value_or(CoordinateParts{"<none>", "<none>", 0, 0}).lat, lat);
    QCOMPARE(parts.value_or(CoordinateParts{"<none>", "<none>", 0, 0}).lng, lng);
    if (parts) { // the values are the texts' own
        QCOMPARE(parts->latValue, lat.toDouble());
        QCOMPARE(parts->lngValue, lng.toDouble());
    }
}

// The URL layout is location=lat,lng, then output, then ak. '#' becomes %23 and '&' becomes %26,
// while the comma between the parts stays literal.
void TestReversePass::requestEncodesParts()
{
    // Nothing in a part can end the query early and cut off the key.
    QCOMPARE(ReverseLookup::requestUrl(ServiceEndpoint(QStringLiteral("http://h")), {"39.9#x", "116.3&y"}, "k"),
             QString("http://h/geocoder/v2/?location=39.9%23x,116.3%26y&output=json&ak=k"));
}

// All three lines name the same point, so each must produce the same request and the same row
// whatever order it was written in.
void TestReversePass::storesRowsInBothOrders_data()
{
    QTest::addColumn<bool>("latFirst");
    QTest::addColumn<QString>("line");
    QTest::newRow("longitude first") << false << "116.31985,39.959836";
    QTest::newRow("latitude first") << true << "39.959836,116.31985";
    QTest::newRow("full-width comma, third part") << false << QStringLiteral("116.31985，39.959836,5");
}

void TestReversePass::storesRowsInBothOrders()
{
    QFETCH(bool, latFirst);
    QFETCH(QString, line);
    // setmap.ini supplies the image width, height and zoom (600, 400, 15) that appear in the
    // stored map and panorama URLs.
    m_dir->writeBytes("setmap.ini", "[set]\r\nwidth=600\r\nheight=400\r\nzoom=15\r\n");
    start({line});
    // sCheckBox1 selects latitude-first reading. It is set before the pass starts.
    child<QCheckBox>("sCheckBox1")->setChecked(latFirst);
    runToEnd();

    // In every data row the request carries latitude first, then longitude, whatever order the
    // line used.
    QCOMPARE(m_sim.targets("/geocoder"), QStringList{"/geocoder/v2/?location=39.959836,116.31985&output=json"
                                                     "&ak=7c2e19a04fb35d86e1a9c07b42d8f315"});
    const auto stored = rows();
    QCOMPARE(stored.size(), 1);
    const QVariantMap& row = stored.at(0);
    const QString base = m_sim.baseUrl();
    QCOMPARE(row["id"].toInt(), 1);
    QCOMPARE(row["baiduLatitude"].toString(), QString("39.959836"));
    QCOMPARE(row["baiduLongitude"].toString(), QString("116.31985"));
    // baidulnglat is rebuilt as lng,lat from the parts. The latitude-first line and the line with
    // a third part therefore both store this same text.
    QCOMPARE(row["baidulnglat"].toString(), QString("116.31985,39.959836"));
    QCOMPARE(row["baiduaddress"].toString(), QStringLiteral("北京市海淀区中关村大街27号"));
    QCOMPARE(row["baidubusiness"].toString(), QStringLiteral("中关村,人民大学,苏州街"));
    QCOMPARE(row["baiduprovince"].toString(), QStringLiteral("北京市"));
    QCOMPARE(row["baiducity"].toString(), QStringLiteral("北京市"));
    QCOMPARE(row["baidudistrict"].toString(), QStringLiteral("海淀区"));
    QCOMPARE(row["baidustreet"].toString(), QStringLiteral("中关村大街"));
    QCOMPARE(row["baidustreetnumber"].toString(), QStringLiteral("27号"));
    QCOMPARE(row["baiducitycode"].toString(), QString("131"));
    // Both URLs are the simulator's base URL plus the point as lng,lat and the size from the ini
    // file. The map URL repeats the point in center and markers.
    QCOMPARE(row["baidumap"].toString(), base
                                             + "/staticimage?center=116.31985,39.959836&markers=116.31985,39.959836"
                                               "&width=600&height=400&zoom=15");
    QCOMPARE(row["baidupanorama"].toString(), base
                                                  + "/panorama?width=600&height=400&location=116.31985,39.959836"
                                                    "&poiid=&panoid=&fov=180&ak=7c2e19a04fb35d86e1a9c07b42d8f315");
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, Done);
    // The processed line leaves the list, and the grid shows the one new row.
    QCOMPARE(m_form->reverseTab()->lines()->count(), 0);
    QCOMPARE(child<QTableView>("DBGridEh2")->model()->rowCount(), 1);
}

void TestReversePass::unreadableLinesBecomeFailureRows()
{
    const QStringList unreadable{"abc", "116.3", "121.5;31.2", " 116.3 39.9"};
    // Each line with the link to its kept sheet row (the last one without).
    m_dir->writeList("llsource.txt", {"11", "12", "13", "14", "15", "16"});
    // The list holds: two unreadable lines, an empty line, a third unreadable line, the readable
    // line with a blank after its comma, a whitespace-only line, and the last unreadable line. The
    // seven lines are matched against six links.
    start(QStringList{unreadable.at(0), unreadable.at(1), "", unreadable.at(2), "116.31985, 39.959836", "   ",
                      unreadable.at(3)});
    runToEnd();
    // Only the line of two numbers is asked about; a blank stays in its part.
    QCOMPARE(m_sim.targets("/geocoder"), QStringList{"/geocoder/v2/?location=%2039.959836,116.31985&output=json"
                                                     "&ak=7c2e19a04fb35d86e1a9c07b42d8f315"});
    const auto stored = rows();
    QCOMPARE(stored.size(), 5); // the blank lines go without a row
    QCOMPARE(stored.at(3)["baiduLatitude"].toString(), QString(" 39.959836"));
    QCOMPARE(stored.at(3)["baidulnglat"].toString(), QString("116.31985, 39.959836"));
    QCOMPARE(stored.at(3)["baidustatus"].toString(), QStringLiteral("已找到"));
    QStringList links;
    for (const QVariantMap& row : stored)
        links.append(row["source_id"].toString());
    // The links come out as 11, 12, 14, 15 and empty. The empty third and sixth lines each use up
    // a link (13 and 16) without storing a row, and the seventh line has no link left.
    QCOMPARE(links, QStringList({"11", "12", "14", "15", ""}));
    // The others show the line as it stood under 经纬度, to be seen and exported.
    for (int i : {0, 1, 2, 4}) {
        const QVariantMap& row = stored.at(i);
        // i < 3 ? i : 3 maps stored rows 0, 1, 2 and 4 onto the four unreadable lines, skipping
        // row 3, which is the readable one. Row 4 keeps " 116.3 39.9" with its leading blank,
        // exactly as the line stood.
        QCOMPARE(row["baidulnglat"].toString(), unreadable.at(i < 3 ? i : 3));
        // A failure row has an empty but non-NULL latitude, while its panorama stays NULL.
        QVERIFY(!row["baiduLatitude"].isNull() && row["baiduLatitude"].toString().isEmpty());
        QVERIFY(row["baiduaddress"].toString().isEmpty());
        QVERIFY(row["baidupanorama"].isNull());
        QCOMPARE(row["baidustatus"].toString(), QStringLiteral("失败：无法读出经纬度"));
    }
    QCOMPARE(m_form->reverseTab()->lines()->count(), 0);
    QCOMPARE(MessageBox::takeRecorded().at(0).text, Done);
}

// The entry combo's hint follows the order checkbox both ways, but only while it still shows a
// hint. Text the user typed survives a toggle.
void TestReversePass::entryHintFollowsOrder()
{
    start({});
    auto* entry = child<QComboBox>("sComboBox3");
    auto* latFirst = child<QCheckBox>("sCheckBox1");
    QCOMPARE(entry->currentText(), QStringLiteral("格式：经度值,纬度值"));
    latFirst->click();
    QCOMPARE(entry->currentText(), QStringLiteral("格式：纬度值,经度值"));
    latFirst->click();
    QCOMPARE(entry->currentText(), QStringLiteral("格式：经度值,纬度值"));
    // What the user typed is kept.
    entry->setEditText("116.3,39.9");
    latFirst->click();
    QCOMPARE(entry->currentText(), QString("116.3,39.9"));
}

void TestReversePass::noResultRow()
{
    start({"116.4,39.9", "116.31985,39.959836"});
    m_sim.clearPlaces(); // the service now knows nothing: {"status":0,"result":[]}
    runToEnd();
    const auto stored = rows();
    QCOMPARE(stored.size(), 2);
    // With no answer, the address is empty, the map URL is an empty but non-NULL string, and the
    // panorama is NULL.
    for (const QVariantMap& row : stored) {
        QCOMPARE(row["baiduaddress"].toString(), QString(""));
        QVERIFY(!row["baidumap"].isNull() && row["baidumap"].toString().isEmpty());
        QVERIFY(row["baidupanorama"].isNull());
    }
    QCOMPARE(stored.at(0)["baiduLatitude"].toString(), QString("39.9")); // the parts only
    QCOMPARE(stored.at(0)["baiduLongitude"].toString(), QString("116.4"));
    // Rows without a result still get ids in list order, so the second line's row has id 2.
    QCOMPARE(stored.at(1)["id"].toInt(), 2);
}

void TestReversePass::emptyListFinishesAtOnce()
{
    start({});
    runToEnd();
    QCOMPARE(MessageBox::takeRecorded().at(0).text, Done);
    // With no lines the pass still shows the completion box, and it sends no request at all.
    QCOMPARE(m_sim.requests().size(), size_t(0));
}

void TestReversePass::retriesUntilStopped()
{
    mapsim::Fault fault;
    fault.kind = mapsim::FaultKind::Http500;
    // A count of -1 keeps the fault in place. The test relies on every request failing with HTTP
    // 500 until clearFaults().
    fault.count = -1;
    m_sim.pushFault(fault);
    start({"116.31985,39.959836", "116.4,39.9"});
    auto* button = child<QPushButton>("sSpeedButton4");
    button->click();
    // Three or more requests with nothing stored means the first line is being retried. Meanwhile
    // the busy label sLabel8 is shown.
    QTRY_VERIFY(m_sim.requests().size() >= 3);
    QVERIFY(!child<QLabel>("sLabel8")->isHidden());
    button->click();
    // A click while running asks for a stop. The caption changes at once and goes back to the idle
    // text only after the pass has wound down.
    QCOMPARE(button->text(), QStringLiteral("正在停止...."));
    QTRY_COMPARE(button->text(), QStringLiteral("开始查询"));
    QVERIFY(child<QLabel>("sLabel8")->isHidden()); // a stop takes the busy label down
    // A stopped pass stores nothing, keeps both lines in the list and in ll.txt, and shows no box.
    QCOMPARE(rows().size(), 0);
    QCOMPARE(m_form->reverseTab()->lines()->toStringList(), QStringList({"116.31985,39.959836", "116.4,39.9"}));
    QCOMPARE(m_dir->readList("ll.txt"), QStringList({"116.31985,39.959836", "116.4,39.9"}));
    QVERIFY(MessageBox::takeRecorded().isEmpty());
    m_sim.clearFaults();

    // Started again, the same lines go through; a concurrency refusal is retried.
    mapsim::Fault busy;
    busy.kind = mapsim::FaultKind::ErrorStatus;
    // Status 402 is a busy answer, which is retried rather than reported, so both lines are stored
    // this time.
    busy.status = 402;
    m_sim.pushFault(busy);
    runToEnd();
    QCOMPARE(rows().size(), 2);
}

void TestReversePass::refusalStopsAndKeepsLine()
{
    mapsim::Fault refusal;
    refusal.kind = mapsim::FaultKind::ErrorStatus;
    // Status 4 is a refusal. The pass ends with one box quoting the status and the message, stores
    // nothing and keeps the line.
    refusal.status = 4;
    refusal.message = "天配额超限";
    m_sim.pushFault(refusal);
    start({"116.31985,39.959836"});
    runToEnd();
    QCOMPARE(rows().size(), 0);
    QCOMPARE(m_form->reverseTab()->lines()->count(), 1);
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.at(0).text.contains("4") && shown.at(0).text.contains(QStringLiteral("天配额超限")));
    QVERIFY(child<QLabel>("sLabel8")->isHidden());
}

void TestReversePass::unstorableRowKeepsLine()
{
    // The store file is set to refuse inserts into t_ingeocoding with this error text before the
    // window opens it.
    QVERIFY(refuseInserts(m_dir->file("db.dat"), "t_ingeocoding", "disk is full"));
    start({"116.31985,39.959836"});
    runToEnd();
    // A row that cannot be written leaves its line in the list. The single box starts with 类型： and
    // carries the database's error text.
    QCOMPARE(m_form->reverseTab()->lines()->toStringList(), QStringList{"116.31985,39.959836"});
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.at(0).text.startsWith(QStringLiteral("类型：")));
    QVERIFY(shown.at(0).text.contains("disk is full"));
}

void TestReversePass::lineDeletedDuringWaitEndsNormally()
{
    mapsim::Fault slow;
    slow.kind = mapsim::FaultKind::Delay;
    // The 400 ms delay keeps the request pending when the 200 ms edit below runs.
    slow.delayMs = 400;
    m_sim.pushFault(slow);
    start({"116.31985,39.959836"});
    TextListModel* lines = m_form->reverseTab()->lines();
    auto* button = child<QPushButton>("sSpeedButton4");
    button->click();
    int countAtEdit = -1;
    QTimer::singleShot(200, this, [&] {
        countAtEdit = lines->count();
        lines->clear();              // the user empties the list meanwhile
        lines->append("116.4,39.9"); // and adds another line
    });
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("开始查询"), 10000);
    // A count of 1 at the edit shows the line was still listed while its request was in flight.
    QCOMPARE(countAtEdit, 1);
    // The processed line's row is stored; the new line was not taken for it and went next.
    QCOMPARE(rows().size(), 2);
    QCOMPARE(lines->count(), 0);
    QCOMPARE(MessageBox::takeRecorded().at(0).text, Done);
}

QTEST_MAIN(TestReversePass)
#include "test_reversepass.moc"
