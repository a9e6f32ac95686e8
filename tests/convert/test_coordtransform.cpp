// The offline formulas and the service's conversion request and reply, without
// widgets. The expected points were computed by a separate implementation of
// the public formulas (Python) and agree with the service's own answer for the
// first point to within a metre.

#include "FakePass.h"
#include "convert/ConvertRequest.h"
#include "convert/CoordTransform.h"
#include "convert/ListConversion.h"
#include "service/MapServiceClient.h"

#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(CoordSystem)

class TestCoordTransform : public QObject
{
    Q_OBJECT

private slots:
    void knownPoints_data();
    void knownPoints();
    void roundTrips_data();
    void roundTrips();
    void sameSystemKeepsPoint();
    void edgesOfTheBox_data();
    void edgesOfTheBox();
    void requestAddress_data();
    void requestAddress();
    void readsReplies_data();
    void readsReplies();
    void offlineListIsOneStep();
};

void TestCoordTransform::knownPoints_data()
{
    QTest::addColumn<double>("lng");
    QTest::addColumn<double>("lat");
    QTest::addColumn<QString>("gcj");
    QTest::addColumn<QString>("bd");
    // Inside China the national offset and the service's shift both apply.
    QTest::newRow("Wuhan, the check value") << 114.21892734521 << 29.575429778924 << "114.224300,29.572845"
                                            << "114.230747,29.579080";
    QTest::newRow("Beijing") << 116.397128 << 39.916527 << "116.403372,39.917931"
                             << "116.409739,39.924269";
    QTest::newRow("Shanghai") << 121.473701 << 31.230416 << "121.478224,31.228474"
                              << "121.484782,31.234327";
    QTest::newRow("Urumqi") << 87.617733 << 43.792818 << "87.620582,43.794043"
                            << "87.627015,43.800164";
    // Outside it the national offset does not; the service's shift does.
    QTest::newRow("Paris") << 2.294481 << 48.858370 << "2.294481,48.858370"
                           << "2.300875,48.864391";
    QTest::newRow("New York") << -74.0445 << 40.6892 << "-74.044500,40.689200"
                              << "-74.038127,40.694988";
    QTest::newRow("Sydney") << 151.2153 << -33.8568 << "151.215300,-33.856800"
                            << "151.221856,-33.850481";
}

void TestCoordTransform::knownPoints()
{
    QFETCH(double, lng);
    QFETCH(double, lat);
    QFETCH(QString, gcj);
    QFETCH(QString, bd);
    const auto text = [](GeoPoint p) { return CoordTransform::text(p.lng) + ',' + CoordTransform::text(p.lat); };
    const GeoPoint wgs{lng, lat};
    QCOMPARE(text(CoordTransform::convert(wgs, CoordSystem::Wgs84, CoordSystem::Gcj02)), gcj);
    QCOMPARE(text(CoordTransform::convert(wgs, CoordSystem::Wgs84, CoordSystem::Bd09)), bd);
}

void TestCoordTransform::roundTrips_data()
{
    QTest::addColumn<CoordSystem>("from");
    QTest::addColumn<CoordSystem>("via");
    QTest::newRow("WGS-84 through GCJ-02") << CoordSystem::Wgs84 << CoordSystem::Gcj02;
    QTest::newRow("BD-09 through WGS-84") << CoordSystem::Bd09 << CoordSystem::Wgs84;
    QTest::newRow("GCJ-02 through BD-09") << CoordSystem::Gcj02 << CoordSystem::Bd09;
    QTest::newRow("WGS-84 through BD-09") << CoordSystem::Wgs84 << CoordSystem::Bd09;
}

void TestCoordTransform::roundTrips()
{
    QFETCH(CoordSystem, from);
    QFETCH(CoordSystem, via);
    // Across the whole box and beyond it: the ways back are solved, not
    // approximated in one step (which misses by up to 1e-5 degrees).
    for (double lng = 70.0; lng <= 140.0; lng += 3.7) {
        for (double lat = 2.0; lat <= 56.0; lat += 2.9) {
            const GeoPoint p{lng, lat};
            const GeoPoint back = CoordTransform::convert(CoordTransform::convert(p, from, via), via, from);
            if (std::fabs(back.lng - p.lng) > 1e-7 || std::fabs(back.lat - p.lat) > 1e-7)
                QFAIL(qPrintable(QStringLiteral("%1,%2 came back as %3,%4")
                                     .arg(lng, 0, 'f', 6)
                                     .arg(lat, 0, 'f', 6)
                                     .arg(back.lng, 0, 'f', 9)
                                     .arg(back.lat, 0, 'f', 9)));
        }
    }
}

void TestCoordTransform::sameSystemKeepsPoint()
{
    const GeoPoint p{116.3, 39.9};
    for (CoordSystem s : {CoordSystem::Wgs84, CoordSystem::Gcj02, CoordSystem::Bd09}) {
        const GeoPoint q = CoordTransform::convert(p, s, s);
        QCOMPARE(q.lng, p.lng);
        QCOMPARE(q.lat, p.lat);
    }
}

void TestCoordTransform::edgesOfTheBox_data()
{
    QTest::addColumn<double>("lng");
    QTest::addColumn<double>("lat");
    QTest::addColumn<bool>("outside");
    // Just inside each edge the offset carries the point across it (the
    // national point lies outside the box): the way back still finds it.
    QTest::newRow("west edge") << 73.66 << 39.0 << false;
    QTest::newRow("east edge") << 135.0499 << 48.0 << false;
    QTest::newRow("north edge") << 120.0 << 53.5499 << false;
    QTest::newRow("south edge") << 110.0 << 3.8605 << false;
    // Outside: no offset either way, the point is left as it is. (Within the
    // offset's reach of an edge a national point outside the box may also be
    // the image of one inside; the one inside is taken.)
    QTest::newRow("west of the box") << 73.659 << 39.0 << true;
    QTest::newRow("north of the box") << 120.0 << 53.56 << true;
    QTest::newRow("Paris") << 2.294481 << 48.858370 << true;
}

void TestCoordTransform::edgesOfTheBox()
{
    QFETCH(double, lng);
    QFETCH(double, lat);
    QFETCH(bool, outside);
    const GeoPoint wgs{lng, lat};
    for (CoordSystem other : {CoordSystem::Gcj02, CoordSystem::Bd09}) {
        bool there = !outside;
        const GeoPoint converted = CoordTransform::convert(wgs, CoordSystem::Wgs84, other, &there);
        QCOMPARE(there, outside);
        bool back = !outside;
        const GeoPoint p = CoordTransform::convert(converted, other, CoordSystem::Wgs84, &back);
        QCOMPARE(back, outside);
        // Within a hundredth of a metre, where the way back was a kilometre off.
        QVERIFY2(std::fabs(p.lng - lng) < 1e-7 && std::fabs(p.lat - lat) < 1e-7,
                 qPrintable(QStringLiteral("%1,%2 came back as %3,%4")
                                .arg(lng, 0, 'f', 6)
                                .arg(lat, 0, 'f', 6)
                                .arg(p.lng, 0, 'f', 9)
                                .arg(p.lat, 0, 'f', 9)));
    }
    if (outside) {
        const GeoPoint gcj = CoordTransform::convert(wgs, CoordSystem::Wgs84, CoordSystem::Gcj02);
        QCOMPARE(gcj.lng, lng);
        QCOMPARE(gcj.lat, lat);
    }
}

void TestCoordTransform::requestAddress_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("url");
    QTest::newRow("receiver") << 0 << "114.324821"
                              << "http://h/ag/coord/convert?from=0&to=4&x=114.324821&y=22.605812";
    QTest::newRow("other maps") << 2 << "114.324821"
                                << "http://h/ag/coord/convert?from=2&to=4&x=114.324821&y=22.605812";
    // A stray character cannot cut the query.
    QTest::newRow("hash in a part") << 0 << "114.3#&"
                                    << "http://h/ag/coord/convert?from=0&to=4&x=114.3%23%26&y=22.605812";
}

void TestCoordTransform::requestAddress()
{
    QFETCH(int, from);
    QFETCH(QString, x);
    QFETCH(QString, url);
    QCOMPARE(ConvertRequest::url(QStringLiteral("http://h"), from, x, ConvertRequest::fixedY()), url);
}

void TestCoordTransform::readsReplies_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("http");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("failure");
    // "MTE0LjMzNjcxMzg5MTk=" is base64 of "114.3367138919".
    QTest::newRow("converted") << true << 200
                               << QByteArray(R"({"error":0,"x":"MTE0LjMzNjcxMzg5MTk=","y":"MjIuNjA5NjQ3MDQ3MTE="})")
                               << "114.336714,22.609647"
                               << "";
    QTest::newRow("refused") << true << 200 << QByteArray(R"({"error":1,"msg":"invalid x or y"})") << ""
                             << "error 1：invalid x or y";
    QTest::newRow("refused without a message") << true << 200 << QByteArray(R"({"error":2})") << ""
                                               << "error 2";
    QTest::newRow("not base64") << true << 200 << QByteArray(R"({"error":0,"x":"*?*","y":"MjIu"})") << ""
                                << "回复无法读取";
    QTest::newRow("base64 of words") << true << 200 << QByteArray(R"({"error":0,"x":"YWJj","y":"YWJj"})") << ""
                                     << "回复无法读取";
    QTest::newRow("cut off") << true << 200 << QByteArray(R"({"error":0,"x":"MTE0)") << ""
                             << "回复无法读取";
    QTest::newRow("http error") << false << 500 << QByteArray("<html>") << ""
                                << "HTTP 500";
}

void TestCoordTransform::readsReplies()
{
    QFETCH(bool, ok);
    QFETCH(int, http);
    QFETCH(QByteArray, body);
    QFETCH(QString, point);
    QFETCH(QString, failure);
    ServiceReply reply;
    reply.ok = ok;
    reply.httpStatus = http;
    reply.body = body;
    const ConvertRequest::Answer answer = ConvertRequest::read(reply);
    QCOMPARE(answer.converted, failure.isEmpty());
    QCOMPARE(answer.failure, failure);
    if (answer.converted)
        QCOMPARE(CoordTransform::text(answer.point.lng) + ',' + CoordTransform::text(answer.point.lat), point);
}

void TestCoordTransform::offlineListIsOneStep()
{
    // Offline the whole list is one step of the conversion's pass: every line
    // keeps its place, a line that is not a point says so, and the end is told once.
    FakePassClock clock;
    ListConversion conversion(nullptr, &clock);
    QList<bool> ends;
    connect(&conversion, &ListConversion::finished, this, [&](bool stopped) { ends << stopped; });
    ListConversion::Settings settings;
    settings.method = ConvertMethod::Offline;
    conversion.start({"116.3,39.9", "not a point", "116.4,40.0"}, settings);
    QVERIFY(conversion.isRunning());
    QCOMPARE(conversion.engine()->state(), PassEngine::State::Running);
    QVERIFY(conversion.results().at(0).state == ConvertedPoint::State::Waiting); // told from the event loop
    clock.advance(0);
    QVERIFY(!conversion.isRunning());
    QCOMPARE(conversion.engine()->state(), PassEngine::State::Finished);
    QCOMPARE(ends, QList<bool>{false});
    QCOMPARE(conversion.converted(), 2);
    QCOMPARE(conversion.failed(), 1);
    QVERIFY(conversion.results().at(1).state == ConvertedPoint::State::NotAPoint);
    QVERIFY(conversion.results().at(2).state == ConvertedPoint::State::Converted);
}

QTEST_APPLESS_MAIN(TestCoordTransform)
#include "test_coordtransform.moc"
