// Reading the two distance replies and building their requests: the rules the
// passes rely on, on small reply texts.

#include "distance/DistanceRows.h"
#include "distance/RouteMatrix.h"

#include <QTest>

class TestDistanceReplies : public QObject
{
    Q_OBJECT

private slots:
    // The distance is the first entry of "results", taken from a number or from text, with square
    // brackets stripped; an empty array, a missing "results" or a body that is not JSON all give
    // an empty string.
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
        // The two points are joined by a semicolon into waypoints after the endpoint; the flag "0"
        // picks t_geocoding and "1" picks t_ingeocoding.
        QCOMPARE(DistanceRows::requestUrl(ServiceEndpoint("http://h"), "116.3,39.9", "116.4,40.0", "k"),
                 QString("http://h/telematics/v3/distance?waypoints=116.3,39.9;116.4,40.0&output=json&ak=k"));
        QCOMPARE(DistanceRows::sourceTable("0"), QString("t_geocoding"));
        QCOMPARE(DistanceRows::sourceTable("1"), QString("t_ingeocoding"));
    }

    // Only driving carries tactics, here the 11 passed in; riding and walking end at output=json,
    // and destinations are joined by "|".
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
        // Traced: "116.3,39.9" becomes origin "39.9,116.3", "116.4,40" becomes "40,116.4", and "
        // 116.5 ，40.1" becomes "40.1,116.5", so spaces are dropped and a full-width comma splits
        // like an ASCII one.
        QCOMPARE(RouteMatrix::requestUrl(ServiceEndpoint("http://h"), RouteMatrix::Mode(mode),
                                         RouteMatrix::latitudeFirst("116.3,39.9"), to, "k", 11),
                 url);
    }

    void routesOf()
    {
        const QString reply = R"({"status":0,"message":"成功","result":[)"
                              R"({"distance":{"text":"2.1公里","value":2113},"duration":{"text":"7分钟","value":420}},)"
                              R"({"distance":{"text":"800米","value":800}}]})";
        // Asking for 3 routes from a two-entry result still gives 3 Route values; each answered
        // one takes "text" and "value" of distance and duration, with numbers kept as strings such
        // as "2113".
        const QVector<RouteMatrix::Route> routes = RouteMatrix::routesOf(reply, 3);
        QCOMPARE(routes.size(), 3);
        QCOMPARE(routes.at(0).distanceText, QString("2.1公里"));
        QCOMPARE(routes.at(0).distanceValue, QString("2113"));
        QCOMPARE(routes.at(0).durationText, QString("7分钟"));
        QCOMPARE(routes.at(0).durationValue, QString("420"));
        QCOMPARE(routes.at(1).distanceValue, QString("800"));
        QCOMPARE(routes.at(1).durationValue, QString()); // missing parts stay empty
        QVERIFY(!routes.at(0).failed() && !routes.at(1).failed());
        // A pair the reply did not answer is a failure, never a blank route.
        QVERIFY(routes.at(2).failed());
        QCOMPARE(routes.at(2).distanceText, QString());
    }

    // A nonzero status fails every pair with a reason quoting that status and message, even when a
    // result array is present; an unreadable body gets a reason of its own.
    void refusedReplyFailsEveryPair_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("reason");
        QTest::newRow("status 2") << R"({"status":2,"message":"参数错误"})"
                                  << QStringLiteral("未测：地图服务拒绝了请求（状态 2）：参数错误");
        QTest::newRow("status with a result") << R"({"status":1,"message":"服务内部错误","result":[{}, {}]})"
                                              << QStringLiteral("未测：地图服务拒绝了请求（状态 1）：服务内部错误");
        QTest::newRow("not JSON") << "<html>" << QStringLiteral("未测：地图服务的回复无法读取");
    }

    void refusedReplyFailsEveryPair()
    {
        QFETCH(QString, reply);
        QFETCH(QString, reason);
        // Two pairs asked for give two failed routes, each with the row's reason and no distance
        // value.
        const QVector<RouteMatrix::Route> routes = RouteMatrix::routesOf(reply, 2);
        QCOMPARE(routes.size(), 2);
        for (const RouteMatrix::Route& r : routes) {
            QVERIFY(r.failed());
            QCOMPARE(r.failure, reason);
            QVERIFY(r.distanceValue.isEmpty());
        }
    }

    // A point needs two non-empty numeric parts split by an ASCII or full-width comma; an empty
    // text, one part, "," or words all fail.
    void hasPoint_data()
    {
        QTest::addColumn<QString>("lngLat");
        QTest::addColumn<bool>("point");
        QTest::newRow("point") << "116.3,39.9" << true;
        QTest::newRow("full-width comma") << "116.3，39.9" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("one part") << "116.3" << false;
        QTest::newRow("empty parts") << "," << false;
        QTest::newRow("not numbers") << "abc,def" << false;
    }

    void hasPoint()
    {
        QFETCH(QString, lngLat);
        QFETCH(bool, point);
        QCOMPARE(RouteMatrix::hasPoint(lngLat), point);
    }

    // The same tactic 10 gives a preference text for driving, while walking records its mode text
    // and leaves the preference empty.
    void rowKeepsHowItWasMeasured_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("tactic");
        QTest::addColumn<QString>("modeText");
        QTest::addColumn<QString>("preference");
        QTest::newRow("driving") << int(RouteMatrix::Mode::Driving) << 10 << QStringLiteral("驾车")
                                 << QStringLiteral("不走高速");
        QTest::newRow("walking has no preference")
            << int(RouteMatrix::Mode::Walking) << 10 << QStringLiteral("步行") << QString();
    }

    void rowKeepsHowItWasMeasured()
    {
        QFETCH(int, mode);
        QFETCH(int, tactic);
        QFETCH(QString, modeText);
        QFETCH(QString, preference);
        // rowOf writes a pair from its two named points, the route and the measure, here with a
        // default Route; the cells are read back into a column-to-text map so single columns can
        // be compared.
        const StoreRow row = RouteMatrix::rowOf({"A", "116.3,39.9"}, {"B", "116.4,40"}, RouteMatrix::Route{},
                                                RouteMatrix::Measure::of(RouteMatrix::Mode(mode), tactic));
        QMap<QString, QString> cells;
        for (const auto& [column, value] : row)
            cells.insert(column, value.toString());
        QCOMPARE(cells.value("baidumode"), modeText);
        QCOMPARE(cells.value("baidutactics"), preference);
        // A failed pair says why where its distance would be.
        const StoreRow failed =
            RouteMatrix::rowOf({"A", ""}, {"B", "116.4,40"}, RouteMatrix::Route::failedBecause("起点没有坐标"),
                               RouteMatrix::Measure::of(RouteMatrix::Mode(mode), tactic));
        // Only the baidudistance_text column is checked; the reason given to failedBecause comes
        // back behind the same prefix the refused replies use.
        for (const auto& [column, value] : failed) {
            if (column == QLatin1String("baidudistance_text"))
                QCOMPARE(value.toString(), QStringLiteral("未测：起点没有坐标"));
        }
    }
};

// QTEST_GUILESS_MAIN runs every slot under a QCoreApplication, so no window is created.
QTEST_GUILESS_MAIN(TestDistanceReplies)
#include "test_distancereplies.moc"
