// Every request address the program builds, for awkward inputs, unsigned and
// signed: the address, what the network layer sends of it (Qt's own QUrl is
// the judge), and a signature over exactly that.

#include "convert/ConvertRequest.h"
#include "distance/DistanceRows.h"
#include "distance/RouteMatrix.h"
#include "forward/ForwardLookup.h"
#include "maps/RowImageAddress.h"
#include "places/PlaceSearch.h"
#include "reverse/ReverseLookup.h"
#include "service/RequestBuilder.h"
#include "service/RequestSigning.h"
#include "service/ServiceEndpoint.h"

#include <QTest>
#include <QUrl>

namespace {
// The plus, slash and blank are characters a URL gives meaning to.
const QString SecurityKey = QStringLiteral("s3cret+/ key");

// The address of endpoint `kind` with `input` in its first value.
QString build(const QString& kind, const QString& input, const ServiceEndpoint& service)
{
    // Every kind uses the access key "k" and fixed values for its other parts. An unknown kind
    // returns text that matches no expected address, so a misspelt row fails.
    if (kind == QLatin1String("address"))
        return ForwardLookup::addressLookupUrl(service, input, QStringLiteral("k"));
    if (kind == QLatin1String("point"))
        return ForwardLookup::pointLookupUrl(service, input, QStringLiteral("116.3"), QStringLiteral("k"));
    if (kind == QLatin1String("place")) {
        PlaceQuery q;
        q.key = QStringLiteral("k");
        q.keyword = input;
        q.region = QStringLiteral("北京");
        return PlaceSearch::pageUrl(service, q, 2);
    }
    if (kind == QLatin1String("distance"))
        return DistanceRows::requestUrl(service, input, QStringLiteral("116.4,40"), QStringLiteral("k"));
    if (kind == QLatin1String("route"))
        return RouteMatrix::requestUrl(service, RouteMatrix::Mode::Riding, input,
                                       {QStringLiteral("40,116.4"), QStringLiteral("40.1,116.5")}, QStringLiteral("k"),
                                       0);
    if (kind == QLatin1String("batch"))
        return ConvertRequest::batchUrl(service, 1, {input, QStringLiteral("1,2")}, QStringLiteral("k"));
    // Conversion and both picture addresses are given only the base URL, not the endpoint, so they
    // never see the security key; their rows are the unsigned ones.
    if (kind == QLatin1String("convert"))
        return ConvertRequest::url(service.baseUrl, 0, input, QStringLiteral("3"));
    if (kind == QLatin1String("staticimage"))
        return RowImageAddress::staticMap(service.baseUrl, input, QStringLiteral("39.9"), RowMapSize());
    if (kind == QLatin1String("panorama"))
        return RowImageAddress::panorama(service.baseUrl, QStringLiteral("116.3"), QStringLiteral("39.9"), RowMapSize(),
                                         input);
    return QStringLiteral("unknown kind ") + kind;
}

// What the network layer sends of an address: its path and query as QUrl encodes them.
QString sentBy(const QString& address)
{
    // TolerantMode accepts raw characters and stray percent signs and repairs them, as QUrl does
    // with a string it is given. FullyEncoded returns the percent-encoded form: "东 1,100%+"
    // becomes "%E4%B8%9C%201,100%25+".
    const QUrl url(address, QUrl::TolerantMode);
    return url.path(QUrl::FullyEncoded) + QLatin1Char('?') + url.query(QUrl::FullyEncoded);
}
} // namespace

class TestRequestBuilder : public QObject
{
    Q_OBJECT

private slots:
    void endpoints_data();
    void endpoints();
    void wireFormIsWhatTheNetworkLayerSends_data();
    void wireFormIsWhatTheNetworkLayerSends();
    void pointLookupsOfBothPassesAgree_data();
    void pointLookupsOfBothPassesAgree();
};

void TestRequestBuilder::endpoints_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("api");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("address"); // unsigned
    QTest::addColumn<QString>("sent");    // its path and query on the wire; the signature covers it
    QTest::addColumn<bool>("signable");   // carries an access key, so a security key signs it

    // Generations travel through the int column and are cast back in endpoints.
    const int v2 = int(ApiGeneration::V2);
    const int v3 = int(ApiGeneration::V3);
    // The address text is encoded: nothing in it is query syntax.
    const QString geocoder = QStringLiteral("/geocoder/v2/?address=");
    for (const auto& [name, input, encoded] : std::initializer_list<std::tuple<const char*, QString, QString>>{
             {"address: Chinese and space", QStringLiteral("北京 路"), "%E5%8C%97%E4%BA%AC%20%E8%B7%AF"},
             {"address: ampersand and equals", "a&b=c", "a%26b%3Dc"},
             {"address: number sign", "1#2", "1%232"},
             {"address: plus", "1+2", "1%2B2"},
             {"address: percent", "100%", "100%25"}}) {
        // Here the address is already fully encoded, so it and its wire form share one query. For
        // "a&b=c" that is "/geocoder/v2/?address=a%26b%3Dc&output=json&ak=k".
        const QString query = geocoder + encoded + "&output=json&ak=k";
        QTest::newRow(name) << "address" << v2 << input << "http://h" + query << query << true;
    }
    QTest::newRow("address, current generation") << "address" << v3 << "a b"
                                                 << "http://h/geocoding/v3/?address=a%20b&output=json&ak=k"
                                                 << "/geocoding/v3/?address=a%20b&output=json&ak=k" << true;
    // Both parts of a point are encoded: a "+" is not read as a space, a "#" does not end the query.
    QTest::newRow("point: plus and number sign")
        << "point" << v3 << "+39.9#"
        << "http://h/reverse_geocoding/v3/?location=%2B39.9%23,116.3&output=json&pois=0&ak=k"
        << "/reverse_geocoding/v3/?location=%2B39.9%23,116.3&output=json&pois=0&ak=k" << true;
    // On the old generation a point goes to the geocoder path with no pois parameter; the current
    // one uses reverse_geocoding with pois=0.
    QTest::newRow("point: plain") << "point" << v2 << "39.9"
                                  << "http://h/geocoder/v2/?location=39.9,116.3&output=json&ak=k"
                                  << "/geocoder/v2/?location=39.9,116.3&output=json&ak=k" << true;
    // Page 2 is the number build passes; region is encoded like the keyword.
    const QString placeTail = "&page_size=20&page_num=2&scope=2&region=%E5%8C%97%E4%BA%AC&sort_rule=0";
    QTest::newRow("place: Chinese keyword with ampersand")
        << "place" << v2 << QStringLiteral("咖啡&茶")
        << "http://h/place/v2/search?ak=k&output=json&query=%E5%92%96%E5%95%A1%26%E8%8C%B6" + placeTail
        << "/place/v2/search?ak=k&output=json&query=%E5%92%96%E5%95%A1%26%E8%8C%B6" + placeTail << true;
    QTest::newRow("place: plus and percent")
        << "place" << v2 << "1+1 100%"
        << "http://h/place/v2/search?ak=k&output=json&query=1%2B1%20100%25" + placeTail
        << "/place/v2/search?ak=k&output=json&query=1%2B1%20100%25" + placeTail << true;
    // Raw values go as given: "&" stays syntax; the network layer escapes what an address cannot carry.
    QTest::newRow("distance: raw ampersand and number sign")
        << "distance" << v2 << "116.3,39.9#x&y"
        << "http://h/telematics/v3/distance?waypoints=116.3,39.9%23x&y;116.4,40&output=json&ak=k"
        << "/telematics/v3/distance?waypoints=116.3,39.9%23x&y;116.4,40&output=json&ak=k" << true;
    QTest::newRow("distance: raw Chinese, space, percent and plus")
        << "distance" << v2 << QStringLiteral("东 1,100%+")
        << QStringLiteral("http://h/telematics/v3/distance?waypoints=东 1,100%+;116.4,40&output=json&ak=k")
        << "/telematics/v3/distance?waypoints=%E4%B8%9C%201,100%25+;116.4,40&output=json&ak=k" << true;
    QTest::newRow("route matrix: bars on the wire")
        << "route" << v2 << "39.9,116.3"
        << "http://h/routematrix/v2/riding?origins=39.9,116.3&destinations=40,116.4|40.1,116.5&ak=k&output=json"
        << "/routematrix/v2/riding?origins=39.9,116.3&destinations=40,116.4%7C40.1,116.5&ak=k&output=json" << true;
    QTest::newRow("batch conversion: space and plus")
        << "batch" << v3 << "114.21, +29.57"
        << "http://h/geoconv/v1/?coords=114.21,%20%2B29.57;1,2&from=1&to=5&ak=k"
        << "/geoconv/v1/?coords=114.21,%20%2B29.57;1,2&from=1&to=5&ak=k" << true;
    // Requests without an access key are never signed.
    QTest::newRow("conversion: plus and number sign") << "convert" << v2 << "1+2#"
                                                      << "http://h/ag/coord/convert?from=0&to=4&x=1%2B2%23&y=3"
                                                      << "/ag/coord/convert?from=0&to=4&x=1%2B2%23&y=3" << false;
    QTest::newRow("static image")
        << "staticimage" << v2 << "116.3"
        << "http://h/staticimage?center=116.3,39.9&markers=116.3,39.9&width=500&height=500&zoom=11"
        << "/staticimage?center=116.3,39.9&markers=116.3,39.9&width=500&height=500&zoom=11" << false;
    // A picture address is stored as written (the key as the selector holds it) and signed when fetched.
    QTest::newRow("panorama: key with blanks") << "panorama" << v2 << " k "
                                               << "http://h/panorama?width=500&height=500&location=116.3,39.9"
                                                  "&poiid=&panoid=&fov=180&ak= k "
                                               << "/panorama?width=500&height=500&location=116.3,39.9"
                                                  "&poiid=&panoid=&fov=180&ak=%20k%20"
                                               << false;
}

void TestRequestBuilder::endpoints()
{
    QFETCH(QString, kind);
    QFETCH(int, api);
    QFETCH(QString, input);
    QFETCH(QString, address);
    QFETCH(QString, sent);
    QFETCH(bool, signable);
    const auto generation = ApiGeneration(api);
    // The unsigned address must match exactly, and its wire form too.
    QCOMPARE(build(kind, input, ServiceEndpoint(QStringLiteral("http://h"), generation)), address);
    QCOMPARE(sentBy(address), sent);
    const QString signedAddress =
        build(kind, input, ServiceEndpoint(QStringLiteral("http://h"), generation, SecurityKey));
    // The signed address is the unsigned one plus "&sn=". The signature is over the wire form, not
    // the address, which matters where they differ, as in the raw distance row.
    QCOMPARE(signedAddress, signable ? address + "&sn=" + RequestSigning::signature(sent, SecurityKey) : address);
    // The signature arrives as sent, last.
    QCOMPARE(sentBy(signedAddress), signable ? sent + signedAddress.mid(address.size()) : sent);
}

void TestRequestBuilder::wireFormIsWhatTheNetworkLayerSends_data()
{
    QTest::addColumn<QString>("value");
    QString printable;
    // 0x21 to 0x7E is every printable ASCII character except the blank, which the Chinese row
    // covers.
    for (char c = 0x21; c < 0x7F; ++c)
        if (c != '#' && c != '&') // a fragment and a parameter break: not parts of one value
            printable += QLatin1Char(c);
    QTest::newRow("printable ASCII") << printable;
    // Escapes already present, in lower case, test that sentPathAndQuery treats them the way QUrl
    // does.
    QTest::newRow("escapes of letters, of syntax, lower-case") << "%41%2d%7e%26%2b%3d%e5%8c%97";
    QTest::newRow("stray percent signs") << "%%4%zz%";
    QTest::newRow("Chinese, blanks, controls") << QStringLiteral("北京 \t路\u00a0");
}

void TestRequestBuilder::wireFormIsWhatTheNetworkLayerSends()
{
    QFETCH(QString, value);
    // raw puts the value in as given; sentPathAndQuery must work out the wire form itself and
    // arrive at what QUrl makes of address.
    RequestBuilder request(QStringLiteral("http://h"), QStringLiteral("/p"));
    request.raw(QStringLiteral("v"), value);
    QCOMPARE(request.sentPathAndQuery(), sentBy(request.address()));
}

void TestRequestBuilder::pointLookupsOfBothPassesAgree_data()
{
    QTest::addColumn<int>("api");
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lng");
    QTest::newRow("old generation") << int(ApiGeneration::V2) << "39.959836"
                                    << "116.31985";
    QTest::newRow("current generation") << int(ApiGeneration::V3) << "39.959836"
                                        << "116.31985";
    QTest::newRow("signs and blanks") << int(ApiGeneration::V3) << "+39.9 "
                                      << "-116.3e0";
}

void TestRequestBuilder::pointLookupsOfBothPassesAgree()
{
    QFETCH(int, api);
    QFETCH(QString, lat);
    QFETCH(QString, lng);
    // The endpoint carries the security key, so the two signatures are compared as well as the
    // addresses.
    const ServiceEndpoint service(QStringLiteral("http://h"), ApiGeneration(api), SecurityKey);
    // A reverse lookup built from separate parts must equal the forward point lookup character for
    // character. The signed, blanked and exponent values show both treat odd input alike.
    QCOMPARE(ReverseLookup::requestUrl(service, CoordinateParts{lat, lng, 0, 0}, QStringLiteral("k")),
             ForwardLookup::pointLookupUrl(service, lat, lng, QStringLiteral("k")));
}

QTEST_GUILESS_MAIN(TestRequestBuilder)
#include "test_requestbuilder.moc"
