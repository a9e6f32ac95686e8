// Generated map pages run in a real browser (headless Chromium) with the map
// script loader pointed at the simulator, whose stand-in script records what
// the page does: no script error, the map centred on the row's point at the
// zoom of the settings, its controls, two markers with the icon from the
// sprite and the row's titles as label text, the info window content, the
// page's own click wiring, and titles full of quotes, backslashes, line
// breaks and markup shown as the text they are. The overview page of many
// rows draws them as one point collection per precision colour, fits the view
// to all of them, opens the address of a clicked point, and still opens with
// ten thousand rows.

#include "Simulator.h"
#include "TempAppDir.h"
#include "core/DataDir.h"
#include "core/Gbk.h"
#include "maps/MapFolder.h"
#include "maps/MapOverview.h"
#include "maps/MapPage.h"
#include "service/ServiceConfig.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {
QString chromium()
{
    for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

QJsonArray ops(const QJsonArray& calls, const QString& op)
{
    QJsonArray out;
    for (const QJsonValue& c : calls)
        if (c.toObject().value("op").toString() == op)
            out.append(c);
    return out;
}

QString hostileAddress()
{
    return QStringLiteral("他说\"你好\"\\C:\\dir's\n第二行</script><img src=x onerror=\"alert(1)\">&amp;");
}

QJsonArray pair(double a, double b)
{
    return QJsonArray{a, b};
}
} // namespace

Q_DECLARE_METATYPE(MapPageTab)

class TestMapPageBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pageRunsInTheBrowser_data();
    void pageRunsInTheBrowser();
    void overviewRunsInTheBrowser_data();
    void overviewRunsInTheBrowser();

private:
    // Opens the page in headless Chromium and gives what the stand-in script recorded.
    QJsonObject runInBrowser(const QString& page);

    QString m_browser;
    Simulator m_sim;
    QTemporaryDir m_profile;
};

void TestMapPageBrowser::initTestCase()
{
    m_browser = chromium();
    QVERIFY2(!m_browser.isEmpty(), "Chromium is not installed (scripts/install-deps.sh installs it)");
    QVERIFY(m_sim.port() > 0);
    QVERIFY(m_profile.isValid());
}

QJsonObject TestMapPageBrowser::runInBrowser(const QString& page)
{
    QProcess browser;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", m_profile.path());
    browser.setProcessEnvironment(env);
    // The virtual time budget lets the page load its script and run to the
    // end of its load event before the DOM is dumped.
    browser.start(m_browser, {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--no-proxy-server",
                              "--disable-dev-shm-usage", "--user-data-dir=" + m_profile.path() + "/profile",
                              "--virtual-time-budget=10000", "--dump-dom", QUrl::fromLocalFile(page).toString()});
    if (!browser.waitForFinished(60000)) {
        browser.kill();
        browser.waitForFinished(5000);
        qWarning("the browser did not finish");
        return {};
    }
    const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
    const QString open = QStringLiteral("<pre id=\"__sim_calls\">");
    const qsizetype from = dom.indexOf(open);
    const qsizetype to = dom.indexOf(QStringLiteral("</pre>"), from);
    if (from < 0 || to < 0) {
        qWarning("no record in the page: %s", qPrintable(dom.left(2000) + browser.readAllStandardError()));
        return {};
    }
    QString json = dom.mid(from + open.size(), to - from - open.size());
    json.replace("&lt;", "<").replace("&gt;", ">").replace("&nbsp;", QChar(0xa0)).replace("&amp;", "&");
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

void TestMapPageBrowser::pageRunsInTheBrowser_data()
{
    QTest::addColumn<MapPageTab>("tab");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("titles"); // label texts of the two markers
    QTest::addColumn<QString>("infoText");   // the first info window as text
    QTest::addColumn<QJsonArray>("links");   // its links: address, target
    QTest::addColumn<QJsonArray>("point");
    QTest::addColumn<int>("elements"); // in the info window: no markup but the page's own

    QTest::newRow("forward with reference address")
        << MapPageTab::Forward
        << QStringList{"116.30815", "40.056878", "北京市海淀区上地十街10号", "海淀区上地十街10号百度大厦", "百度"}
        << QStringList{"北京市海淀区上地十街10号", "北京市海淀区上地十街10号"}
        << "北京市海淀区上地十街10号海淀区上地十街10号百度大厦" << QJsonArray() << pair(116.30815, 40.056878) << 2;
    const QString detail = "http://api.map.baidu.com/place/detail?uid=435d7aea036e54355abbbcc8&output=html";
    QTest::newRow("place with summary")
        << MapPageTab::Places
        << QStringList{"116.404,39.915", "东城区东长安街", "天安门", "(010)65118|", "25", "4.8", detail}
        << QStringList{"天安门", "天安门"} << "天安门电话：(010)65118|价格：￥25评分：4.8地址：东城区东长安街马上预订"
        << QJsonArray{QJsonArray{detail, "_blank"}} << pair(116.404, 39.915) << 8;
    const QString hostile = "他说\"你好\"\\C:\\dir's\n第二行</script><img src=x onerror=\"alert(1)\">&amp;";
    QTest::newRow("title that would break the page")
        << MapPageTab::Forward << QStringList{"121.5", "31.2", hostile, hostile, ""} << QStringList{hostile, hostile}
        << hostile + hostile << QJsonArray() << pair(121.5, 31.2) << 2;
}

void TestMapPageBrowser::pageRunsInTheBrowser()
{
    QFETCH(MapPageTab, tab);
    QFETCH(QStringList, values);
    QFETCH(QStringList, titles);
    QFETCH(QString, infoText);
    QFETCH(QJsonArray, links);
    QFETCH(QJsonArray, point);
    QFETCH(int, elements);

    TempAppDir dir;
    const DataDir dataDir(dir.path());
    dir.writeBytes("setmap.ini", "[set]\r\nzoom=15\r\ncontent=1\r\n");
    const QString sprite = m_sim.baseUrl() + "/lbsapi/createmap/images/us_mk_icon.png";
    dir.writeBytes("service.ini", ("[set]\r\njsapi=" + m_sim.baseUrl() + "/api\r\nsprite=" + sprite + "\r\n").toUtf8());
    const MapPageLook look = MapPageLook::load(dataDir);
    const MapPageBuilder builder(tab, look, MapPageSources::from(ServiceConfig::load(dataDir)));
    const auto page = builder.build(values, 0, QDateTime::currentDateTime());
    QVERIFY(page);
    const QString folder = MapFolder::settle(look.mapPaths, dataDir);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(MapPageBuilder::write(*page, folder).ok());

    const QJsonObject record = runInBrowser(folder + page->baseName + ".html");
    QVERIFY(record.contains("calls"));
    QCOMPARE(record.value("errors").toArray(), QJsonArray());
    const QJsonArray calls = record.value("calls").toArray();
    QVERIFY2(!ops(calls, "loaded").isEmpty(), "the page did not run to its end");
    QVERIFY(m_sim.targets("/api").contains("/api?key=&v=1.1&services=true"));

    // The map in its container, centred on the row's point at the zoom of the settings.
    QCOMPARE(ops(calls, "Map"),
             QJsonArray({QJsonObject{{"op", "Map"}, {"container", "dituContent"}, {"found", true}}}));
    QCOMPARE(ops(calls, "centerAndZoom"),
             QJsonArray({QJsonObject{{"op", "centerAndZoom"}, {"point", point}, {"zoom", 15}}}));
    for (const char* event : {"enableDragging", "enableScrollWheelZoom", "enableDoubleClickZoom", "enableKeyboard"})
        QCOMPARE(ops(calls, event).size(), 1);
    const QJsonArray controls = ops(calls, "addControl");
    QCOMPARE(controls.size(), 3);
    QCOMPARE(controls.at(0)["control"].toString(), QStringLiteral("NavigationControl"));
    QCOMPARE(controls.at(0)["options"]["type"].toString(), QStringLiteral("BMAP_NAVIGATION_CONTROL_LARGE"));
    QCOMPARE(controls.at(1)["options"].toObject(),
             (QJsonObject{{"anchor", "BMAP_ANCHOR_BOTTOM_RIGHT"}, {"isOpen", 1}}));
    QCOMPARE(controls.at(2)["control"].toString(), QStringLiteral("ScaleControl"));

    // Two markers on the point, each with the sprite icon and a label with its title.
    const QJsonArray overlays = ops(calls, "addOverlay");
    QCOMPARE(overlays.size(), 2);
    const QJsonArray icons = ops(calls, "Icon");
    QCOMPARE(icons.size(), 2);
    QCOMPARE(icons.at(0).toObject(), (QJsonObject{{"op", "Icon"},
                                                  {"url", sprite},
                                                  {"size", pair(23, 25)},
                                                  {"imageOffset", pair(-46, -21)},
                                                  {"infoWindowOffset", pair(17, 1)},
                                                  {"offset", pair(9, 25)}}));
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(overlays.at(i)["point"].toArray(), point);
        QCOMPARE(overlays.at(i)["label"]["text"].toString(), titles.at(i));
        QCOMPARE(ops(calls, "Label").at(i)["offset"].toArray(), pair(13, -20));
        QVERIFY(ops(calls, "Marker").at(i)["icon"].toBool());
    }
    QCOMPARE(ops(calls, "setStyle").at(0)["style"].toObject(),
             (QJsonObject{{"borderColor", "#808080"}, {"color", "#333"}, {"cursor", "pointer"}}));

    // The info window: the title in bold (also as its tooltip) over the content.
    const QJsonObject info = ops(calls, "InfoWindow").at(0).toObject();
    QCOMPARE(info["text"].toString(), infoText);
    QCOMPARE(info["title"].toString(), titles.at(0));
    QCOMPARE(info["links"].toArray(), links);
    QCOMPARE(info["elements"].toInt(), elements);

    // A click on the first marker opens its info window, which hides the label.
    const QJsonArray opened = ops(calls, "openInfoWindow");
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0)["text"].toString(), infoText);
    QCOMPARE(ops(calls, "hideLabel").size(), 1);
}

void TestMapPageBrowser::overviewRunsInTheBrowser_data()
{
    QTest::addColumn<int>("rows");            // 0: the three rows below, else that many numbered rows
    QTest::addColumn<int>("points");          // drawn
    QTest::addColumn<QStringList>("colours"); // of the collections, in order
    QTest::addColumn<QList<int>>("counts");   // points in each
    QTest::addColumn<QString>("infoText");    // the info window of the first point clicked

    QTest::newRow("three precisions") << 0 << 3 << QStringList{"#2e9e44", "#f08c00", "#d9302c"} << QList<int>{1, 1, 1}
                                      << hostileAddress() + QStringLiteral("（高）");
    QTest::newRow("ten thousand rows") << 10000 << 10000 << QStringList{"#2e9e44", "#f08c00", "#d9302c"}
                                       << QList<int>{3334, 3333, 3333} << QStringLiteral("第0号（高）");
}

void TestMapPageBrowser::overviewRunsInTheBrowser()
{
    QFETCH(int, rows);
    QFETCH(int, points);
    QFETCH(QStringList, colours);
    QFETCH(QList<int>, counts);
    QFETCH(QString, infoText);

    MapOverview overview(m_sim.baseUrl() + "/api", "k1");
    const QStringList precisions = {"高", "中", "低"};
    if (rows == 0) {
        overview.add({"116.30815", "40.056878", hostileAddress(), "高"});
        overview.add({"121.5", "31.2", "上海", "中"});
        overview.add({"", "", "没有坐标", ""});
        overview.add({"113.25", "23.125", "广州", "低"});
    } else {
        for (int i = 0; i < rows; ++i)
            overview.add({QString::number(100 + (i % 300) * 0.1), QString::number(20 + (i / 300) * 0.5),
                          QStringLiteral("第%1号").arg(i), precisions.at(i % 3)});
    }
    QCOMPARE(overview.points(), qsizetype(points));
    const QByteArray bytes = overview.page();
    // The points are data in two arrays, not code per point.
    QVERIFY2(bytes.size() < 2000 + 60 * points + 4096, QByteArray::number(bytes.size()));
    QCOMPARE(bytes.count("new BMap.Point("), 2);
    if (rows == 0)
        QVERIFY(QString::fromUtf8(bytes).contains("；1 行没有坐标，未画出"));

    QTemporaryDir dir;
    const QString path = dir.path() + "/" + MapOverview::baseName(QDateTime::currentDateTime()) + ".html";
    QVERIFY(MapOverview::write(bytes, path).ok());
    QVERIFY(!MapOverview::write(bytes, path).ok()); // an existing page is never replaced

    const QJsonObject record = runInBrowser(path);
    QVERIFY(record.contains("calls"));
    QCOMPARE(record.value("errors").toArray(), QJsonArray());
    const QJsonArray calls = record.value("calls").toArray();
    QVERIFY2(!ops(calls, "loaded").isEmpty(), "the page did not run to its end");
    QVERIFY(m_sim.targets("/api").contains("/api?v=2.0&ak=k1"));
    QCOMPARE(ops(calls, "Map").at(0)["found"].toBool(), true);
    QVERIFY(ops(calls, "Marker").isEmpty());

    // One collection per colour, each a list of real points, added to the map.
    const QJsonArray layers = ops(calls, "PointCollection");
    QCOMPARE(layers.size(), colours.size());
    for (int i = 0; i < layers.size(); ++i) {
        QCOMPARE(layers.at(i)["options"]["color"].toString(), colours.at(i));
        QCOMPARE(layers.at(i)["options"]["shape"].toString(), QStringLiteral("BMAP_POINT_SHAPE_CIRCLE"));
        QVERIFY(layers.at(i)["options"].toObject().contains("size"));
        QCOMPARE(layers.at(i)["count"].toInt(), counts.at(i));
        QVERIFY(layers.at(i)["valid"].toBool());
    }
    QCOMPARE(ops(calls, "addOverlay").size(), colours.size());

    // The view takes in every point.
    const QJsonArray viewport = ops(calls, "setViewport");
    QCOMPARE(viewport.size(), 1);
    QCOMPARE(viewport.at(0)["count"].toInt(), points);
    QVERIFY(viewport.at(0)["valid"].toBool());
    if (rows == 0)
        QCOMPARE(viewport.at(0)["bounds"].toArray(), (QJsonArray{113.25, 23.125, 121.5, 40.056878}));
    else
        QCOMPARE(viewport.at(0)["bounds"].toArray(), (QJsonArray{100, 20, 129.9, 36.5}));

    // A click on a point opens its address as text, with no markup of its own.
    const QJsonArray opened = ops(calls, "openInfoWindow");
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0)["text"].toString(), infoText);
    QCOMPARE(opened.at(0)["point"].toArray(), ops(calls, "userClicksPoint").at(0)["point"].toArray());
    QCOMPARE(ops(calls, "InfoWindow").at(0)["elements"].toInt(), 1);
}

QTEST_GUILESS_MAIN(TestMapPageBrowser)
#include "test_mappagebrowser.moc"
