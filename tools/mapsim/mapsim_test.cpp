// The simulator over real loopback HTTP: each test starts a fresh server on a
// free port and talks to it with cpp-httplib's client (exact bytes on the wire)
// or, where redirect limits matter, with QNetworkAccessManager.

#include "MapSim.h"

#include <httplib.h>

#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#include <memory>
#include <thread>

// Lets FaultKind serve as a QTest data column in faultReplies_data.
Q_DECLARE_METATYPE(mapsim::FaultKind)

namespace {

// A non-empty key passed as ak; rows that leave it out or send it empty expect status 101.
const char* const kKey = "7c2e19a04fb35d86e1a9c07b42d8f315";

// The result of one request; when ok is false, no HTTP answer came (refused or timed out), and the
// other fields keep their defaults.
struct Got
{
    bool ok = false; // an HTTP answer arrived
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray contentEncoding;
};

// A new client for each call, with keep-alive off, so every request uses its own connection. The
// timeout is split into seconds and microseconds: 300 ms gives 0 s and 300000 µs. A missing header
// reads as an empty value.
Got get(int port, const std::string& target, const httplib::Headers& headers = {}, int readTimeoutMs = 5000)
{
    httplib::Client client("127.0.0.1", port);
    // Without this the client would re-escape the target; rawTargetRecorded depends on raw GBK
    // bytes and an unescaped '&' reaching the server unchanged.
    client.set_url_encode(false); // send the target byte for byte
    client.set_keep_alive(false);
    client.set_read_timeout(readTimeoutMs / 1000, (readTimeoutMs % 1000) * 1000);
    Got got;
    if (auto res = client.Get(target, headers)) {
        got.ok = true;
        got.status = res->status;
        got.body = QByteArray::fromStdString(res->body);
        got.contentType = QByteArray::fromStdString(res->get_header_value("Content-Type"));
        got.contentEncoding = QByteArray::fromStdString(res->get_header_value("Content-Encoding"));
    }
    return got;
}

// Percent-encodes the UTF-8 bytes, keeping only unreserved characters, as a well-behaved client
// would send them.
QByteArray utf8Encoded(const char* utf8)
{
    return QByteArray(utf8).toPercentEncoding();
}

// Raw GBK bytes of a UTF-8 literal, used to send keywords as the program does and to compare the
// GBK ip-location page.
QByteArray gbk(const char* utf8)
{
    QStringEncoder encoder("GBK");
    return encoder(QString::fromUtf8(utf8));
}

bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion has to run before hasError is read, since the decoder records errors only
    // while it decodes.
    const QString decoded = decoder(bytes); // decoding happens on conversion
    return !decoder.hasError();
}

// A v2 forward-geocoding target with the address percent-encoded as UTF-8 and the test key.
std::string forwardTarget(const char* address)
{
    return ("/geocoder/v2/?address=" + utf8Encoded(address) + "&output=json&ak=" + kKey).toStdString();
}

// A member reached by a path such as "result/location/lng" or "results/0/name".
QJsonValue member(const QJsonDocument& doc, const QString& path)
{
    // The root may be an array, as in the /_sim/requests body, or an object.
    QJsonValue v = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    // An empty path returns the root; verifyBody relies on this for a check like "#2" on a
    // top-level array.
    if (path.isEmpty())
        return v;
    for (const QString& step : path.split('/')) {
        bool isIndex = false;
        const int index = step.toInt(&isIndex);
        // A numeric step indexes an array, and an index past the end gives Undefined; on an
        // object, the same step is looked up as a member name.
        if (isIndex && v.isArray())
            v = v.toArray().size() > index ? v.toArray().at(index) : QJsonValue(QJsonValue::Undefined);
        else if (v.isObject())
            v = v.toObject().value(step);
        else
            return QJsonValue(QJsonValue::Undefined);
    }
    return v;
}

// Checks on a reply body:
//   "a/b=text"  member a/b reads as text (numbers in their shortest form)
//   "a/b#N"     member a/b is an array of N elements
//   "!a/b"      member a/b is absent
//   "~text"     the body contains text;  "^text" the body is exactly text
//   "notjson"   the body does not parse as JSON;  "notutf8" it is not UTF-8
void verifyBody(const QByteArray& body, const QStringList& checks)
{
    QJsonParseError error;
    // The body is parsed once; only the checks that need JSON assert that parsing succeeded.
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    for (const QString& check : checks) {
        const QByteArray what = check.toUtf8();
        if (check == "notjson") {
            QVERIFY2(error.error != QJsonParseError::NoError, body.constData());
        } else if (check == "notutf8") {
            QVERIFY2(!isValidUtf8(body), body.constData());
        } else if (check.startsWith('~')) {
            QVERIFY2(body.contains(check.mid(1).toUtf8()), (what + " in " + body).constData());
        } else if (check.startsWith('^')) {
            QCOMPARE(QString::fromUtf8(body), check.mid(1));
        } else {
            QVERIFY2(error.error == QJsonParseError::NoError, body.constData());
            if (check.startsWith('!')) {
                QVERIFY2(member(doc, check.mid(1)).isUndefined(), (what + " in " + body).constData());
            } else if (check.contains('#')) {
                const QJsonValue v = member(doc, check.section('#', 0, 0));
                QVERIFY2(v.isArray(), what.constData());
                QCOMPARE(v.toArray().size(), check.section('#', 1).toInt());
            } else {
                const QJsonValue v = member(doc, check.section('=', 0, 0));
                QVERIFY2(!v.isUndefined(), (what + " in " + body).constData());
                // Numbers are compared in Qt's variant text, so 39.959836 and 80 read as written;
                // section('=', 1) keeps everything after the first '=', so values may contain '='.
                QCOMPARE(v.toVariant().toString(), check.section('=', 1));
            }
        }
    }
}

} // namespace

class MapSimTest : public QObject
{
    Q_OBJECT

private:
    // A fresh server for each test function, created in init and released in cleanup.
    std::unique_ptr<mapsim::Server> server;
    int port = 0;

    Got fetch(const std::string& target, const httplib::Headers& headers = {}) { return get(port, target, headers); }

    // A GET through Qt's client with its redirect limit, as the program sends it.
    QNetworkReply::NetworkError fetchWithQt(const std::string& target, int maxRedirects, QByteArray* body)
    {
        QNetworkAccessManager manager;
        // Builds the URL from hostPort, so the request goes to the same loopback address the
        // server reports.
        QNetworkRequest request(QUrl(QString::fromStdString("http://" + server->hostPort() + target)));
        // The redirect limit the program uses; redirectChain checks that 15 hops pass and 16 fail.
        request.setMaximumRedirectsAllowed(maxRedirects);
        // Lets Qt follow redirects automatically unless one goes from https to http.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        // Declared after the manager, so the reply is deleted before its manager goes out of
        // scope.
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        QEventLoop loop;
        connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A reply that has already finished would never emit finished again, and exec would then
        // wait forever.
        if (!reply->isFinished())
            loop.exec();
        *body = reply->readAll();
        return reply->error();
    }

private slots:
    void init()
    {
        server = std::make_unique<mapsim::Server>();
        // A place whose coordinates and confidence have fractions, so the JSON numbers are checked
        // for non-integers; see the "forward fractional confidence" row.
        mapsim::Place fractional;
        fractional.address = "测试市小数路1号";
        fractional.lng = 100.5;
        fractional.lat = 30.25;
        fractional.confidence = 80.5;
        server->addPlace(fractional);
        // Port 0 lets the system choose a free port, and port() reports the one actually bound.
        QVERIFY(server->start(0));
        port = server->port();
        QVERIFY(port > 0);
        QCOMPARE(server->hostPort(), "127.0.0.1:" + std::to_string(port));
    }

    void cleanup() { server.reset(); }

    void jsonEndpoints_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("checks");
        // Appended to targets that otherwise end without the key.
        const QByteArray ak = QByteArray("&ak=") + kKey;
        const QByteArray geo = "/geocoder/v2/?";
        const QByteArray place =
            QByteArray("/place/v2/search?ak=") + kKey + "&output=json&query=" + utf8Encoded("酒店");
        // A circle search around a point given latitude first; only searches like this carry
        // detail_info/distance.
        const QByteArray circle = "&scope=2&location=39.915,116.404&radius=2000&sort_rule=0";

        // An exact body, which also fixes the order of members and the shortest form of each
        // coordinate.
        QTest::newRow("forward known")
            << QByteArray(forwardTarget("北京市海淀区上地十街10号").c_str()) << 200
            << QStringList{
                   "^{\"status\":0,\"result\":{\"location\":{\"lng\":116.30815063007148,\"lat\":40.05685561073758},"
                   "\"precise\":1,\"confidence\":80,\"comprehension\":100,\"level\":\"门址\"}}"};
        QTest::newRow("forward medium confidence")
            << QByteArray(forwardTarget("北京市海淀区中关村").c_str()) << 200
            << QStringList{"result/confidence=50", "result/precise=0", "result/location/lat=39.959836"};
        QTest::newRow("forward low confidence")
            << QByteArray(forwardTarget("北京市朝阳区").c_str()) << 200 << QStringList{"result/confidence=30"};
        QTest::newRow("forward fractional confidence")
            << QByteArray(forwardTarget("测试市小数路1号").c_str()) << 200
            << QStringList{"~\"confidence\":80.5,", "result/location/lng=100.5"};
        // An unknown address gets status 1 with an empty results array, not a result object.
        QTest::newRow("forward unknown")
            << QByteArray(forwardTarget("火星市不存在路1号").c_str()) << 200
            << QStringList{"^{\"status\":1,\"msg\":\"Internal Service Error:无相关结果\",\"results\":[]}"};
        // An empty ak and a missing ak both answer status 101.
        QTest::newRow("forward empty key") << geo + "address=" + utf8Encoded("北京市朝阳区") + "&output=json&ak=" << 200
                                           << QStringList{"^{\"status\":101,\"message\":\"AK参数不存在\"}"};
        QTest::newRow("forward no key") << geo + "address=" + utf8Encoded("北京市朝阳区") + "&output=json" << 200
                                        << QStringList{"status=101"};
        QTest::newRow("forward no address") << geo + "output=json" + ak << 200 << QStringList{"status=2", "!result"};

        // The location is given latitude first. The last check needs cityCode to be a bare number
        // and the final member of result.
        QTest::newRow("reverse") << geo + "location=39.959836,116.31985&output=json" + ak << 200
                                 << QStringList{"status=0",
                                                "result/formatted_address=北京市海淀区中关村大街27号",
                                                "result/business=中关村,人民大学,苏州街",
                                                "result/addressComponent/province=北京市",
                                                "result/addressComponent/city=北京市",
                                                "result/addressComponent/district=海淀区",
                                                "result/addressComponent/street=中关村大街",
                                                "result/addressComponent/street_number=27号",
                                                "result/addressComponent/adcode=110108",
                                                "result/cityCode=131",
                                                "~\"cityCode\":131}"};
        QTest::newRow("reverse nearest in another city")
            << geo + "location=31.2401,121.5152&output=json" + ak << 200
            << QStringList{"result/cityCode=289", "result/addressComponent/district=浦东新区"};
        // "%20" decodes to a leading space, and the latitude is still read, since numbers are
        // trimmed before parsing.
        QTest::newRow("reverse blank before latitude")
            << geo + "location=%2039.959836,116.31985&output=json" + ak << 200
            << QStringList{"result/addressComponent/street=中关村大街"};
        // An empty latitude answers status 2 with no result member.
        QTest::newRow("reverse empty latitude")
            << geo + "location=,116.31985&output=json" + ak << 200 << QStringList{"status=2", "!result"};

        // Without a per-keyword total, total is 45, the default, and a page size of 1 gives one
        // result.
        QTest::newRow("place count") << place + "&page_size=1&page_num=0" + circle << 200
                                     << QStringList{"status=0", "message=ok", "total=45", "results#1"};
        // Entry 8 has detail 0 and no detail_info, while some entries leave out optional members
        // such as taste_rating or telephone.
        QTest::newRow("place first page") << place + "&page_size=20&page_num=0" + circle << 200
                                          << QStringList{"total=45",
                                                         "results#20",
                                                         "results/0/name=酒店(人民路店)",
                                                         "results/0/detail=1",
                                                         "results/0/detail_info/type=cater",
                                                         "results/0/detail_info/tag=美食;中餐厅",
                                                         "results/0/detail_info/distance=43",
                                                         "results/8/detail=0",
                                                         "!results/8/detail_info",
                                                         "!results/2/detail_info/taste_rating",
                                                         "!results/5/telephone"};
        // With pages of 20 out of 45, page 2 starts at 40 and holds 45-40 = 5 entries.
        QTest::newRow("place last page") << place + "&page_size=20&page_num=2" + circle << 200
                                         << QStringList{"total=45", "results#5", "results/4/name=酒店(朝阳路3店)"};
        // Page 3 starts at 60, past the 45 results, so it comes back empty with status still 0.
        QTest::newRow("place beyond the end")
            << place + "&page_size=20&page_num=3" + circle << 200 << QStringList{"status=0", "total=45", "results#0"};
        // Page 4 of size 10 starts at 40 and leaves 5; a rectangle search reports no distance.
        QTest::newRow("place rectangle page") << place + "&page_size=10&page_num=4&scope=2&bounds=39.9,116.3,40.0,116.4"
                                              << 200 << QStringList{"results#5", "!results/0/detail_info/distance"};
        // A city search; its results carry telephone numbers in that city's area code.
        QTest::newRow("place city") << place + "&page_size=20&page_num=0&scope=2&region=" + utf8Encoded("上海市")
                                           + "&sort_rule=1"
                                    << 200 << QStringList{"results#20", "~\"telephone\":\"(021)"};
        // Without location, bounds or region, the search answers status 2 with no results.
        QTest::newRow("place without area")
            << place + "&page_size=20&page_num=0" << 200 << QStringList{"status=2", "!results"};
        QTest::newRow("place without key") << "/place/v2/search?output=json&query=a&page_size=1&page_num=0" + circle
                                           << 200 << QStringList{"status=101"};

        // the current generation: one path each way, the same fields
        QTest::newRow("v3 address") << "/geocoding/v3/?address=" + utf8Encoded("北京市海淀区上地十街10号")
                                           + "&output=json" + ak
                                    << 200 << QStringList{"status=0", "~\"location\":{"};
        QTest::newRow("v3 location") << "/reverse_geocoding/v3/?location=39.959836,116.31985&output=json&pois=0" + ak
                                     << 200 << QStringList{"status=0", "~\"formatted_address\""};
        QTest::newRow("v3 without key") << QByteArray("/geocoding/v3/?address=a&output=json") << 200
                                        << QStringList{"status=101"};
        // Two points separated by ';', converted from 1 to 5; the "~" checks match coordinate
        // prefixes, so small rounding differences pass.
        QTest::newRow("geoconv") << "/geoconv/v1/?coords=114.21892734521,29.575429778924;2.294481,48.85837&from=1&to=5"
                                        + ak
                                 << 200
                                 << QStringList{"status=0", "result#2", "~\"x\":114.2307", "~\"y\":29.5790",
                                                "~\"x\":2.30087"};
        QTest::newRow("geoconv bad point")
            << "/geoconv/v1/?coords=1,2;x&from=1&to=5" + ak << 200 << QStringList{"status=24"};
        // 101 points, refused with status 25.
        QByteArray many;
        for (int i = 0; i < 101; ++i)
            many += (i ? ";" : "") + QByteArray("116.3,39.9");
        QTest::newRow("geoconv too many")
            << "/geoconv/v1/?coords=" + many + "&from=1&to=5" + ak << 200 << QStringList{"status=25"};

        // one degree of the equator on the sphere of radius 6378137 m
        QTest::newRow("distance") << "/telematics/v3/distance?waypoints=0,0;1,0&output=json" + ak << 200
                                  << QStringList{"^{\"error\":0,\"status\":\"Success\",\"results\":[111319.49]}"};
        // One entry per leg, so three points give two distances.
        QTest::newRow("distance three points") << "/telematics/v3/distance?waypoints=0,0;1,0;1,1&output=json" + ak
                                               << 200 << QStringList{"results#2", "results/0=111319.49"};
        QTest::newRow("distance without key") << QByteArray("/telematics/v3/distance?waypoints=0,0;1,0&output=json&ak=")
                                              << 200 << QStringList{"status=101", "!results"};

        // Route matrix: latitude first; origin-major; road metres and seconds per way of travel.
        const QByteArray matrix = "/routematrix/v2/";
        // origins and destinations are "lat,lng"; one degree along the equator is 111319.49 m.
        // 144715 is 1.3 times that, and 144715 m in 13156 s is 11 m/s; 13156 s is 3 h 39 min and
        // is shown in whole minutes.
        QTest::newRow("driving one pair")
            << matrix + "driving?origins=0,0&destinations=0,1" + ak + "&output=json" << 200
            << QStringList{"status=0",
                           "result#1",
                           "result/0/distance/value=144715",
                           "result/0/distance/text=144.7公里",
                           "result/0/duration/value=13156",
                           "result/0/duration/text=3小时39分钟"};
        // Tactic 10 gives 1.4 × 111319.49 = 155847 m, at 8 m/s giving 19481 s.
        QTest::newRow("driving without motorways")
            << matrix + "driving?origins=0,0&destinations=0,1" + ak + "&output=json&tactics=10" << 200
            << QStringList{"result/0/distance/value=155847", "result/0/duration/value=19481"};
        // Riding gives 1.2 × 111319.49 = 133583 m, at 4 m/s giving 33396 s.
        QTest::newRow("riding") << matrix + "riding?origins=0,0&destinations=0,1" + ak + "&output=json" << 200
                                << QStringList{"result/0/distance/value=133583", "result/0/duration/value=33396"};
        // 0.001° of longitude is 111.32 m great-circle, and 1.15 times that is 128 m; below a
        // kilometre the text is in metres.
        QTest::newRow("walking short") << matrix + "walking?origins=0,0&destinations=0,0.001" + ak + "&output=json"
                                       << 200
                                       << QStringList{"result/0/distance/value=128", "result/0/distance/text=128米",
                                                      "result/0/duration/text=2分钟"};
        // Index = origin × 3 + destination. Entry 1 is (0,0) to (0,2): 2° × 1.15 gives 256035.
        // Entry 3 is (0,2) to (0,1): 128017. Entry 4 is the same point twice, so 0.
        QTest::newRow("two origins, origin-major")
            << matrix + "walking?origins=0,0|0,2&destinations=0,1|0,2|0,3" + ak + "&output=json" << 200
            << QStringList{"result#6", "result/1/distance/value=256035", "result/3/distance/value=128017",
                           "result/4/distance/value=0"};
        // One origin and 50 destinations, which is exactly kRouteMatrixMaxElements.
        QTest::newRow("fifty elements") << matrix + "riding?origins=0,0&destinations=" + QByteArray("0,1|").repeated(49)
                                               + "0,1" + ak + "&output=json"
                                        << 200 << QStringList{"status=0", "result#50"};
        // 51 elements, one over the limit, and the whole request is refused with status 2.
        QTest::newRow("fifty-one elements") << matrix + "riding?origins=0,0&destinations="
                                                   + QByteArray("0,1|").repeated(50) + "0,1" + ak + "&output=json"
                                            << 200 << QStringList{"status=2", "!result"};
        // The points are read latitude first, so 116.3 cannot be a latitude, and the request is
        // refused.
        QTest::newRow("longitude first is refused")
            << matrix + "driving?origins=116.3,40.0&destinations=116.4,39.9" + ak + "&output=json" << 200
            << QStringList{"status=2", "!result"};
        // Only tactics 10 to 13 are accepted for driving.
        QTest::newRow("unknown tactics") << matrix + "driving?origins=0,0&destinations=0,1" + ak + "&tactics=9" << 200
                                         << QStringList{"status=2"};
        QTest::newRow("route matrix without key")
            << matrix + "driving?origins=0,0&destinations=0,1&ak=&output=json" << 200 << QStringList{"status=101"};
        // A single waypoint makes no leg, so the reply has no results member.
        QTest::newRow("distance one point")
            << "/telematics/v3/distance?waypoints=116.3,40.0&output=json" + ak << 200 << QStringList{"!results"};
        // Without a key, the panorama path answers with JSON status 101 instead of a picture.
        QTest::newRow("panorama without key")
            << QByteArray("/panorama?width=500&height=300&location=116.31985,39.959836&poiid=&panoid=&fov=180&ak=")
            << 200 << QStringList{"status=101"};
        // An unknown path gets HTTP 404; its body is not checked.
        QTest::newRow("unknown path") << QByteArray("/nothing/here?ak=1") << 404 << QStringList{};
    }

    void jsonEndpoints()
    {
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        QFETCH(QStringList, checks);
        const Got got = fetch(target.toStdString());
        QVERIFY(got.ok);
        QCOMPARE(got.status, status);
        // The JSON content type is checked only on 200 replies.
        if (status == 200)
            QCOMPARE(got.contentType, QByteArray("application/json; charset=utf-8"));
        verifyBody(got.body, checks);
    }

    void placeTotalPerKeyword()
    {
        // Per-keyword totals replace the default 45; a total of 0 is allowed.
        server->setPlaceTotal("宾馆", 25);
        server->setPlaceTotal("无结果", 0);
        const std::string base = std::string("/place/v2/search?ak=") + kKey + "&output=json&query=";
        const std::string rect = "&scope=2&bounds=39.9,116.3,40.0,116.4";
        // With 25 results, page 2 of size 10 starts at 20 and holds 5.
        verifyBody(fetch(base + utf8Encoded("宾馆").toStdString() + "&page_size=10&page_num=2" + rect).body,
                   {"total=25", "results#5"});
        // the program sends keywords unescaped in its own code page
        verifyBody(fetch(base + gbk("宾馆").toStdString() + "&page_size=1&page_num=0" + rect).body, {"total=25"});
        // Zero results is still a success: status 0 with an empty results array.
        verifyBody(fetch(base + utf8Encoded("无结果").toStdString() + "&page_size=1&page_num=0" + rect).body,
                   {"status=0", "total=0", "results#0"});
    }

    void placeTotalCappedAt400()
    {
        // The service pages through at most 400 results and says total 400.
        server->setPlaceTotal("大厦", 1000);
        // The keyword total is set above 400 and searched by city region.
        const std::string base = std::string("/place/v2/search?ak=") + kKey
                                 + "&output=json&query=" + utf8Encoded("大厦").toStdString()
                                 + "&scope=2&region=" + utf8Encoded("北京").toStdString();
        // A total of 1000 is reported as 400.
        verifyBody(fetch(base + "&page_size=1&page_num=0").body, {"total=400", "results#1"});
        // Page 19 of size 20 covers results 380 to 399 and is still full.
        verifyBody(fetch(base + "&page_size=20&page_num=19").body, {"total=400", "results#20"});
        // Page 20 would start at 400, the cap, so it is empty.
        verifyBody(fetch(base + "&page_size=20&page_num=20").body, {"total=400", "results#0"});
    }

    void placeNumbersWhereStringsAreDocumented()
    {
        // distance, detail and groupon_num arrive as JSON numbers, not strings.
        const Got got =
            fetch(std::string("/place/v2/search?ak=") + kKey + "&output=json&query=" + utf8Encoded("酒店").toStdString()
                  + "&page_size=20&page_num=0&scope=2&location=39.915,116.404&radius=2000&sort_rule=0");
        // The first page of the circle search used in jsonEndpoints_data.
        const QJsonArray results = QJsonDocument::fromJson(got.body).object().value("results").toArray();
        QVERIFY(results.size() == 20);
        const QJsonObject first = results.at(0).toObject();
        QVERIFY(first.value("detail").isDouble());
        QVERIFY(first.value("detail_info").toObject().value("distance").isDouble());
        QVERIFY(first.value("detail_info").toObject().value("groupon_num").isDouble());
        // comment_num stays a string, while the three members above are numbers.
        QVERIFY(first.value("detail_info").toObject().value("comment_num").isString());
    }

    void reverseWithoutPlaces()
    {
        // Removes the built-in places and the one added in init.
        server->clearPlaces();
        const Got got = fetch(std::string("/geocoder/v2/?location=39.959836,116.31985&output=json&ak=") + kKey);
        // With no places, a reverse lookup still answers status 0, but with result as an empty
        // array.
        verifyBody(got.body, {"^{\"status\":0,\"result\":[]}"});
        // A forward lookup of a previously known address now answers status 1.
        verifyBody(fetch(forwardTarget("北京市海淀区中关村")).body, {"status=1"});
    }

    void coordinateConversion_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<double>("lng");
        QTest::addColumn<double>("lat");
        // the point the program converts: 114.324821, 22.605812
        QTest::newRow("true coordinates") << 0 << 114.3362 << 22.6086;
        QTest::newRow("google coordinates") << 2 << 114.3314 << 22.6116;
    }

    void coordinateConversion()
    {
        QFETCH(int, from);
        QFETCH(double, lng);
        QFETCH(double, lat);
        // Converts to 4 with x and y given as separate parameters.
        const Got got = fetch("/ag/coord/convert?from=" + std::to_string(from) + "&to=4&x=114.324821&y=22.605812");
        QCOMPARE(got.status, 200);
        const QJsonObject reply = QJsonDocument::fromJson(got.body).object();
        QCOMPARE(reply.value("error").toInt(-1), 0);
        bool okX = false, okY = false;
        // x and y come back as base64 of the decimal text and are decoded before comparing.
        const double x = QByteArray::fromBase64(reply.value("x").toString().toLatin1()).toDouble(&okX);
        const double y = QByteArray::fromBase64(reply.value("y").toString().toLatin1()).toDouble(&okY);
        QVERIFY(okX && okY);
        // Within 0.002° of the expected point; the exact digits are not fixed.
        QVERIFY2(qAbs(x - lng) < 0.002 && qAbs(y - lat) < 0.002, got.body.constData());
    }

    void images_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        // Without width and height, the static map is 400 × 300.
        QTest::newRow("static map default size") << QByteArray("/staticimage?center=116.403874,39.914889")
                                                 << QByteArray("image/png") << QByteArray("PNG") << QSize(400, 300);
        QTest::newRow("static map as the passes ask")
            << QByteArray(
                   "/staticimage?center=116.31985,39.959836&markers=116.31985,39.959836&width=600&height=400&zoom=15")
            << QByteArray("image/png") << QByteArray("PNG") << QSize(600, 400);
        // A width of 5000 is reduced to 1024 and a height of 0 raised to 1.
        QTest::newRow("static map clamped") << QByteArray("/staticimage?center=116.3,39.9&width=5000&height=0&zoom=11")
                                            << QByteArray("image/png") << QByteArray("PNG") << QSize(1024, 1);
        QTest::newRow("panorama")
            << QByteArray("/panorama?width=500&height=300&location=116.31985,39.959836&poiid=&panoid=&fov=180&ak=")
                   + kKey
            << QByteArray("image/jpeg") << QByteArray("JPEG") << QSize(500, 300);
    }

    void images()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        const Got got = fetch(target.toStdString());
        QCOMPARE(got.status, 200);
        QCOMPARE(got.contentType, contentType);
        QImage image;
        QVERIFY(image.loadFromData(got.body, format.constData()));
        QCOMPARE(image.size(), size);
        // Every picture except the 1-pixel-high one must be more than 1000 bytes; sizedBodies uses
        // the same boundary.
        QVERIFY(got.body.size() > 1000 || size.height() == 1); // more than the program's "no picture" limit
        // Repeating the request must give byte-identical output.
        QCOMPARE(fetch(target.toStdString()).body, got.body);  // deterministic
    }

    void sizedBodies_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("no panorama, at the limit") << 1000;
        QTest::newRow("a panorama one byte over") << 1001;
        QTest::newRow("longer than the picture") << 200000;
    }

    // A panorama body of an exact length, set by a call or by the control path;
    // the next request gets the whole picture again.
    void sizedBodies()
    {
        QFETCH(int, size);
        const std::string target =
            "/panorama?width=500&height=300&location=116.31985,39.959836&poiid=&panoid=&fov=180&ak="
            + std::string(kKey);
        // Fetched first so that later bodies can be compared against it.
        const QByteArray whole = fetch(target).body;
        mapsim::Fault fault;
        fault.kind = mapsim::FaultKind::SizedBody;
        fault.bodySize = size;
        // The prefix keeps the fault from being taken by any other path.
        fault.pathPrefix = "/panorama";
        server->pushFault(fault);
        const Got sized = fetch(target);
        QCOMPARE(sized.status, 200);
        QCOMPARE(sized.body.size(), size);
        // Bytes are compared up to the shorter length: left() on the whole picture stops at its
        // own end, so bytes past the picture are not checked.
        QCOMPARE(sized.body.left(qMin(size, int(whole.size()))), whole.left(size));
        // The fault was used by one request, so the whole picture comes back.
        QCOMPARE(fetch(target).body, whole);

        // The same fault set through /_sim/fault with kind=sized and size=N.
        verifyBody(fetch("/_sim/fault?kind=sized&size=" + std::to_string(size) + "&path=/panorama").body, {"ok=true"});
        QCOMPARE(fetch(target).body.size(), size);
        // The whole, sized, whole again and sized again requests; /_sim calls are not recorded.
        QCOMPARE(server->requests("/panorama").size(), size_t(4));
    }

    void ipLocationPageIsGbk()
    {
        Got got = fetch("/iplocation");
        QCOMPARE(got.status, 200);
        // Declared as gb2312, while the body is built from GBK bytes.
        QCOMPARE(got.contentType, QByteArray("text/html; charset=gb2312"));
        QCOMPARE(got.contentEncoding, QByteArray()); // never compressed, though the client accepts it
        // Bytes of the Chinese text in GBK, which do not decode as UTF-8.
        QVERIFY(!isValidUtf8(got.body));
        QVERIFY(got.body.contains(gbk("<center>您的IP是：[127.0.0.1] 来自：北京市 联通</center>")));

        // The new body is given in UTF-8 and served converted to GBK.
        server->setIpLocationBody("<center>来自：广东省深圳市 电信</center>");
        got = fetch("/iplocation");
        QCOMPARE(got.body, gbk("<center>来自：广东省深圳市 电信</center>"));
    }

    void rawTargetRecorded_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("param");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("replyHas");
        // %20 decodes to a space and %23 to '#', and the unknown address answers status 1.
        QTest::newRow("encoded address")
            << QByteArray("/geocoder/v2/?address=%E5%8C%97%E4%BA%AC%E5%B8%82%201%23&output=json&ak=") + kKey
            << QByteArray("address") << QByteArray("北京市 1#") << QString("\"status\":1");
        // The unescaped '&' splits the value: address becomes "a", and b=c becomes a parameter of
        // its own.
        QTest::newRow("ampersand left unescaped") << QByteArray("/geocoder/v2/?address=a&b=c&output=json&ak=") + kKey
                                                  << QByteArray("b") << QByteArray("c") << QString("\"status\":1");
        // The reply matches the UTF-8 place name, while the recorded parameter keeps the raw GBK
        // bytes.
        QTest::newRow("raw GBK keyword") << QByteArray("/place/v2/search?ak=") + kKey + "&output=json&query="
                                                + gbk("酒店") + "&page_size=1&page_num=0&scope=2&region="
                                                + gbk("深圳市") + "&sort_rule=0"
                                         << QByteArray("query") << gbk("酒店")
                                         << QString("\"name\":\"酒店(人民路店)\"");
    }

    void rawTargetRecorded()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, param);
        QFETCH(QByteArray, value);
        QFETCH(QString, replyHas);
        const Got got = fetch(target.toStdString());
        QVERIFY2(got.body.contains(replyHas.toUtf8()), got.body.constData());
        const auto recorded = server->requests();
        // Exactly one request is recorded, because each row runs on its own fresh server.
        QCOMPARE(recorded.size(), size_t(1));
        const mapsim::Request& r = recorded.front();
        QCOMPARE(r.method, std::string("GET"));
        QCOMPARE(QByteArray::fromStdString(r.target), target);
        // The recorded query is everything after the first '?', and the path everything before it.
        QCOMPARE(QByteArray::fromStdString(r.query), target.mid(target.indexOf('?') + 1));
        QCOMPARE(QByteArray::fromStdString(r.path), target.left(target.indexOf('?')));
        QCOMPARE(r.params.count(param.toStdString()), size_t(1));
        QCOMPARE(QByteArray::fromStdString(r.params.find(param.toStdString())->second), value);
    }

    void headersRecorded()
    {
        // A Content-Type header is sent on a GET so the recorded headers can be checked.
        fetch(std::string("/ag/coord/convert?from=0&to=4&x=114.324821&y=22.605812"),
              {{"Content-Type", "application/x-www-form-urlencoded"}});
        fetch(forwardTarget("北京市朝阳区"));
        const auto convert = server->requests("/ag/");
        QCOMPARE(convert.size(), size_t(1));
        const auto& headers = convert.front().headers;
        // Header names are recorded in lower case, so the lookups use "content-type" and "host".
        QCOMPARE(headers.count("content-type"), size_t(1));
        QCOMPARE(headers.find("content-type")->second, std::string("application/x-www-form-urlencoded"));
        QVERIFY(headers.count("host") == 1);
        QVERIFY(headers.count("remote_addr") == 0); // the library's own, not sent by the client
        // The geocoder request sent no Content-Type header, so none is recorded for it.
        QCOMPARE(server->requests("/geocoder").front().headers.count("content-type"), size_t(0));
        QCOMPARE(server->requests().size(), size_t(2));
        // clearRequests empties the log without restarting the server.
        server->clearRequests();
        QVERIFY(server->requests().empty());
    }

    void faultReplies_data()
    {
        QTest::addColumn<mapsim::FaultKind>("kind");
        QTest::addColumn<int>("errorStatus");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("useMsg");
        QTest::addColumn<QByteArray>("badBytes");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QStringList>("checks");
        using K = mapsim::FaultKind;
        const QString quota = "天配额超限，限制访问";
        // Http500 brings its own status, while HttpStatus takes the httpStatus column; see
        // faultReplies.
        QTest::newRow("http 500") << K::Http500 << 0 << QString() << false << QByteArray() << 500 << QStringList{};
        QTest::newRow("http 404") << K::HttpStatus << 0 << QString() << false << QByteArray() << 404 << QStringList{};
        QTest::newRow("http 503") << K::HttpStatus << 0 << QString() << false << QByteArray() << 503 << QStringList{};
        QTest::newRow("malformed json") << K::MalformedJson << 0 << QString() << false << QByteArray() << 200
                                        << QStringList{"notjson"};
        // The body stops being valid UTF-8 but still carries the normal result.
        QTest::newRow("invalid utf8") << K::InvalidUtf8 << 0 << QString() << false << QByteArray() << 200
                                      << QStringList{"notutf8", "~\"result\":{\"location\""};
        // Bytes supplied in badBytes appear in a "note" member placed ahead of status.
        QTest::newRow("four-byte sequence")
            << K::InvalidUtf8 << 0 << QString() << false << QByteArray("\xF0\x9F\x98\x80") << 200
            << QStringList{"~\"note\":\"\xF0\x9F\x98\x80\",\"status\":0,"};
        // With useMsg false, the text goes into a "message" member.
        QTest::newRow("error status with message")
            << K::ErrorStatus << 302 << quota << false << QByteArray() << 200
            << QStringList{"^{\"status\":302,\"message\":\"天配额超限，限制访问\"}"};
        // With useMsg true, the same text goes into "msg".
        QTest::newRow("error status with msg")
            << K::ErrorStatus << 240 << QString("APP 服务被禁用") << true << QByteArray() << 200
            << QStringList{"^{\"status\":240,\"msg\":\"APP 服务被禁用\"}"};
    }

    void faultReplies()
    {
        QFETCH(mapsim::FaultKind, kind);
        QFETCH(int, errorStatus);
        QFETCH(QString, message);
        QFETCH(bool, useMsg);
        QFETCH(QByteArray, badBytes);
        QFETCH(int, httpStatus);
        QFETCH(QStringList, checks);
        mapsim::Fault fault;
        fault.kind = kind;
        fault.status = errorStatus;
        fault.message = message.toStdString();
        fault.useMsg = useMsg;
        // httpStatus is set only for HttpStatus; the other kinds keep the Fault default.
        if (kind == mapsim::FaultKind::HttpStatus)
            fault.httpStatus = httpStatus;
        if (!badBytes.isEmpty())
            fault.badBytes = badBytes.toStdString();
        server->pushFault(fault);

        const std::string target = forwardTarget("北京市海淀区上地十街10号");
        const Got failed = fetch(target);
        QVERIFY(failed.ok);
        QCOMPARE(failed.status, httpStatus);
        verifyBody(failed.body, checks);
        // the one count is used up: the next request is answered normally
        const Got normal = fetch(target);
        QCOMPARE(normal.status, 200);
        verifyBody(normal.body, {"status=0", "result/confidence=80"});
        // The failed request is recorded too.
        QCOMPARE(server->requests().size(), size_t(2)); // the failed one was recorded too
    }

    void faultConsumption_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QList<int>>("statuses");
        const QStringList three{"/geocoder/v2/", "/geocoder/v2/", "/geocoder/v2/"};
        // A count of 2 fails two requests and lets the third through.
        QTest::newRow("count 2") << 2 << QString() << three << QList<int>{500, 500, 200};
        // A count of -1 keeps failing until clearFaults.
        QTest::newRow("until cleared") << -1 << QString() << three << QList<int>{500, 500, 500};
        // Only a path under /place/ takes the fault; the earlier paths are answered normally, and
        // the fault is used by the first place search.
        QTest::newRow("path prefix") << 1 << QString("/place/")
                                     << QStringList{"/geocoder/v2/", "/iplocation", "/place/v2/search",
                                                    "/place/v2/search"}
                                     << QList<int>{200, 200, 500, 200};
    }

    void faultConsumption()
    {
        QFETCH(int, count);
        QFETCH(QString, prefix);
        QFETCH(QStringList, paths);
        QFETCH(QList<int>, statuses);
        mapsim::Fault fault;
        fault.kind = mapsim::FaultKind::Http500;
        fault.count = count;
        fault.pathPrefix = prefix.toStdString();
        server->pushFault(fault);
        for (int i = 0; i < paths.size(); ++i)
            QCOMPARE(fetch(paths[i].toStdString() + "?ak=k&output=json&query=a&region=b").status, statuses[i]);
        // Clearing removes the endless fault, so later requests succeed.
        server->clearFaults();
        QCOMPARE(fetch("/iplocation").status, 200);
    }

    void faultsApplyInOrder()
    {
        mapsim::Fault first;
        first.kind = mapsim::FaultKind::ErrorStatus;
        first.status = 302;
        mapsim::Fault second;
        second.kind = mapsim::FaultKind::Http500;
        server->pushFault(first);
        // Faults apply in the order they are pushed: the 302 first, then the 500, then a normal
        // reply.
        server->pushFault(second);
        const std::string target = forwardTarget("北京市朝阳区");
        verifyBody(fetch(target).body, {"status=302"});
        QCOMPARE(fetch(target).status, 500);
        // The normal reply for this address has confidence 30.
        verifyBody(fetch(target).body, {"result/confidence=30"});
    }

    void delayOutlastsReadTimeout()
    {
        mapsim::Fault fault;
        fault.kind = mapsim::FaultKind::Delay;
        fault.delayMs = 10 * 60 * 1000; // far beyond the test's run time: stop() must cut it short
        fault.pathPrefix = "/geocoder";
        server->pushFault(fault);

        const std::string target = forwardTarget("北京市海淀区上地十街10号");
        // A 300 ms read timeout gives up long before the held reply would come.
        const Got timedOut = get(port, target, {}, 300);
        QVERIFY(!timedOut.ok);
        // the held request does not hold up the others
        verifyBody(fetch("/telematics/v3/distance?waypoints=0,0;1,0&output=json&ak=k").body, {"error=0"});
        // The held request was recorded on arrival, before any reply.
        QCOMPARE(server->requests("/geocoder").size(), size_t(1));

        // stop() must return even with the 10-minute delay still pending; afterwards port() is 0.
        server->stop();
        QCOMPARE(server->port(), 0);
        // The old port no longer answers.
        QVERIFY(!get(port, "/iplocation").ok);
        // and it starts again, with its state kept
        QVERIFY(server->start(0));
        port = server->port();
        QCOMPARE(server->requests("/geocoder").size(), size_t(1));
    }

    void redirectChain_data()
    {
        QTest::addColumn<int>("redirects");
        QTest::addColumn<bool>("succeeds");
        // Up to 15 hops stay within fetchWithQt's limit of 15.
        QTest::newRow("1") << 1 << true;
        QTest::newRow("15") << 15 << true;
        // 16 hops exceed the limit, and Qt reports TooManyRedirectsError.
        QTest::newRow("16") << 16 << false;
    }

    void redirectChain()
    {
        QFETCH(int, redirects);
        QFETCH(bool, succeeds);
        mapsim::Fault fault;
        fault.kind = mapsim::FaultKind::RedirectChain;
        fault.redirects = redirects;
        server->pushFault(fault);

        const std::string target = forwardTarget("北京市海淀区上地十街10号");
        QByteArray body;
        const QNetworkReply::NetworkError error = fetchWithQt(target, 15, &body);
        if (succeeds) {
            QCOMPARE(error, QNetworkReply::NoError);
            verifyBody(body, {"status=0", "result/confidence=80"});
        } else {
            QCOMPARE(error, QNetworkReply::TooManyRedirectsError);
        }
        // hops are not recorded: the original request shows exactly once
        const auto recorded = server->requests();
        QCOMPARE(recorded.size(), size_t(1));
        // Only the original request is recorded, never the hops.
        QCOMPARE(recorded.front().target, target);
        // the chain's fault is used up, a retry is answered at once and recorded
        QCOMPARE(fetchWithQt(target, 15, &body), QNetworkReply::NoError);
        // The retry is answered directly, and the log now holds two geocoder requests.
        QCOMPARE(server->requests("/geocoder").size(), size_t(2));
    }

    void controlEndpoints()
    {
        // Sets an ErrorStatus fault through the control path: status 302, message text, msg=1 for
        // the "msg" member, path /geocoder, count 1.
        const Got set = fetch("/_sim/fault?kind=status&status=302&message=" + utf8Encoded("配额超限").toStdString()
                              + "&msg=1&path=/geocoder&count=1");
        QCOMPARE(set.status, 200);
        // pending counts the faults waiting in the queue.
        verifyBody(set.body, {"ok=true", "pending=1"});
        // An unknown kind answers HTTP 400.
        QCOMPARE(fetch("/_sim/fault?kind=bogus").status, 400);

        // A request outside /geocoder is answered normally and leaves the fault in place.
        verifyBody(fetch("/telematics/v3/distance?waypoints=0,0;1,0&output=json&ak=k").body, {"error=0"});
        const std::string target = forwardTarget("北京市朝阳区");
        verifyBody(fetch(target).body, {"^{\"status\":302,\"msg\":\"配额超限\"}"});

        const Got all = fetch("/_sim/requests");
        QCOMPARE(all.status, 200);
        // Two entries, since /_sim calls are not recorded: entry 0 is the distance request and
        // entry 1 the geocoder request. Params are listed as [name, value] pairs with the value
        // decoded.
        verifyBody(all.body, {"#2", "1/target=" + QString::fromStdString(target), "1/path=/geocoder/v2/",
                              "1/params/0/0=address", "1/params/0/1=北京市朝阳区", "0/method=GET"});
        // path filters by prefix, leaving only the geocoder request.
        verifyBody(fetch("/_sim/requests?path=/geocoder").body, {"#1"});

        // The earlier fault was used, so this newly pushed one is the only one pending.
        verifyBody(fetch("/_sim/fault?kind=http500").body, {"pending=1"});
        verifyBody(fetch("/_sim/reset").body, {"ok=true"});
        // After reset the log is an empty JSON array.
        verifyBody(fetch("/_sim/requests").body, {"^[]"});
        QVERIFY(server->requests().empty());
        // The reset also removed the pending 500, so the request gets a normal reply.
        QCOMPARE(fetch(target).status, 200); // the fault went with the reset
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, which provides the event loop fetchWithQt runs.
QTEST_GUILESS_MAIN(MapSimTest)
#include "mapsim_test.moc"
