// Reading the two distance replies and building their requests: the rules the
// passes rely on, on small reply texts.

#include "distance/DistanceRows.h"
#include "distance/RouteMatrix.h"

#include <QTest>

class TestDistanceReplies : public QObject
{
    Q_OBJECT

private slots:
    void distanceOf_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("distance");
        QTest::newRow("one distance") << R"({"error":0,"status":"Success","results":[111319.49]})"
                                      << "111319.49";
        QTest::newRow("the first of several") << R"({"error":0,"results":[905044.48,6331.89]})"
                                              << "905044.48";
        QTest::newRow("distance as text") << R"({"error":0,"results":["12.5"]})"
                                          << "12.5";
        QTest::newRow("brackets removed") << R"({"results":["[7]"]})"
                                          << "7";
        QTest::newRow("empty results") << R"({"error":0,"results":[]})"
                                       << "";
        QTest::newRow("no results") << R"({"error":-2,"status":"Failure","message":"waypoints参数错误"})"
                                    << "";
        QTest::newRow("not JSON") << "<html>"
                                  << "";
    }

    void distanceOf()
    {
        QFETCH(QString, reply);
        QFETCH(QString, distance);
        QCOMPARE(DistanceRows::distanceOf(reply), distance);
    }

    void distanceRequest()
    {
        QCOMPARE(DistanceRows::requestUrl(ServiceEndpoint("http://h"), "116.3,39.9", "116.4,40.0", "k"),
                 QString("http://h/telematics/v3/distance?waypoints=116.3,39.9;116.4,40.0&output=json&ak=k"));
        QCOMPARE(DistanceRows::sourceTable("0"), QString("t_geocoding"));
        QCOMPARE(DistanceRows::sourceTable("1"), QString("t_ingeocoding"));
    }

    void routeRequest_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("url");
        QTest::newRow("driving")
            << int(RouteMatrix::Mode::Driving)
            << "http://h/routematrix/v2/driving?origins=39.9,116.3&destinations=40,116.4|40.1,116.5"
               "&ak=k&output=json&tactics=11";
        QTest::newRow("riding") << int(RouteMatrix::Mode::Riding)
                                << "http://h/routematrix/v2/riding?origins=39.9,116.3&destinations=40,116.4|40.1,116.5"
                                   "&ak=k&output=json";
        QTest::newRow("walking")
            << int(RouteMatrix::Mode::Walking)
            << "http://h/routematrix/v2/walking?origins=39.9,116.3&destinations=40,116.4|40.1,116.5"
               "&ak=k&output=json";
    }

    void routeRequest()
    {
        QFETCH(int, mode);
        QFETCH(QString, url);
        // Stored points are longitude first; the route matrix wants latitude first.
        const QStringList to{RouteMatrix::latitudeFirst("116.4,40"), RouteMatrix::latitudeFirst(" 116.5 ，40.1")};
        QCOMPARE(RouteMatrix::requestUrl(ServiceEndpoint("http://h"), RouteMatrix::Mode(mode),
                                         RouteMatrix::latitudeFirst("116.3,39.9"), to, "k", 11),
                 url);
    }

    void routesOf()
    {
        const QString reply = R"({"status":0,"message":"成功","result":[)"
                              R"({"distance":{"text":"2.1公里","value":2113},"duration":{"text":"7分钟","value":420}},)"
                              R"({"distance":{"text":"800米","value":800}}]})";
        const QVector<RouteMatrix::Route> routes = RouteMatrix::routesOf(reply, 3);
        QCOMPARE(routes.size(), 3);
        QCOMPARE(routes.at(0).distanceText, QString("2.1公里"));
        QCOMPARE(routes.at(0).distanceValue, QString("2113"));
        QCOMPARE(routes.at(0).durationText, QString("7分钟"));
        QCOMPARE(routes.at(0).durationValue, QString("420"));
        QCOMPARE(routes.at(1).distanceValue, QString("800"));
        QCOMPARE(routes.at(1).durationValue, QString()); // missing parts stay empty
        QCOMPARE(routes.at(2).distanceText, QString());  // a pair the reply did not answer
        // A reply without result still gives one (empty) route per pair.
        QCOMPARE(RouteMatrix::routesOf(R"({"status":2,"message":"参数错误"})", 2).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestDistanceReplies)
#include "test_distancereplies.moc"
