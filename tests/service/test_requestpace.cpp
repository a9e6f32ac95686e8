// The pace of the requests on a clock that moves only when the test moves it:
// when each request leaves, at several rates, in bursts, after an idle time,
// per service, slowed down by a busy reply, and without the requests whose
// context has gone.

#include "FakePassClock.h"
#include "service/RequestPace.h"

#include <QObject>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {
using Times = QList<qint64>;

const QString Forward = QStringLiteral("http://127.0.0.1:8080/geocoding/v3/?address=a&output=json&ak=k");
const QString Reverse = QStringLiteral("http://127.0.0.1:8080/reverse_geocoding/v3/?location=1,2&ak=k");

// `count` requests leaving `perGo` at a time, one group every `everyMs` from `fromMs`.
Times groups(int count, int perGo, qint64 everyMs, qint64 fromMs = 0)
{
    Times times;
    for (int i = 0; i < count; ++i)
        times.append(fromMs + (i / perGo) * everyMs);
    return times;
}
} // namespace

class TestRequestPace : public QObject
{
    Q_OBJECT

private slots:
    void whenRequestsLeave_data();
    void whenRequestsLeave();
    void servicesHaveTheirOwnLanes();
    void requestsSentFromARequestKeepThePace();
    void droppedContextTakesNoTurn();
    void serviceOf_data();
    void serviceOf();
};

void TestRequestPace::whenRequestsLeave_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<Times>("scheduledAt"); // one request of one service at each moment
    QTest::addColumn<Times>("busyAt");      // a busy reply of that service at each moment
    QTest::addColumn<Times>("leaveAt");

    QTest::newRow("no pace") << 0.0 << Times(5, 0) << Times{} << Times(5, 0);
    QTest::newRow("1 a second") << 1.0 << Times(4, 0) << Times{} << Times{0, 1050, 2100, 3150};
    // Two in any window: a rate between whole numbers rounds down.
    QTest::newRow("2.5 a second") << 2.5 << Times(5, 0) << Times{} << Times{0, 0, 1050, 1050, 2100};
    QTest::newRow("30 a second, a burst of 65") << 30.0 << Times(65, 0) << Times{} << groups(65, 30, 1050);
    QTest::newRow("0.5 a second") << 0.5 << Times(3, 0) << Times{} << Times{0, 2050, 4100};
    // 1000/0.3 + 50 ms is not whole: the next one waits for the whole millisecond after.
    QTest::newRow("0.3 a second") << 0.3 << Times(3, 0) << Times{} << Times{0, 3384, 6768};
    // Requests as they come, each as soon as the one two before it is out of the window.
    QTest::newRow("2 a second, spread") << 2.0 << Times{0, 600, 900, 1200, 5000} << Times{}
                                        << Times{0, 600, 1050, 1650, 5000};
    // A long idle time saves up nothing: still two in the first window.
    QTest::newRow("2 a second, after an idle time") << 2.0 << Times{0, 0, 60000, 60000, 60000, 60000, 60000} << Times{}
                                                    << Times{0, 0, 60000, 60000, 61050, 61050, 62100};
    // A busy reply halves the pace for ten seconds; then the window holds four again.
    QTest::newRow("4 a second, busy") << 4.0 << Times(30, 0) << Times{0}
                                      << groups(20, 2, 1050) + Times{10000, 10000, 10500, 10500, 11050,
                                                                     11050, 11550, 11550, 12100, 12100};
    // Slowed down in the middle of a burst: the four sent count, and two a window follow.
    QTest::newRow("4 a second, busy after a burst")
        << 4.0 << Times(8, 0) << Times{500} << Times{0, 0, 0, 0, 1050, 1050, 2100, 2100};
    // A pace of one cannot be halved.
    QTest::newRow("1 a second, busy") << 1.0 << Times(3, 0) << Times{0} << Times{0, 1050, 2100};
}

void TestRequestPace::whenRequestsLeave()
{
    QFETCH(double, rate);
    QFETCH(Times, scheduledAt);
    QFETCH(Times, busyAt);
    QFETCH(Times, leaveAt);

    FakePassClock clock;
    RequestPace pace(clock);
    pace.setRate(rate);
    QObject context;
    QList<int> order;
    Times left;
    Times moments = scheduledAt + busyAt;
    std::sort(moments.begin(), moments.end());
    moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
    int next = 0;
    for (const qint64 moment : std::as_const(moments)) {
        clock.advance(moment - clock.nowMs());
        // A busy reply heard at a moment comes before the requests scheduled then.
        if (busyAt.contains(moment))
            pace.slowDown(Forward);
        for (; next < scheduledAt.size() && scheduledAt.at(next) == moment; ++next)
            pace.schedule(Forward, &context, [&, index = next] {
                order.append(index);
                left.append(clock.nowMs());
            });
    }
    clock.advance(120000);

    QCOMPARE(left, leaveAt);
    QList<int> inOrder;
    for (int i = 0; i < scheduledAt.size(); ++i)
        inOrder.append(i);
    QCOMPARE(order, inOrder);
    QCOMPARE(clock.nextDue(), qint64(-1));
}

void TestRequestPace::servicesHaveTheirOwnLanes()
{
    // Two services at one a second, their requests scheduled in turn, one of
    // them told it is busy: neither waits for the other.
    FakePassClock clock;
    RequestPace pace(clock);
    pace.setRate(2);
    QObject context;
    Times forward;
    Times reverse;
    pace.slowDown(Reverse);
    for (int i = 0; i < 4; ++i) {
        pace.schedule(Forward, &context, [&] { forward.append(clock.nowMs()); });
        pace.schedule(Reverse, &context, [&] { reverse.append(clock.nowMs()); });
    }
    clock.advance(60000);
    QCOMPARE(forward, (Times{0, 0, 1050, 1050}));
    QCOMPARE(reverse, (Times{0, 1050, 2100, 3150}));
}

void TestRequestPace::requestsSentFromARequestKeepThePace()
{
    // Each request, as it leaves, schedules the next one (a pass sending the
    // next item): still two in any window, in order.
    FakePassClock clock;
    RequestPace pace(clock);
    pace.setRate(2);
    QObject context;
    Times left;
    int scheduled = 2;
    std::function<void()> go = [&] {
        left.append(clock.nowMs());
        if (scheduled < 6) {
            ++scheduled;
            pace.schedule(Forward, &context, go);
        }
    };
    pace.schedule(Forward, &context, go);
    pace.schedule(Forward, &context, go);
    clock.advance(60000);
    QCOMPARE(left, (Times{0, 0, 1050, 1050, 2100, 2100}));
}

void TestRequestPace::droppedContextTakesNoTurn()
{
    // The second request's window is closed while it waits: it never runs, and
    // the third takes its turn.
    FakePassClock clock;
    RequestPace pace(clock);
    pace.setRate(1);
    QObject kept;
    auto dropped = std::make_unique<QObject>();
    QStringList left;
    pace.schedule(Forward, &kept, [&] { left.append(QStringLiteral("first@%1").arg(clock.nowMs())); });
    pace.schedule(Forward, dropped.get(), [&] { left.append(QStringLiteral("dropped@%1").arg(clock.nowMs())); });
    pace.schedule(Forward, &kept, [&] { left.append(QStringLiteral("third@%1").arg(clock.nowMs())); });
    clock.advance(500);
    dropped.reset();
    clock.advance(60000);
    QCOMPARE(left, (QStringList{"first@0", "third@1050"}));
}

void TestRequestPace::serviceOf_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("service");
    QTest::newRow("address lookup") << Forward << "geocoding";
    QTest::newRow("point lookup") << Reverse << "reverse_geocoding";
    QTest::newRow("older generation") << "https://api.example/geocoder/v2/?address=x"
                                      << "geocoder";
    QTest::newRow("place search") << "http://h/place/v2/search?q=%E5%AD%A6"
                                  << "place";
}

void TestRequestPace::serviceOf()
{
    QFETCH(QString, url);
    QFETCH(QString, service);
    QCOMPARE(RequestPace::serviceOf(url), service);
}

QTEST_GUILESS_MAIN(TestRequestPace)

#include "test_requestpace.moc"
