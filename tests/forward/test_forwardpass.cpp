// The forward lookup pass end to end: the real main window in a temporary
// program folder, the real result store, and real HTTP to the simulator.

#include "Simulator.h"
#include "TempAppDir.h"
#include "TestHelpers.h"
#include "UserInput.h"
#include "core/StoreViewModel.h"
#include "core/TextListModel.h"
#include "forward/ForwardTab.h"
#include "mainwindow/TForm1.h"
#include "widgets/BatchPass.h"
#include "widgets/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// The expected title and text of the message box shown when a pass ends normally.
const QString Caption = QStringLiteral("reviv V6.16-Zentrova版");
const QString Done = QStringLiteral("您好，经纬度已经查询完毕");

// Builds a simulator place that answers a lookup of the given address. The level is always "门址",
// which the found-row checks rely on.
mapsim::Place place(const char* address, double lng, double lat, double confidence, const char* formatted = "")
{
    mapsim::Place p;
    p.address = address;
    p.lng = lng;
    p.lat = lat;
    p.confidence = confidence;
    p.level = "门址";
    p.formattedAddress = formatted;
    return p;
}

// A fault limited to "/geocoder" paths. A count of -1, used below, makes it repeat on every
// request until the test ends. The default of 1 applies it once, so the next request is answered
// normally.
mapsim::Fault fault(mapsim::FaultKind kind, int count = 1)
{
    mapsim::Fault f;
    f.kind = kind;
    f.count = count;
    f.pathPrefix = "/geocoder";
    return f;
}
} // namespace

// Drives the real main window against the HTTP simulator. Each test writes the list files, starts
// the window and clicks the start button. It then reads back the stored rows, the list boxes, the
// requests the simulator recorded, and the message boxes that were recorded instead of shown.
class TestForwardPass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void storesResultAndFailureRows();
    void confidenceGivesPrecision_data();
    void confidenceGivesPrecision();
    void latFirstCityPrefixAndKeys();
    void emptyListFinishesAtOnce();
    void transportFailureRetriesUntilStopped();
    void refusalStopsAndKeepsAddress_data();
    void refusalStopsAndKeepsAddress();
    void concurrencyRefusalRetries();
    void idsNeverRepeat();
    void unstorableRowKeepsAddress();
    void unsavableListStopsThePass();
    void addressWithQuerySyntaxTravelsIntact();
    void stopDuringLastAddressFinishes();
    void lineInsertedDuringWaitIsKept();
    void passEndsUsableAfterException();
    void unreadableReplyKeepsAddress_data();
    void unreadableReplyKeepsAddress();
    void pointLookupFollowsRefusalRule_data();
    void pointLookupFollowsRefusalRule();
    void listFilesFollowStoredRows();
    void blankLinesGoWithoutRequest();
    void clientErrorStoresFailureRow_data();
    void clientErrorStoresFailureRow();
    void stopDuringRetryPauseEndsAtOnce();

private:
    void start(const QStringList& addresses, const QStringList& infos = {});
    void runToEnd(int timeoutMs = 15000);
    QList<QVariantMap> rows();
    // Finds a widget of the main window by object name, so a renamed widget fails here rather than
    // crashing later.
    template <typename T> T* child(const char* name) { return childOf<T>(m_form.get(), name); }
    QStringList listItems(const char* name);

    // The simulator lives for the whole test case. The folder and the window are made fresh for
    // each test.
    Simulator m_sim;
    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<TForm1> m_form;
};

// Message boxes are recorded instead of shown modally, so a pass can end without a human. A port
// above zero means the simulator is listening.
void TestForwardPass::initTestCase()
{
    MessageBox::setRecording(true);
    QVERIFY(m_sim.port() > 0);
}

// Clears every place, fault and recorded request left by the previous test, then adds the two
// places most tests look up. takeRecorded drops boxes left over from earlier tests, and the new
// folder's settings point the window at the simulator.
void TestForwardPass::init()
{
    m_sim.clearPlaces();
    m_sim.clearFaults();
    m_sim.clearRequests();
    m_sim.addPlace(place("北京市海淀区上地十街10号", 116.30815063007148, 40.05685561073758, 80,
                         "北京市海淀区上地十街10号百度大厦"));
    m_sim.addPlace(place("北京市海淀区中关村", 116.31985, 39.959836, 75, "北京市海淀区中关村大街27号"));
    MessageBox::takeRecorded();
    m_dir = std::make_unique<TempAppDir>();
    m_dir->setServiceHost(m_sim.host());
}

// The window goes before its folder, so the store it opened in that folder is closed before the
// folder is removed.
void TestForwardPass::cleanup()
{
    m_form.reset();
    m_dir.reset();
}

// The list files must be written before the window is made, because startup loads them into the
// list boxes. startupDone is polled because startup finishes asynchronously.
void TestForwardPass::start(const QStringList& addresses, const QStringList& infos)
{
    m_dir->writeList("address.txt", addresses);
    m_dir->writeList("elseinfor.txt", infos);
    m_form = std::make_unique<TForm1>(m_dir->path());
    m_form->show();
    QTRY_VERIFY(m_form->startupDone());
    auto* timer = child<QTimer>("Timer1");
    // First the shipped timing is checked: one 500 ms single shot between addresses.
    QCOMPARE(timer->interval(), 500);
    QVERIFY(timer->isSingleShot());
    timer->setInterval(5); // the pass itself, without half a second per address
    // Retry pauses start from 5 ms, so the retrying tests finish in well under the timeout.
    m_form->forwardTab()->pass()->setRetryBaseMs(5);
}

// The caption changes at once on the click. The pass has ended when it returns to the idle text.
void TestForwardPass::runToEnd(int timeoutMs)
{
    auto* button = child<QPushButton>("sSpeedButton1");
    QCOMPARE(button->text(), QStringLiteral("开始查询"));
    button->click();
    QCOMPARE(button->text(), QStringLiteral("停止查询"));
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("开始查询"), timeoutMs);
}

QList<QVariantMap> TestForwardPass::rows()
{
    return storedRows(m_form->store(), "t_geocoding");
}

// The list box is read through its view's model, so the check covers what is shown, not just the
// stored list.
QStringList TestForwardPass::listItems(const char* name)
{
    // What the list box shows, read through its view.
    QAbstractItemModel* model = child<QListView>(name)->model();
    QStringList out;
    for (int i = 0; i < model->rowCount(); ++i)
        out << model->index(i, 0).data().toString();
    return out;
}

// Three addresses with one info line: the second and third addresses get no info. The unknown
// address becomes a failure row between the two hits.
void TestForwardPass::storesResultAndFailureRows()
{
    start({QStringLiteral("北京市海淀区上地十街10号"), QStringLiteral("火星某地"),
           QStringLiteral(" 北京市海淀区中关村 ")},
          {QStringLiteral("百度")});
    runToEnd();

    const auto stored = rows();
    QCOMPARE(stored.size(), 3);
    const QVariantMap& hit = stored.at(0);
    const QString base = m_sim.baseUrl();
    // Ids start at 1 in an empty table.
    QCOMPARE(hit["id"].toInt(), 1);
    QCOMPARE(hit["baiduaddress"].toString(), QStringLiteral("北京市海淀区上地十街10号"));
    QCOMPARE(hit["baiduelseinfo"].toString(), QStringLiteral("百度"));
    QCOMPARE(hit["baiduLongitude"].toString(), QString("116.308150630071"));
    QCOMPARE(hit["baiduLatitude"].toString(), QString("40.0568556107376"));
    QCOMPARE(hit["baidulnglat"].toString(), QString("116.308150630071,40.0568556107376"));
    QCOMPARE(hit["baiduprecise"].toString(), QStringLiteral("高"));
    QCOMPARE(hit["baiduconfidence"].toString(), QString("80"));
    QCOMPARE(hit["baidulevel"].toString(), QStringLiteral("门址"));
    QCOMPARE(hit["baiduaddressdetail"].toString(), QStringLiteral("北京市海淀区上地十街10号百度大厦"));
    // The map and panorama links use the simulator's base URL, longitude first, and the default
    // size of 500 by 500. The map link also uses zoom 11.
    QCOMPARE(hit["baidumap"].toString(),
             base
                 + "/staticimage?center=116.308150630071,40.0568556107376&markers=116.308150630071,40.0568556107376"
                   "&width=500&height=500&zoom=11");
    QCOMPARE(hit["baidupanorama"].toString(),
             base
                 + "/panorama?width=500&height=500&location=116.308150630071,40.0568556107376&poiid=&panoid="
                   "&fov=180&ak=7c2e19a04fb35d86e1a9c07b42d8f315");

    // The unknown address: a failure row with the address and empty result columns.
    const QVariantMap& miss = stored.at(1);
    QCOMPARE(miss["id"].toInt(), 2);
    QCOMPARE(miss["baiduaddress"].toString(), QStringLiteral("火星某地"));
    QCOMPARE(miss["baiduelseinfo"].toString(), QString(""));
    for (const char* column : {"baiduLongitude", "baiduLatitude", "baidulnglat", "baiduprecise", "baiduconfidence",
                               "baidulevel", "baiduaddressdetail", "baidumap"}) {
        QVERIFY2(!miss[column].isNull() && miss[column].toString().isEmpty(), column);
    }
    // Unlike the other result columns, which hold empty strings, the panorama column of a failure
    // row stays NULL.
    QVERIFY(miss["baidupanorama"].isNull());
    // What each lookup came to; lines typed into the list have no kept sheet row.
    QCOMPARE(hit["baidustatus"].toString(), QStringLiteral("已找到"));
    QCOMPARE(miss["baidustatus"].toString(), QStringLiteral("未找到"));
    QCOMPARE(stored.at(2)["baidustatus"].toString(), QStringLiteral("已找到"));
    for (const QVariantMap& row : stored)
        QCOMPARE(row["source_id"].toString(), QString());

    // The progress stays on the bar after the pass: all done, the one failure row.
    QCOMPARE(child<QLabel>("sLabel3Progress")->text(), QStringLiteral("已完成 3 / 3 · 失败 1"));
    QVERIFY(child<QLabel>("sLabel3Progress")->isVisible());
    QCOMPARE(child<QProgressBar>("sLabel3Bar")->value(), 100);

    // The row keeps the line as it stood; the request carried it trimmed.
    QCOMPARE(stored.at(2)["baiduaddress"].toString(), QStringLiteral(" 北京市海淀区中关村 "));
    QCOMPARE(stored.at(2)["baiduprecise"].toString(), QStringLiteral("中"));

    const QStringList sent = m_sim.targets("/geocoder");
    // The unknown address gets no point lookup, so three address lookups make only two point
    // lookups.
    QCOMPARE(sent.size(), 5); // three address lookups, two point lookups
    QCOMPARE(sent.at(0), QString("/geocoder/v2/?address=%E5%8C%97%E4%BA%AC%E5%B8%82%E6%B5%B7%E6%B7%80%E5%8C%BA"
                                 "%E4%B8%8A%E5%9C%B0%E5%8D%81%E8%A1%9710%E5%8F%B7&output=json"
                                 "&ak=7c2e19a04fb35d86e1a9c07b42d8f315"));
    // The point lookup sends latitude first, then longitude, even though the stored "baidulnglat"
    // is longitude first.
    QCOMPARE(sent.at(1), QString("/geocoder/v2/?location=40.0568556107376,116.308150630071&output=json"
                                 "&ak=7c2e19a04fb35d86e1a9c07b42d8f315"));

    // Both lists are empty at the end, because each line leaves as its row is stored.
    QVERIFY(listItems("sListBox1").isEmpty());
    QVERIFY(listItems("sListBox4").isEmpty());
    QVERIFY(!child<QLabel>("sLabel3")->isVisible());
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, Caption);
    QCOMPARE(shown.at(0).text, Done);

    // The grid shows the view newest first.
    auto* grid = child<QTableView>("DBGridEh1");
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(grid->model()->index(0, 0).data().toInt(), 3);
    QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("地址"));
}

// The same thresholds as the unit test, now through a real reply. A confidence of 80.5 is stored
// as "80.5" and labelled "低".
void TestForwardPass::confidenceGivesPrecision_data()
{
    QTest::addColumn<double>("confidence");
    QTest::addColumn<QString>("confidenceText");
    QTest::addColumn<QString>("label");
    QTest::newRow("80") << 80.0 << "80" << QStringLiteral("高");
    QTest::newRow("79") << 79.0 << "79" << QStringLiteral("中");
    QTest::newRow("50") << 50.0 << "50" << QStringLiteral("中");
    QTest::newRow("49") << 49.0 << "49" << QStringLiteral("低");
    QTest::newRow("80.5") << 80.5 << "80.5" << QStringLiteral("低");
}

void TestForwardPass::confidenceGivesPrecision()
{
    QFETCH(double, confidence);
    QFETCH(QString, confidenceText);
    QFETCH(QString, label);
    m_sim.addPlace(place("测试地址", 120.1, 30.2, confidence));
    start({QStringLiteral("测试地址")});
    runToEnd();
    const auto stored = rows();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0)["baiduconfidence"].toString(), confidenceText);
    QCOMPARE(stored.at(0)["baiduprecise"].toString(), label);
}

// Checks four settings at once. setmap.ini, with CRLF line ends, changes the link size and zoom.
// sCheckBox2 turns the stored pair to latitude first, and sCheckBox3 puts the city box text in
// front of each address. The key box sets the ak.
void TestForwardPass::latFirstCityPrefixAndKeys()
{
    m_dir->writeBytes("setmap.ini", "[set]\r\nwidth=600\r\nheight=400\r\nzoom=15\r\n");
    start({QStringLiteral("海淀区上地十街10号"), QStringLiteral("北京市海淀区中关村")});
    child<QCheckBox>("sCheckBox2")->setChecked(true);
    child<QCheckBox>("sCheckBox3")->setChecked(true);
    // The city text is stripped of its control characters and spaces before it is put in front of
    // the address.
    child<QComboBox>("sComboBox4")->setEditText(QStringLiteral("\x01 北京市 \t\x02")); // control characters go too
    child<QComboBox>("sComboBox2")->setEditText(QStringLiteral(" mykey "));
    // The first address is sent with the city in front; then the city box is
    // emptied, so the second goes alone.
    auto* list = child<QListView>("sListBox1");
    // Emptying the city box as soon as the first line leaves shows that the prefix is read again
    // for each address, not once at the start.
    connect(list->model(), &QAbstractItemModel::rowsRemoved, this,
            [this] { child<QComboBox>("sComboBox4")->setEditText(QString()); });
    runToEnd();

    const QStringList sent = m_sim.targets("/geocoder/v2/?address");
    QCOMPARE(sent.size(), 2);
    QVERIFY2(sent.at(0).startsWith("/geocoder/v2/?address=%E5%8C%97%E4%BA%AC%E5%B8%82%E6%B5%B7"),
             qPrintable(sent.at(0)));
    // The key is trimmed in the request but kept as typed in the panorama link, as the last check
    // shows.
    QVERIFY(sent.at(0).endsWith("&output=json&ak=mykey"));
    QVERIFY(
        sent.at(1).startsWith("/geocoder/v2/?address=%E5%8C%97%E4%BA%AC%E5%B8%82%E6%B5%B7%E6%B7%80%E5%8C%BA%E4%B8%AD"));

    const auto stored = rows();
    QCOMPARE(stored.size(), 2);
    const QVariantMap& row = stored.at(0);
    QCOMPARE(row["baiduaddress"].toString(), QStringLiteral("海淀区上地十街10号"));
    // Latitude first only changes "baidulnglat"; the map centre and the panorama location stay
    // longitude first.
    QCOMPARE(row["baidulnglat"].toString(), QString("40.0568556107376,116.308150630071"));
    QVERIFY(row["baidumap"].toString().contains("center=116.308150630071,40.0568556107376&"));
    QVERIFY(row["baidumap"].toString().endsWith("&width=600&height=400&zoom=15"));
    QVERIFY(row["baidupanorama"].toString().contains("/panorama?width=600&height=400&location=116.308150630071,"));
    QVERIFY(row["baidupanorama"].toString().endsWith("&fov=180&ak= mykey "));
}

// With no addresses the pass ends without a request and still shows the done box.
void TestForwardPass::emptyListFinishesAtOnce()
{
    start({});
    runToEnd();
    QCOMPARE(rows().size(), 0);
    QCOMPARE(m_sim.requests().size(), size_t(0));
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, Done);
}

void TestForwardPass::transportFailureRetriesUntilStopped()
{
    // Every lookup fails with HTTP 500, so the pass retries until it is stopped.
    m_sim.pushFault(fault(mapsim::FaultKind::Http500, -1));
    start({QStringLiteral("北京市海淀区中关村")});
    auto* button = child<QPushButton>("sSpeedButton1");
    button->click();
    QTRY_VERIFY(m_sim.requests("/geocoder").size() >= 3);
    QCOMPARE(button->text(), QStringLiteral("停止查询"));
    auto* busy = child<QLabel>("sLabel3");
    QVERIFY(busy->isVisible());
    // The busy label says what failed and how often.
    QTRY_VERIFY(busy->text().contains(QStringLiteral("HTTP 500")));
    // The attempt count in the label must match the pass's own counter at that moment.
    QVERIFY2(busy->text().contains(QStringLiteral("第 %1 次未成功").arg(m_form->forwardTab()->pass()->attempts())),
             qPrintable(busy->text()));
    QCOMPARE(listItems("sListBox1"), QStringList{QStringLiteral("北京市海淀区中关村")});
    button->click();
    QCOMPARE(button->text(), QStringLiteral("正在停止...."));
    // While the pass is stopping, the button ignores clicks, so a second click cannot restart it.
    button->click(); // a click while stopping changes nothing
    QCOMPARE(button->text(), QStringLiteral("正在停止...."));
    QTRY_COMPARE(button->text(), QStringLiteral("开始查询"));
    // A stopped pass stores nothing and shows no box. The address stays both in the list and in
    // its file.
    QCOMPARE(rows().size(), 0);
    QVERIFY(MessageBox::takeRecorded().isEmpty());
    QCOMPARE(listItems("sListBox1"), QStringList{QStringLiteral("北京市海淀区中关村")});
    QCOMPARE(m_dir->readList("address.txt"), QStringList{QStringLiteral("北京市海淀区中关村")});
}

// Each row gives a refusal status and its text. useMsg is passed on to the simulator's fault, and
// the box must show the status and the text in both cases.
void TestForwardPass::refusalStopsAndKeepsAddress_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("useMsg");
    QTest::addColumn<QString>("message");
    QTest::newRow("quota, message") << 302 << false << QStringLiteral("天配额超限，限制访问");
    QTest::newRow("key, msg") << 5 << true << QStringLiteral("APP不存在，AK有误请检查再重试");
    QTest::newRow("no permission") << 1001 << false << QStringLiteral("没有权限");
}

// A refusal ends the pass at the first address. Nothing is stored, both lists keep all their
// lines, and the busy label is hidden.
void TestForwardPass::refusalStopsAndKeepsAddress()
{
    QFETCH(int, status);
    QFETCH(bool, useMsg);
    QFETCH(QString, message);
    mapsim::Fault refusal = fault(mapsim::FaultKind::ErrorStatus);
    refusal.status = status;
    refusal.useMsg = useMsg;
    refusal.message = message.toStdString();
    m_sim.pushFault(refusal);
    start({QStringLiteral("北京市海淀区中关村"), QStringLiteral("北京市海淀区上地十街10号")}, {"a", "b"});
    runToEnd();
    QCOMPARE(rows().size(), 0);
    QCOMPARE(listItems("sListBox1").size(), 2);
    QCOMPARE(listItems("sListBox4"), QStringList({"a", "b"}));
    QVERIFY(!child<QLabel>("sLabel3")->isVisible());
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, Caption);
    QVERIFY2(shown.at(0).text.contains(QString::number(status)) && shown.at(0).text.contains(message),
             qPrintable(shown.at(0).text));
}

// Two 401 replies, then a normal one: three address lookups for one address. The progress text
// adds the two retries.
void TestForwardPass::concurrencyRefusalRetries()
{
    mapsim::Fault busy = fault(mapsim::FaultKind::ErrorStatus, 2);
    busy.status = 401;
    m_sim.pushFault(busy);
    start({QStringLiteral("北京市海淀区中关村")});
    runToEnd();
    QCOMPARE(rows().size(), 1);
    QCOMPARE(rows().at(0)["baiduLongitude"].toString(), QString("116.31985"));
    QCOMPARE(m_sim.targets("/geocoder/v2/?address").size(), 3);
    QCOMPARE(MessageBox::takeRecorded().at(0).text, Done);
    QCOMPARE(child<QLabel>("sLabel3Progress")->text(), QStringLiteral("已完成 1 / 1 · 失败 0 · 重试 2"));
}

// Rows 1 to 4 exist and row 2 is deleted, leaving three rows. New ids take the maximum plus one, 5
// and 6. Neither the gap at 2 nor a count-based 4 is reused.
void TestForwardPass::idsNeverRepeat()
{
    start({QStringLiteral("火星某地"), QStringLiteral("北京市海淀区中关村")});
    ResultStore* store = m_form->store();
    for (int id = 1; id <= 4; ++id)
        QVERIFY(store->insert("t_geocoding", {{"id", id}, {"baiduaddress", QString("old %1").arg(id)}}));
    QVERIFY(QSqlQuery(store->database()).exec("delete from t_geocoding where id = 2"));
    runToEnd();
    const auto stored = rows();
    QCOMPARE(stored.size(), 5);
    // Rows come back in id order, so index 3, after ids 1, 3 and 4, is the first new row.
    QCOMPARE(stored.at(3)["baiduaddress"].toString(), QStringLiteral("火星某地"));
    QCOMPARE(stored.at(3)["id"].toInt(), 5); // a failure row takes max + 1 too
    QCOMPARE(stored.at(4)["id"].toInt(), 6);
}

// The database refuses inserts into the table. Neither address leaves the list, and the info line
// stays too. The one box shown starts with "类型：" and carries the database's own error text.
void TestForwardPass::unstorableRowKeepsAddress()
{
    QVERIFY(refuseInserts(m_dir->file("db.dat"), "t_geocoding", "disk is full"));
    start({QStringLiteral("北京市海淀区中关村"), QStringLiteral("火星某地")}, {"a"});
    runToEnd();
    QCOMPARE(listItems("sListBox1"), QStringList({QStringLiteral("北京市海淀区中关村"), QStringLiteral("火星某地")}));
    QCOMPARE(listItems("sListBox4"), QStringList{"a"});
    QVERIFY(!child<QLabel>("sLabel3")->isVisible());
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.at(0).text.startsWith(QStringLiteral("类型：")), qPrintable(shown.at(0).text));
    QVERIFY(shown.at(0).text.contains(QStringLiteral("\n信息：")));
    QVERIFY(shown.at(0).text.contains("disk is full"));
}

void TestForwardPass::unsavableListStopsThePass()
{
    // The waiting list cannot be written (its file became a folder): no request
    // goes out, nothing is stored, and the pass says which file and why.
    start({QStringLiteral("北京市海淀区中关村")});
    // A folder in place of the file makes every later write of the list fail.
    QVERIFY(QFile::remove(m_dir->file("address.txt")));
    QVERIFY(QDir().mkdir(m_dir->file("address.txt")));
    runToEnd();
    QCOMPARE(rows().size(), 0);
    QCOMPARE(m_sim.requests("/geocoder").size(), size_t(0));
    QCOMPARE(listItems("sListBox1"), QStringList{QStringLiteral("北京市海淀区中关村")});
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    // The box names the error kind and the file.
    QVERIFY2(shown.at(0).text.startsWith(QStringLiteral("类型：EFCreateError\n信息：")), qPrintable(shown.at(0).text));
    QVERIFY(shown.at(0).text.contains("address.txt"));
    QVERIFY(QDir().rmdir(m_dir->file("address.txt")));
}

// '&', '=' and '?' are sent as %26, %3D and %3F. The whole string stays one address, and the
// simulator finds the place.
void TestForwardPass::addressWithQuerySyntaxTravelsIntact()
{
    m_sim.addPlace(place("A&B路=1?", 121.5, 31.2, 90));
    start({QStringLiteral("A&B路=1?")});
    runToEnd();
    QCOMPARE(rows().size(), 1);
    QCOMPARE(rows().at(0)["baiduLongitude"].toString(), QString("121.5"));
    QVERIFY(m_sim.targets("/geocoder").at(0).startsWith("/geocoder/v2/?address=A%26B%E8%B7%AF%3D1%3F&output=json"));
}

// Stopping while the last address's request is outstanding does not drop it. The reply is still
// stored, and the pass ends with the done box.
void TestForwardPass::stopDuringLastAddressFinishes()
{
    mapsim::Fault slow = fault(mapsim::FaultKind::Delay);
    slow.delayMs = 400;
    m_sim.pushFault(slow);
    start({QStringLiteral("北京市海淀区中关村")});
    auto* button = child<QPushButton>("sSpeedButton1");
    button->click();
    // The request waits 400 ms in the simulator; the click comes meanwhile.
    QString captionAfterClick;
    size_t requestsAtClick = 0;
    // At 200 ms exactly one request has gone out and its reply is still 200 ms away, so the click
    // lands during the wait.
    QTimer::singleShot(200, this, [&] {
        requestsAtClick = m_sim.requests("/geocoder").size();
        button->click();
        captionAfterClick = button->text();
    });
    QTRY_COMPARE(button->text(), QStringLiteral("开始查询"));
    QCOMPARE(requestsAtClick, size_t(1));
    QCOMPARE(captionAfterClick, QStringLiteral("正在停止...."));
    QCOMPARE(rows().size(), 1);
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, Done);
}

// A line inserted above the one being looked up must survive. The pass removes the line it sent,
// which now sits at index 1, not whatever line is at index 0.
void TestForwardPass::lineInsertedDuringWaitIsKept()
{
    mapsim::Fault slow = fault(mapsim::FaultKind::Delay);
    slow.delayMs = 400;
    m_sim.pushFault(slow);
    start({QStringLiteral("北京市海淀区中关村"), QStringLiteral("北京市海淀区上地十街10号")});
    auto* button = child<QPushButton>("sSpeedButton1");
    TextListModel* list = m_form->forwardTab()->addresses();
    button->click();
    size_t requestsAtEdit = 0;
    QTimer::singleShot(200, this, [&] {
        requestsAtEdit = m_sim.requests("/geocoder").size();
        list->insert(0, QStringLiteral("新加的地址")); // the user adds a line on top meanwhile
        button->click();
    });
    QTRY_COMPARE(button->text(), QStringLiteral("开始查询"));
    QCOMPARE(requestsAtEdit, size_t(1));
    QCOMPARE(rows().size(), 1);
    QCOMPARE(rows().at(0)["baiduaddress"].toString(), QStringLiteral("北京市海淀区中关村"));
    // The processed line left; the new one is still there.
    QCOMPARE(listItems("sListBox1"),
             QStringList({QStringLiteral("新加的地址"), QStringLiteral("北京市海淀区上地十街10号")}));
}

// Drives BatchPass alone, with its own button, label and timer, to check that an exception ends
// the pass and leaves it able to start again.
void TestForwardPass::passEndsUsableAfterException()
{
    QWidget window;
    window.setWindowTitle(Caption);
    auto* button = new QPushButton(BatchPass::idleCaption(), &window);
    auto* label = new QLabel(&window);
    auto* timer = new QTimer(&window);
    timer->setInterval(1);
    BatchPass pass(button, label, timer, Done, &window);
    int calls = 0;
    // The first step answers through a guarded 1 ms timer and moves on, so the second step throws
    // synchronously. guard hands exceptions from handlers that run after the step returned to the
    // pass as well.
    pass.setStep([&](PassRun* run) {
        if (++calls == 2)
            throw std::runtime_error("boom");
        // The third step throws in its reply handler, after the step has returned.
        QTimer::singleShot(1, run, run->guard([&, run] {
            if (calls == 3)
                throw std::runtime_error("late boom");
            run->finish(PassStep::next());
        }));
    });
    window.show();
    pass.startStopClick();
    QTRY_COMPARE(button->text(), BatchPass::idleCaption());
    QCOMPARE(calls, 2);
    // After the exception the busy label is hidden, the timer is stopped, and the one box carries
    // the message.
    QVERIFY(!label->isVisible());
    QVERIFY(!timer->isActive());
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.at(0).text.contains("boom"));
    // And it starts again; the late exception stops it the same way.
    pass.startStopClick();
    QCOMPARE(button->text(), BatchPass::runningCaption());
    QTRY_COMPARE(button->text(), BatchPass::idleCaption());
    QCOMPARE(calls, 3);
    // After the late exception, no reply is awaited any more.
    QVERIFY(!pass.isWaiting());
    QVERIFY(MessageBox::takeRecorded().value(0).text.contains("late boom"));
}

void TestForwardPass::unreadableReplyKeepsAddress_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("addressLookups");
    // A cut-off body is no answer: the address stays and is asked again.
    QTest::newRow("cut-off body") << int(mapsim::FaultKind::MalformedJson) << 2;
    // One stray byte in another field does not void a good answer.
    QTest::newRow("stray byte") << int(mapsim::FaultKind::InvalidUtf8) << 1;
}

// Each fault applies once. The cut-off body costs one extra lookup, and the second lookup is
// answered normally.
void TestForwardPass::unreadableReplyKeepsAddress()
{
    QFETCH(int, kind);
    QFETCH(int, addressLookups);
    m_sim.pushFault(fault(mapsim::FaultKind(kind)));
    start({QStringLiteral("北京市海淀区中关村")}, {"a"});
    runToEnd();
    const auto stored = rows();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0)["baiduLongitude"].toString(), QString("116.31985"));
    QCOMPARE(stored.at(0)["baiduLatitude"].toString(), QString("39.959836"));
    QCOMPARE(stored.at(0)["baiduelseinfo"].toString(), QString("a"));
    QCOMPARE(m_sim.targets("/geocoder/v2/?address").size(), addressLookups);
    QCOMPARE(MessageBox::takeRecorded().value(0).text, Done);
}

void TestForwardPass::pointLookupFollowsRefusalRule_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("stops");
    QTest::newRow("quota refused") << 302 << true;
    QTest::newRow("too many requests") << 401 << false;
}

// Faults are used in the order they were pushed. The delay of 0 takes the address lookup, and the
// refusal falls on the point lookup that follows.
void TestForwardPass::pointLookupFollowsRefusalRule()
{
    QFETCH(int, status);
    QFETCH(bool, stops);
    // The address lookup goes through (a fault without delay answers normally);
    // the point lookup after it is refused.
    mapsim::Fault pass = fault(mapsim::FaultKind::Delay);
    pass.delayMs = 0;
    m_sim.pushFault(pass);
    mapsim::Fault refusal = fault(mapsim::FaultKind::ErrorStatus);
    refusal.status = status;
    refusal.message = "refused";
    m_sim.pushFault(refusal);
    start({QStringLiteral("北京市海淀区中关村")}, {"a"});
    runToEnd();
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    // A 302 on the point lookup stores nothing, even though the address was already found. The
    // line and its info stay for the next pass.
    if (stops) {
        QCOMPARE(rows().size(), 0);
        QCOMPARE(listItems("sListBox1"), QStringList{QStringLiteral("北京市海淀区中关村")});
        QCOMPARE(listItems("sListBox4"), QStringList{"a"});
        QVERIFY2(shown.at(0).text.contains("302") && shown.at(0).text.contains("refused"),
                 qPrintable(shown.at(0).text));
    } else {
        // Tried again: the row gets the formatted address, never "无".
        QCOMPARE(rows().size(), 1);
        QCOMPARE(rows().at(0)["baiduaddressdetail"].toString(), QStringLiteral("北京市海淀区中关村大街27号"));
        // The 401 is retried, so two point lookups reach the simulator.
        QCOMPARE(m_sim.targets("/geocoder/v2/?location").size(), 2);
        QCOMPARE(shown.at(0).text, Done);
    }
}

void TestForwardPass::listFilesFollowStoredRows()
{
    // The list files lose each line as soon as its row is stored, so a crash
    // right after the pass repeats nothing.
    start({QStringLiteral("北京市海淀区中关村"), QStringLiteral("火星某地")}, {"a", "b"});
    runToEnd();
    QCOMPARE(rows().size(), 2);
    QCOMPARE(m_dir->readList("address.txt"), QStringList{});
    QCOMPARE(m_dir->readList("elseinfor.txt"), QStringList{});
}

// Three of the four lines are blank or whitespace. They are dropped without a request or a row.
void TestForwardPass::blankLinesGoWithoutRequest()
{
    start({"", "   ", QStringLiteral("北京市海淀区中关村"), "\t"}, {"x", "y", "z"});
    child<QCheckBox>("sCheckBox3")->setChecked(true); // a city prefix would make a blank line look like a query
    child<QComboBox>("sComboBox4")->setEditText(QStringLiteral("北京市"));
    runToEnd();
    QCOMPARE(m_sim.targets("/geocoder/v2/?address").size(), 1);
    const auto stored = rows();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0)["baiduaddress"].toString(), QStringLiteral("北京市海淀区中关村"));
    // Each blank still takes its paired info line with it. The address at index 2 therefore keeps
    // "z", not "x".
    QCOMPARE(stored.at(0)["baiduelseinfo"].toString(), QString("z")); // each blank took its other info with it
    QVERIFY(listItems("sListBox1").isEmpty());
}

void TestForwardPass::clientErrorStoresFailureRow_data()
{
    QTest::addColumn<int>("httpStatus"); // 0: no fault, the simulator's own answer to a very long address
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("recorded"); // address lookups that reached the simulator's handler
    QTest::newRow("400") << 400 << QStringLiteral("北京市海淀区上地十街10号") << 2;
    QTest::newRow("404") << 404 << QStringLiteral("北京市海淀区上地十街10号") << 2;
    QTest::newRow("413") << 413 << QStringLiteral("北京市海淀区上地十街10号") << 2;
    // The HTTP server answers 414 before the handler sees (and records) it.
    QTest::newRow("414, 10,000 characters") << 0 << QString(10000, u'路') << 1;
}

// A 4xx reply, or a 414 for a very long address, becomes a failure row. The pass goes on to the
// next address without retrying.
void TestForwardPass::clientErrorStoresFailureRow()
{
    QFETCH(int, httpStatus);
    QFETCH(QString, address);
    QFETCH(int, recorded);
    if (httpStatus) {
        mapsim::Fault rejected = fault(mapsim::FaultKind::HttpStatus);
        rejected.httpStatus = httpStatus;
        m_sim.pushFault(rejected);
    }
    // No retry mends such a request: the address becomes a failure row and the pass goes on.
    start({address, QStringLiteral("北京市海淀区中关村")}, {"a", "b"});
    runToEnd();
    QCOMPARE(m_sim.targets("/geocoder/v2/?address").size(), recorded);
    const auto stored = rows();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.at(0)["baiduaddress"].toString(), address);
    QCOMPARE(stored.at(0)["baiduelseinfo"].toString(), QString("a"));
    QVERIFY(stored.at(0)["baiduLongitude"].toString().isEmpty());
    // The row says the request was refused, and why.
    const QString status = stored.at(0)["baidustatus"].toString();
    QVERIFY2(status.startsWith(QStringLiteral("失败：地图服务不接受这一请求")), qPrintable(status));
    if (httpStatus)
        QVERIFY2(status.contains(QString::number(httpStatus)), qPrintable(status));
    QCOMPARE(stored.at(1)["baiduLongitude"].toString(), QString("116.31985"));
    QCOMPARE(stored.at(1)["baidustatus"].toString(), QStringLiteral("已找到"));
    QCOMPARE(MessageBox::takeRecorded().value(0).text, Done);
}

// Every lookup fails. With a base of 60000 ms, the first pause is capped at 30000 ms.
void TestForwardPass::stopDuringRetryPauseEndsAtOnce()
{
    m_sim.pushFault(fault(mapsim::FaultKind::Http500, -1));
    start({QStringLiteral("北京市海淀区中关村")});
    BatchPass* pass = m_form->forwardTab()->pass();
    pass->setRetryBaseMs(60000);
    auto* button = child<QPushButton>("sSpeedButton1");
    button->click();
    // After the first failure the pass waits the longest pause, 30 s ...
    QTRY_COMPARE(pass->retryPauseMs(), 30000);
    QCOMPARE(m_sim.requests("/geocoder").size(), size_t(1));
    // ... which a stop click does not wait out.
    postClick(button);
    QTRY_COMPARE(button->text(), QStringLiteral("开始查询"));
    QVERIFY(!child<QLabel>("sLabel3")->isVisible());
    QCOMPARE(m_sim.requests("/geocoder").size(), size_t(1));
    QCOMPARE(listItems("sListBox1"), QStringList{QStringLiteral("北京市海淀区中关村")});
    QVERIFY(MessageBox::takeRecorded().isEmpty());
}

// The tests use real widgets, so they need a full application object, not the GUI-less one.
QTEST_MAIN(TestForwardPass)
#include "test_forwardpass.moc"
