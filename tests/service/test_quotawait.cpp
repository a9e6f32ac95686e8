// A pass whose every key is spent waits for the service's next day (midnight,
// Beijing time) and goes on by itself; a stop ends the wait at once. The real
// lookup, store and simulator over loopback; time is a fake clock's.

#include "FakePassClock.h"
#include "Simulator.h"
#include "TempAppDir.h"
#include "core/ListPass.h"
#include "core/PassEngine.h"
#include "core/ResultStore.h"
#include "core/StoreColumns.h"
#include "core/TextListModel.h"
#include "forward/ForwardLookup.h"
#include "service/QuotaRule.h"
#include "service/ServiceSession.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

#include <memory>

namespace Geo = StoreColumns::Geocoding;

namespace {
// The lookup of one address as the forward tab sends it, ended by the quota rule.
class LookupSender : public ItemSender
{
public:
    ServiceSession* session = nullptr;
    QString keys;
    // Builds the request with the key that session->key picks from `keys`. QuotaRule::after then
    // judges the reply. SendAgain calls send again on the same run, so session->key is asked
    // again. Step hands the rule's step to the run. Any other verdict settles a row with the
    // item's address and the answer's longitude, passing true as the second argument when nothing
    // was found.
    void send(ItemRun* run) override
    {
        ForwardLookup::resolve(
            *session, run->item().line(), session->key(keys), run, run->guard([this, run](const ForwardAnswer& answer) {
                const QuotaRule::Verdict verdict = QuotaRule::after(answer.reply, *session, keys);
                if (verdict.kind == QuotaRule::Verdict::SendAgain)
                    send(run);
                else if (verdict.kind == QuotaRule::Verdict::Step)
                    run->finish(verdict.step);
                else
                    run->settle({{QString(Geo::Address), run->item().line()}, {QString(Geo::Longitude), answer.lng}},
                                !answer.found);
            }));
    }
};
} // namespace

class TestQuotaWait : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void resumesAfterMidnight();
    void stopEndsTheWait();
    void dayIsBeijingTime_data();
    void dayIsBeijingTime();

private:
    // Runs the fake clock's due timers while replies come in, until `done`.
    template <typename F> bool runUntil(F done)
    {
        // Measures real time, not the fake clock's, so a pass that never reaches `done` fails the
        // test after 15 seconds instead of hanging.
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            // Advancing by zero fires only the timers already due on the fake clock without moving
            // its time; qWait then lets the event loop deliver the simulator's replies.
            m_clock->advance(0);
            QTest::qWait(5);
            if (waited.elapsed() > 15000)
                return false;
        }
        return true;
    }
    void startWaiting();

    Simulator m_sim;
    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<FakePassClock> m_clock;
    std::unique_ptr<ResultStore> m_store;
    std::unique_ptr<ServiceSession> m_session;
    std::unique_ptr<PassEngine> m_engine;
    std::unique_ptr<TextListModel> m_lines;
    std::unique_ptr<ListPass> m_pass;
    LookupSender m_sender;
};

void TestQuotaWait::initTestCase()
{
    // A zero port means the simulator did not start listening, and every later test would fail
    // with no reply.
    QVERIFY(m_sim.port() > 0);
}

void TestQuotaWait::init()
{
    m_sim.clearFaults();
    m_sim.clearRequests();
    mapsim::Place known;
    known.address = "北京市海淀区上地十街10号";
    known.lng = 116.308;
    known.lat = 40.056;
    known.confidence = 80;
    known.level = "门址";
    m_sim.addPlace(known);

    m_dir = std::make_unique<TempAppDir>();
    // The settings point the session at the simulator's host and turn waitquota on for each test.
    m_dir->writeBytes("service.ini", ("[set]\r\nhost=" + m_sim.host() + "\r\nwaitquota=1\r\n").toUtf8());
    m_clock = std::make_unique<FakePassClock>();
    // 23:50 in Beijing on 1 March 2026.
    m_clock->setEpochMs(QDateTime(QDate(2026, 3, 1), QTime(15, 50), QTimeZone::utc()).toMSecsSinceEpoch());
    m_store = std::make_unique<ResultStore>();
    QVERIFY(m_store->open(m_dir->file("db.dat")));
    m_session = std::make_unique<ServiceSession>(DataDir(m_dir->path()), m_clock.get());
    m_session->attachStore(m_store.get());
    m_engine = std::make_unique<PassEngine>(m_clock.get());
    // The lambda reads m_lines only when the engine calls it, which is after the next line has
    // created the model.
    m_engine->setRemaining([this] { return qint64(m_lines->count()); });
    m_lines = std::make_unique<TextListModel>();
    // The first line matches the place added above; the simulator has no place for the second, so
    // it settles as not found.
    m_lines->setItems({QStringLiteral("北京市海淀区上地十街10号"), QStringLiteral("火星某地")});
    m_sender.session = m_session.get();
    // A single key, so spending it leaves the session with no key to turn to.
    m_sender.keys = QStringLiteral("onlykey01");
    m_pass = std::make_unique<ListPass>(m_engine.get(), &m_sender, m_store.get(), QStringLiteral("t_geocoding"),
                                        m_lines.get(), QVector<TextListModel*>{});
}

void TestQuotaWait::cleanup()
{
    // The pass holds raw pointers to the engine, store and list, so it goes first; the session,
    // attached to the store, goes before the store. The list, clock and directory live on until
    // the next init replaces them.
    m_pass.reset();
    m_engine.reset();
    m_session.reset();
    m_store.reset();
}

void TestQuotaWait::startWaiting()
{
    mapsim::Fault spent;
    spent.kind = mapsim::FaultKind::ErrorStatus;
    // Pushed once, this fault stays in force until clearFaults, which resumesAfterMidnight relies
    // on to bring the quota back.
    spent.count = -1;
    spent.status = 302;
    m_sim.pushFault(spent);
    QVERIFY(m_engine->start());
    QVERIFY(runUntil([this] { return m_engine->state() == PassEngine::State::Pausing; }));
    QVERIFY(m_engine->isWaitingLong());
    // Ten minutes to midnight, and a minute for the service's clock.
    QCOMPARE(m_engine->retryPauseMs(), 11 * 60 * 1000);
    const QString text = m_engine->retryText();
    QVERIFY2(text.contains(QStringLiteral("所有密钥今日配额已用完")) && text.contains(QStringLiteral("天配额超限"))
                 && text.contains(QStringLiteral("11 分 0 秒后自动继续")),
             qPrintable(text));
    // One fake minute later the countdown text must have followed the clock, from 11 minutes to
    // 10.
    m_clock->advance(60 * 1000);
    QVERIFY2(m_engine->retryText().contains(QStringLiteral("10 分 0 秒后自动继续")), qPrintable(m_engine->retryText()));
    // Only the first address was ever sent; nothing is retried during the wait, and both lines are
    // still queued.
    QCOMPARE(m_sim.targets("/geocoder").size(), 1);
    QCOMPARE(m_lines->count(), 2);
}

void TestQuotaWait::resumesAfterMidnight()
{
    startWaiting();
    // The quota returns with the new day.
    m_sim.clearFaults();
    // startWaiting already moved one minute, so this leaves the pause 1 ms short of its end; still
    // Pausing proves it does not end early.
    m_clock->advance(10 * 60 * 1000 - 1);
    QCOMPARE(m_engine->state(), PassEngine::State::Pausing);
    QVERIFY(runUntil([this] {
        // The first 1 ms step reaches the end of the pause; later steps only keep the fake timers
        // running while both replies come in.
        m_clock->advance(1);
        return m_engine->state() == PassEngine::State::Finished;
    }));
    QCOMPARE(m_lines->count(), 0);
    // Two rows, so the not-found address is stored as well as the known one.
    QCOMPARE(m_store->rowCount(QStringLiteral("t_geocoding")).value(), qint64(2));
    // The spent key is fresh again on the new day: it took both addresses.
    for (const QString& target : m_sim.targets("/geocoder"))
        QVERIFY(target.endsWith(QStringLiteral("ak=onlykey01")));
}

void TestQuotaWait::stopEndsTheWait()
{
    startWaiting();
    m_engine->stop();
    // Only zero advances run here, so the engine must go idle on the stop itself and not at
    // midnight.
    QVERIFY(runUntil([this] { return m_engine->isIdle(); }));
    QCOMPARE(m_lines->count(), 2);
    QCOMPARE(m_store->rowCount(QStringLiteral("t_geocoding")).value(), qint64(0));
}

void TestQuotaWait::dayIsBeijingTime_data()
{
    QTest::addColumn<QDateTime>("utc");
    QTest::addColumn<qint64>("msToNextDay");
    QTest::newRow("just before midnight in Beijing")
        << QDateTime(QDate(2026, 3, 1), QTime(15, 59, 59), QTimeZone::utc()) << qint64(1000);
    // A moment exactly at Beijing midnight already belongs to the new day, so the next one is a
    // full 24 hours away, not zero.
    QTest::newRow("midnight in Beijing") << QDateTime(QDate(2026, 3, 1), QTime(16, 0), QTimeZone::utc())
                                         << qint64(24 * 3600 * 1000);
    QTest::newRow("midnight in London") << QDateTime(QDate(2026, 3, 2), QTime(0, 0), QTimeZone::utc())
                                        << qint64(16 * 3600 * 1000);
}

void TestQuotaWait::dayIsBeijingTime()
{
    QFETCH(QDateTime, utc);
    QFETCH(qint64, msToNextDay);
    FakePassClock clock;
    clock.setEpochMs(utc.toMSecsSinceEpoch());
    KeyRing keys(clock);
    QCOMPARE(keys.msUntilNextDay(), msToNextDay);
    // spend reports true only the first time a key is spent on a given day.
    QVERIFY(keys.spend(QStringLiteral("k1")));
    QVERIFY(!keys.spend(QStringLiteral("k1"))); // said once
    // pick reads a comma-and-blank separated list and passes over the spent k1.
    QCOMPARE(keys.pick(QStringLiteral("k1, k2")), QStringLiteral("k2"));
    clock.advance(msToNextDay);
    // After exactly msToNextDay the spend is forgotten and pick again returns the first key.
    QVERIFY(!keys.isSpent(QStringLiteral("k1")));
    QCOMPARE(keys.pick(QStringLiteral("k1, k2")), QStringLiteral("k1"));
}

QTEST_MAIN(TestQuotaWait)
#include "test_quotawait.moc"
