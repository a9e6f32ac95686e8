// The pass engine and the pass over a waiting list, as tables on a fake clock
// and a fake sender: late and out-of-order replies, a stop with items out, a
// refusal in the middle, retries in place with their pauses, a refused store,
// lists that cannot be saved, lines edited while items are out, and kill
// points: after every step, every line is in its list file or a row, and the
// address and other-info lists stay lined up. The real store and real list
// files; no wall clock.

#include "FakePass.h"
#include "TempAppDir.h"
#include "TestHelpers.h"
#include "core/ListJournal.h"
#include "core/ListPass.h"
#include "core/PassEngine.h"
#include "core/ResultStore.h"
#include "core/TextListModel.h"

#include <QRandomGenerator>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {
// The engine's tick interval and the default step of pump(); with an allowance of 1, two sends lie
// exactly this far apart on the fake clock.
constexpr int TickMs = 500;
// The store table the pass writes its rows into and that storedRows reads back.
const QString Table = QStringLiteral("t_geocoding");
} // namespace

// Each test function gets a fresh directory, store, clock, engine and pass from init(). The pass
// takes addresses from m_lines and the paired other-info lines from m_infos, and it saves both
// through the hook set in init().
class TestPassEngine : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this before every test function and every data row, so no state from one row
    // reaches the next.
    void init();
    void cleanup();

    void repliesInAnyOrderStoreInListOrder_data();
    void repliesInAnyOrderStoreInListOrder();
    void stopKeepsTheLinesOfItemsOut_data();
    void stopKeepsTheLinesOfItemsOut();
    void refusalInTheMiddleStops();
    void retryInPlace_data();
    void retryInPlace();
    void stopDuringRetryPauseEndsAtOnce();
    void countsGoOnAfterAStop();
    void refusedStoreKeepsEveryLine();
    void unsavableListsStop();
    void linesEditedWhileItemsAreOut();
    void blankLinesGoWithoutRequest();
    void killPointsLoseNothing_data();
    void killPointsLoseNothing();
    void allowanceFollowsThePace_data();
    void allowanceFollowsThePace();
    void stepExceptionStopsAndStartsAgain();
    void startWhileStopping_data();
    void startWhileStopping();

private:
    void setUp(const QStringList& lines, int allowance);
    // A start with no pump yet has not run a step, so the single pump lets the first step send up
    // to the allowance.
    void startPass();
    // Advancing the fake clock fires every timer that has come due, which is how the engine's
    // ticks and retry pauses run here.
    void pump(qint64 ms = TickMs) { m_clock->advance(ms); }
    // The item's row: its address and the other-info line beside it now.
    StoreRow rowOf(ItemRun* item) const;
    // The row is built at settle time, not at send time, so the info is the one beside the item's
    // row now.
    void settle(ItemRun* item, bool failure = false) { m_sender.settle(item, rowOf(item), failure); }
    // The address column of each stored row, in the order storedRows returns them.
    QStringList storedAddresses() const;
    // Every line is in its list file or a row, and the files and rows keep their pairs.
    void checkNothingLost(const QString& when);
    QString path(const QString& name) const { return m_dir->file(name); }
    // The lines of a list file that are not done.
    QStringList listFile(const QString& name) const
    {
        QStringList lines;
        qint64 fileLines = 0;
        // A failed load gives a one-line marker list, so a comparison with an empty or expected
        // list fails instead of passing silently.
        return ListJournal::load(path(name), &lines, &fileLines) ? lines : QStringList{QStringLiteral("(unreadable)")};
    }

    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<ResultStore> m_store;
    std::unique_ptr<FakePassClock> m_clock;
    std::unique_ptr<PassEngine> m_engine;
    // Held by value and reassigned in init(), so the items out and the send logs start empty for
    // each test.
    FakeItemSender m_sender;
    std::unique_ptr<ListPass> m_pass;
    std::unique_ptr<TextListModel> m_lines;
    std::unique_ptr<TextListModel> m_infos;
    // The pass reads this through a callback each time it asks, so a test can set it after the
    // pass is built.
    int m_allowance = 1;
    // Not empty makes the save hook fail with this text before any file is written.
    QString m_saveFailure;
    bool m_checkSaves = false;
    // checkNothingLost looks for each of these lines; a test that deletes a line on purpose must
    // drop it here.
    QStringList m_all; // every line the pass was given
    // Reasons from the stopped signal. A plain stop() in these tests adds none; only refusals,
    // store failures, save failures and exceptions do.
    QStringList m_stops;
    int m_ranOut = 0;
    int m_saves = 0;
};

void TestPassEngine::init()
{
    m_dir = std::make_unique<TempAppDir>();
    m_store = std::make_unique<ResultStore>();
    QVERIFY(m_store->open(m_dir->file("db.dat")));
    m_clock = std::make_unique<FakePassClock>();
    m_sender = FakeItemSender();
    m_sender.clock = m_clock.get();
    m_lines = std::make_unique<TextListModel>();
    m_infos = std::make_unique<TextListModel>();
    m_engine = std::make_unique<PassEngine>(m_clock.get());
    // The tick length comes through a callback, so the engine can ask for it again at each tick.
    m_engine->setTickInterval([] { return TickMs; });
    // The engine asks for the remaining count through this callback, so the count follows edits to
    // m_lines made during a pass.
    m_engine->setRemaining([this] { return qint64(m_lines->count()); });
    connect(m_engine.get(), &PassEngine::stopped, this, [this](const QString& reason) { m_stops << reason; });
    connect(m_engine.get(), &PassEngine::ranOut, this, [this] { ++m_ranOut; });
    // The pass is given raw pointers to the engine, sender, store and both models; the info models
    // listed here move in step with the address model.
    m_pass = std::make_unique<ListPass>(m_engine.get(), &m_sender, m_store.get(), Table, m_lines.get(),
                                        QVector<TextListModel*>{m_infos.get()});
    m_pass->setAllowance([this] { return m_allowance; });
    // The pass calls this to write its lists. A failed Outcome stops the pass with its text, as
    // unsavableListsStop checks.
    m_pass->setSaveLists([this]() -> Outcome {
        if (!m_saveFailure.isEmpty())
            return Outcome(FailureKind::FileCreate, m_saveFailure);
        // A kill just before the save and just after it.
        if (m_checkSaves)
            checkNothingLost(QStringLiteral("before save %1").arg(m_saves));
        // Counts only the saves that got past the failure check; the count labels the kill-point
        // checks.
        ++m_saves;
        // The address list is written first. If it fails, the info list is not written and the
        // failure is returned at once.
        if (Outcome saved = ListJournal::saveWhole(path("address.txt"), m_lines->toStringList()); !saved)
            return saved;
        if (Outcome saved = ListJournal::saveWhole(path("elseinfo.txt"), m_infos->toStringList()); !saved)
            return saved;
        // The second check stands for a kill just after both files are complete.
        if (m_checkSaves)
            checkNothingLost(QStringLiteral("after save %1").arg(m_saves));
        return {};
    });
    // Reset here because the QObject lives across all test functions and rows.
    m_allowance = 1;
    m_saveFailure.clear();
    m_checkSaves = false;
    m_stops.clear();
    m_ranOut = 0;
    m_saves = 0;
}

void TestPassEngine::cleanup()
{
    // The pass goes first because it points at the engine, sender, store and models; the store
    // closes before its directory is removed.
    m_pass.reset();
    m_engine.reset();
    m_lines.reset();
    m_infos.reset();
    m_clock.reset();
    m_store.reset();
    m_dir.reset();
}

void TestPassEngine::setUp(const QStringList& lines, int allowance)
{
    m_all = lines;
    QStringList infos;
    // A blank address gets an empty info instead of the prefixed one, so the two lists keep the
    // same length.
    for (const QString& line : lines)
        infos << (line.isEmpty() ? QString() : QStringLiteral("信息") + line);
    m_lines->setItems(lines);
    m_infos->setItems(infos);
    m_allowance = allowance;
    // saveWhole writes the whole list and leaves no journal, so the first load sees exactly these
    // lines.
    QVERIFY(ListJournal::saveWhole(path("address.txt"), lines));
    QVERIFY(ListJournal::saveWhole(path("elseinfo.txt"), infos));
}

void TestPassEngine::startPass()
{
    QVERIFY(m_engine->start());
    QCOMPARE(m_engine->state(), PassEngine::State::Running);
    pump();
}

StoreRow TestPassEngine::rowOf(ItemRun* item) const
{
    // A row that is negative or past the end of m_infos gives an empty info instead of reading out
    // of range.
    const int row = item->item().currentRow();
    // If a line was inserted above the item while it was out, currentRow has moved, and the info
    // still comes from the item's own pair.
    return {{QStringLiteral("baiduaddress"), item->item().line()},
            {QStringLiteral("baiduelseinfo"), row >= 0 && row < m_infos->count() ? m_infos->at(row) : QString()}};
}

QStringList TestPassEngine::storedAddresses() const
{
    QStringList out;
    for (const QVariantMap& row : storedRows(m_store.get(), Table))
        out << row.value("baiduaddress").toString();
    return out;
}

void TestPassEngine::checkNothingLost(const QString& when)
{
    QStringList addresses;
    QStringList infos;
    qint64 fileLines = 0;
    // The same loader as the app, so lines a journal marks done count as gone from the file.
    QVERIFY2(ListJournal::load(path("address.txt"), &addresses, &fileLines), qPrintable(when));
    QVERIFY2(ListJournal::load(path("elseinfo.txt"), &infos, &fileLines), qPrintable(when));
    // Both files must hold the same number of waiting lines, and each info must match the address
    // at the same index, as setUp made them.
    QVERIFY2(addresses.size() == infos.size(), qPrintable(when));
    for (int i = 0; i < addresses.size(); ++i)
        QVERIFY2(infos.at(i) == QStringLiteral("信息") + addresses.at(i), qPrintable(when));
    // Waiting lines plus stored addresses. For example, with a,b,c given, a stored and b,c in the
    // file, kept is a,b,c and the check passes.
    QStringList kept = addresses;
    for (const QVariantMap& row : storedRows(m_store.get(), Table)) {
        const QString address = row.value("baiduaddress").toString();
        // A row must also carry the info of its own address, not that of a neighbour.
        QVERIFY2(row.value("baiduelseinfo").toString() == QStringLiteral("信息") + address, qPrintable(when));
        kept << address;
    }
    for (const QString& line : std::as_const(m_all))
        QVERIFY2(kept.contains(line), qPrintable(when + QStringLiteral(": lost ") + line));
}

void TestPassEngine::repliesInAnyOrderStoreInListOrder_data()
{
    QTest::addColumn<int>("allowance");
    QTest::addColumn<int>("count");
    // Example: with 4 items out, pick 0 answers index 0, pick 1 answers index 3 and pick 2 answers
    // index 2.
    QTest::addColumn<int>("pick"); // which item out is answered: 0 the first, 1 the last, 2 the middle
    QTest::newRow("one at a time") << 1 << 4 << 0;
    QTest::newRow("in order") << 3 << 7 << 0;
    QTest::newRow("last first") << 3 << 7 << 1;
    QTest::newRow("middle first") << 4 << 9 << 2;
    QTest::newRow("more allowed than lines") << 10 << 3 << 1;
}

void TestPassEngine::repliesInAnyOrderStoreInListOrder()
{
    QFETCH(int, allowance);
    QFETCH(int, count);
    QFETCH(int, pick);
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("地址%1").arg(i);
    setUp(lines, allowance);
    startPass();
    int mostOut = 0;
    // The guard ends a pass that never goes idle after 1000 rounds, instead of hanging the test.
    for (int guard = 0; !m_engine->isIdle() && guard < 1000; ++guard) {
        const QList<ItemRun*> out = m_sender.out();
        // The pass never has more items out than the allowance.
        QVERIFY(out.size() <= allowance);
        mostOut = qMax(mostOut, int(out.size()));
        if (!out.isEmpty()) {
            const int at = pick == 0 ? 0 : pick == 1 ? int(out.size()) - 1 : int(out.size()) / 2;
            settle(out.at(at));
        }
        pump();
    }
    QCOMPARE(m_engine->state(), PassEngine::State::Finished);
    // Replies come in any order, but rows are stored in list order, with ids running 1, 2, 3 and
    // so on.
    QCOMPARE(storedAddresses(), lines);
    const auto rows = storedRows(m_store.get(), Table);
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(rows.at(i).value("id").toInt(), i + 1);
    QCOMPARE(m_sender.sentLines, lines); // each line once, in list order
    // The allowance is reached when there are enough lines: 10 allowed with 3 lines peaks at 3.
    QCOMPARE(mostOut, qMin(allowance, count));
    QVERIFY(m_lines->isEmpty());
    QVERIFY(m_infos->isEmpty());
    QVERIFY(listFile("address.txt").isEmpty());
    // A pass that runs out of lines signals ranOut once and no stop reason.
    QCOMPARE(m_ranOut, 1);
    QVERIFY(m_stops.isEmpty());
    QCOMPARE(m_engine->progress().done(), qint64(count));
    QCOMPARE(m_engine->progress().total(), qint64(count));
    if (allowance == 1) {
        // Without a pace the next item waits for the pass's own tick after the reply.
        for (int i = 1; i < m_sender.sentAtMs.size(); ++i)
            QCOMPARE(m_sender.sentAtMs.at(i) - m_sender.sentAtMs.at(i - 1), qint64(TickMs));
    }
}

void TestPassEngine::stopKeepsTheLinesOfItemsOut_data()
{
    QTest::addColumn<int>("allowance");
    QTest::newRow("one out") << 1;
    QTest::newRow("three out") << 3;
    QTest::newRow("five out") << 5;
}

void TestPassEngine::stopKeepsTheLinesOfItemsOut()
{
    QFETCH(int, allowance);
    setUp({"a", "b", "c", "d", "e", "f"}, allowance);
    startPass();
    QCOMPARE(m_sender.out().size(), allowance);
    if (allowance > 1)
        settle(m_sender.out().at(1)); // b's reply comes first; it waits for a
    // The stop is seen at once; the item under way still gets its row.
    m_engine->stop();
    QCOMPARE(m_engine->state(), PassEngine::State::Stopping);
    // After the stop, the answer to a still lands: a is stored, then b, which was waiting behind
    // it.
    settle(m_sender.out().at(0));
    pump();
    QCOMPARE(m_engine->state(), PassEngine::State::Idle);
    const QStringList stored = allowance > 1 ? QStringList{"a", "b"} : QStringList{"a"};
    QCOMPARE(storedAddresses(), stored);
    // Items past a and b are aborted. Five out gives 3; one out gives max(0, -1) = 0.
    QCOMPARE(m_sender.aborted(), qMax(0, allowance - 2)); // the others were dropped
    QStringList waiting = QStringList{"a", "b", "c", "d", "e", "f"}.mid(int(stored.size()));
    QCOMPARE(m_lines->toStringList(), waiting);
    // The file agrees with the model, so a kill here would lose no waiting line.
    QCOMPARE(listFile("address.txt"), waiting);
    QCOMPARE(m_infos->count(), waiting.size());
    QCOMPARE(m_infos->at(0), QStringLiteral("信息") + waiting.at(0));
    QVERIFY(m_stops.isEmpty());
    QCOMPARE(m_ranOut, 0);
    QCOMPARE(m_pass->inFlight(), 0);
    // Started again, the pass goes on with the first line that waits.
    startPass();
    // On the new start, the first item sent is the first line still waiting.
    QCOMPARE(m_sender.out().at(0)->item().line(), waiting.at(0));
}

void TestPassEngine::refusalInTheMiddleStops()
{
    setUp({"a", "b", "c", "d"}, 3);
    startPass();
    QList<ItemRun*> out = m_sender.out();
    QCOMPARE(out.size(), 3);
    // The answer to c is held, because b before it is refused next.
    settle(out.at(2));
    const QString refusal = QStringLiteral("服务拒绝了请求：配额已用完");
    m_sender.finish(out.at(1), PassStep::stopped(refusal));
    pump();
    // The refusal waits until a, which was sent before it, is settled.
    QCOMPARE(m_engine->state(), PassEngine::State::Running); // a is still out
    settle(out.at(0));
    pump();
    QCOMPARE(m_engine->state(), PassEngine::State::Idle);
    QCOMPARE(m_stops, QStringList{refusal});
    QCOMPARE(storedAddresses(), QStringList{"a"});
    // Only a was stored; b was refused, and c stays waiting even though it was answered, because
    // it came after the refusal.
    QCOMPARE(m_lines->toStringList(), QStringList({"b", "c", "d"}));
    QCOMPARE(m_infos->toStringList(), QStringList({"信息b", "信息c", "信息d"}));
    // d is never sent: nothing goes out after a refusal.
    QCOMPARE(m_sender.sentLines, QStringList({"a", "b", "c"})); // nothing sent after the refusal
    QCOMPARE(m_ranOut, 0);
}

void TestPassEngine::retryInPlace_data()
{
    QTest::addColumn<int>("baseMs");
    QTest::addColumn<QList<int>>("pauses");
    QTest::newRow("one retry") << 1000 << QList<int>{1000};
    QTest::newRow("the pause doubles") << 1000 << QList<int>{1000, 2000, 4000, 8000};
    // The pause doubles from the base and stops at 30 s: 10000, 20000, then 40000 capped to 30000,
    // and 30000 again.
    QTest::newRow("up to 30 s") << 10000 << QList<int>{10000, 20000, 30000, 30000};
}

void TestPassEngine::retryInPlace()
{
    QFETCH(int, baseMs);
    QFETCH(QList<int>, pauses);
    m_engine->setRetryBaseMs(baseMs);
    setUp({"a", "b"}, 2);
    startPass();
    settle(m_sender.out().at(1)); // b is answered; it waits for a
    for (int i = 0; i < pauses.size(); ++i) {
        const int sent = int(m_sender.sentLines.size());
        // Each round fails a again while b's answer waits behind it.
        m_sender.finish(m_sender.out().at(0), PassStep::retry(QStringLiteral("HTTP 500")));
        QCOMPARE(m_engine->state(), PassEngine::State::Pausing);
        QCOMPARE(m_engine->attempts(), i + 1);
        QCOMPARE(m_engine->retryPauseMs(), pauses.at(i));
        QCOMPARE(
            m_engine->retryText(),
            QStringLiteral("正在查询中....第 %1 次未成功：HTTP 500，%2 秒后重试").arg(i + 1).arg(pauses.at(i) / 1000));
        QVERIFY(storedAddresses().isEmpty());
        const qint64 failedAt = m_clock->nowMs();
        // One millisecond short of the pause sends nothing; the last millisecond resends a, so the
        // pause is exact on the fake clock.
        pump(pauses.at(i) - 1);
        QCOMPARE(m_sender.sentLines.size(), sent); // the pause is not over
        pump(1);
        QCOMPARE(m_sender.sentLines.size(), sent + 1);
        QCOMPARE(m_sender.sentLines.last(), QString("a")); // the same item, in its place
        QCOMPARE(m_sender.sentAtMs.last() - failedAt, qint64(pauses.at(i)));
    }
    settle(m_sender.out().at(0));
    // A success clears the attempt count and the retry caption.
    QCOMPARE(m_engine->attempts(), 0);
    QVERIFY(m_engine->retryText().isEmpty());
    pump();
    QCOMPARE(m_engine->state(), PassEngine::State::Finished);
    QCOMPARE(storedAddresses(), QStringList({"a", "b"}));
    // The progress keeps the total number of retries made in the pass.
    QCOMPARE(m_engine->progress().retries(), qint64(pauses.size()));
}

void TestPassEngine::stopDuringRetryPauseEndsAtOnce()
{
    setUp({"a"}, 1);
    startPass();
    m_sender.finish(m_sender.out().at(0), PassStep::retry(QStringLiteral("HTTP 500")));
    QCOMPARE(m_engine->retryPauseMs(), 1000);
    // A stop during the retry pause ends the pass on the next timer run without resending a.
    m_engine->stop();
    QCOMPARE(m_engine->state(), PassEngine::State::Stopping);
    // Zero milliseconds is enough: the stop does not wait for the pause to end.
    pump(0);
    QCOMPARE(m_engine->state(), PassEngine::State::Idle);
    QCOMPARE(m_sender.sentLines, QStringList{"a"});
    // a was never stored, so it stays in the list for a later start.
    QCOMPARE(m_lines->toStringList(), QStringList{"a"});
    QVERIFY(m_stops.isEmpty());
}

// "57 / 2,019" stays 57 done when the same list is started again after a stop;
// a pass that ran out starts its count afresh.
void TestPassEngine::countsGoOnAfterAStop()
{
    setUp({"a", "b", "c", "d"}, 1);
    startPass();
    // The reply to a and one tick send b; the stop then lets b finish, so 2 are done.
    settle(m_sender.out().at(0));
    pump();
    m_engine->stop();
    settle(m_sender.out().at(0));
    pump();
    QVERIFY(m_engine->isIdle());
    QCOMPARE(m_engine->progress().done(), qint64(2));

    startPass();
    // A start after a stop keeps the done count and the total of the same list.
    QCOMPARE(m_engine->progress().done(), qint64(2));
    QCOMPARE(m_engine->progress().total(), qint64(4));
    for (int i = 0; i < 2; ++i) {
        settle(m_sender.out().at(0));
        pump();
    }
    QCOMPARE(m_engine->state(), PassEngine::State::Finished);
    QCOMPARE(m_engine->progress().done(), qint64(4));

    // After Finished, a new list starts the count from 0 with its own total.
    m_lines->setItems({"e"});
    startPass();
    QCOMPARE(m_engine->progress().done(), qint64(0));
    QCOMPARE(m_engine->progress().total(), qint64(1));
}

void TestPassEngine::refusedStoreKeepsEveryLine()
{
    // The store refuses inserts into this table with this message.
    QVERIFY(refuseInserts(m_dir->file("db.dat"), Table, "disk is full"));
    setUp({"a", "b", "c"}, 2);
    startPass();
    settle(m_sender.out().at(1));
    settle(m_sender.out().at(0));
    // Both answers are in, but the insert fails, so the pass stops with the store's text and keeps
    // every line waiting.
    pump();
    QCOMPARE(m_engine->state(), PassEngine::State::Idle);
    QCOMPARE(m_stops.size(), 1);
    QVERIFY2(m_stops.at(0).contains("disk is full"), qPrintable(m_stops.at(0)));
    QVERIFY(storedAddresses().isEmpty());
    QCOMPARE(m_lines->toStringList(), QStringList({"a", "b", "c"}));
    QCOMPARE(m_infos->toStringList(), QStringList({"信息a", "信息b", "信息c"}));
    QCOMPARE(m_pass->inFlight(), 0);
}

void TestPassEngine::unsavableListsStop()
{
    setUp({"a", "b"}, 2);
    m_saveFailure = QStringLiteral("address.txt: 拒绝访问");
    startPass();
    // The failed save stops the pass within the first pump and before any send, so the lists are
    // saved before items go out.
    QCOMPARE(m_engine->state(), PassEngine::State::Idle);
    QCOMPARE(m_stops.size(), 1);
    QVERIFY(m_stops.at(0).contains(m_saveFailure));
    QVERIFY(m_sender.sentLines.isEmpty());
    QCOMPARE(m_lines->count(), 2);
}

void TestPassEngine::linesEditedWhileItemsAreOut()
{
    setUp({"a", "b", "c"}, 2);
    startPass();
    QCOMPARE(m_sender.sentLines, QStringList({"a", "b"}));
    // While a and b are out the user adds a pair on top and deletes c.
    m_lines->insert(0, "new");
    m_infos->insert(0, QStringLiteral("信息new"));
    m_lines->removeAt(3);
    m_infos->removeAt(3);
    // c was deleted by the user, so it is no longer required to be in a file or a row.
    m_all = QStringList{"a", "b", "new"};
    settle(m_sender.out().at(1));
    settle(m_sender.out().at(0));
    pump();
    QCOMPARE(storedAddresses(), QStringList({"a", "b"}));
    // a and b leave the lists from their moved rows, so only the inserted pair is left.
    QCOMPARE(m_lines->toStringList(), QStringList{"new"});
    QCOMPARE(m_infos->toStringList(), QStringList{QStringLiteral("信息new")});
    // The pass then sends the inserted line as the next item.
    QCOMPARE(m_sender.sentLines.last(), QString("new"));
    settle(m_sender.out().at(0));
    pump();
    QCOMPARE(m_engine->state(), PassEngine::State::Finished);
    QCOMPARE(storedAddresses(), QStringList({"a", "b", "new"}));
    checkNothingLost(QStringLiteral("at the end"));
}

void TestPassEngine::blankLinesGoWithoutRequest()
{
    // Empty and whitespace-only lines leave the list without a request but count as done: 4 done,
    // only 2 sent.
    setUp({"", "a", "  ", "b"}, 2);
    startPass();
    for (int guard = 0; !m_engine->isIdle() && guard < 100; ++guard) {
        if (!m_sender.out().isEmpty())
            settle(m_sender.out().at(0));
        pump();
    }
    QCOMPARE(m_engine->state(), PassEngine::State::Finished);
    QCOMPARE(m_sender.sentLines, QStringList({"a", "b"}));
    QCOMPARE(storedAddresses(), QStringList({"a", "b"}));
    QVERIFY(m_lines->isEmpty());
    QCOMPARE(m_engine->progress().done(), qint64(4));
}

void TestPassEngine::killPointsLoseNothing_data()
{
    QTest::addColumn<quint32>("seed");
    // REVIV_KILL_SEED replays one run; else a few fixed seeds and one new one, each logged.
    // A seed is any 32-bit number: read as unsigned, so that the seeds above
    // the range of an int replay too.
    bool given = false;
    // An unset or non-numeric variable leaves given false, so the fixed seeds run.
    const quint32 replayed = qEnvironmentVariable("REVIV_KILL_SEED").toUInt(&given);
    if (given) {
        QTest::newRow("replay") << replayed;
        return;
    }
    for (quint32 seed = 1; seed <= 12; ++seed)
        QTest::addRow("seed %u", seed) << seed;
    // The new seed is printed by qInfo in the test, so a failure can be replayed with
    // REVIV_KILL_SEED.
    QTest::newRow("new seed") << QRandomGenerator::global()->generate();
}

void TestPassEngine::killPointsLoseNothing()
{
    QFETCH(quint32, seed);
    qInfo("kill points of seed %u (REVIV_KILL_SEED=%u replays them)", seed, seed);
    QRandomGenerator random(seed);
    QStringList lines;
    // From 3 to 14 lines, with an allowance from 1 to 5.
    const int count = 3 + int(random.bounded(12));
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("地址%1").arg(i);
    setUp(lines, 1 + int(random.bounded(5)));
    // A short retry base keeps retry pauses within a few random pumps.
    m_engine->setRetryBaseMs(100);
    // Turns on the checks just before and just after every save, as kill points.
    m_checkSaves = true;
    startPass();
    for (int guard = 0; m_engine->state() != PassEngine::State::Finished && guard < 2000; ++guard) {
        if (m_engine->isIdle()) {
            // Any stop or refusal leaves the engine idle; starting again lets the run go on until
            // Finished.
            QVERIFY(m_engine->start()); // after a stop or a refusal the user starts again
            pump();
            continue;
        }
        const QList<ItemRun*> out = m_sender.out();
        // Rolls 0 to 9 answer an item as a failure, 10 to 59 answer it, 60 to 74 ask for a retry,
        // 75 to 79 refuse, 80 to 84 stop, and the rest do nothing.
        const int roll = int(random.bounded(100));
        if (!out.isEmpty() && roll < 60) {
            ItemRun* item = out.at(int(random.bounded(int(out.size()))));
            settle(item, roll < 10);
        } else if (!out.isEmpty() && roll < 75) {
            m_sender.finish(out.at(int(random.bounded(int(out.size())))), PassStep::retry("HTTP 500"));
        } else if (!out.isEmpty() && roll < 80) {
            m_sender.finish(out.at(int(random.bounded(int(out.size())))), PassStep::stopped("refused"));
        } else if (roll < 85) {
            m_engine->stop();
        }
        checkNothingLost(QStringLiteral("seed %1, round %2").arg(seed).arg(guard));
        // A failed QVERIFY2 returns only from checkNothingLost, so the loop ends here to report
        // the first failing round.
        if (QTest::currentTestFailed())
            return;
        // Advances 0 to 999 ms, so ticks, retry pauses and sends interleave in many orders.
        pump(random.bounded(2 * TickMs));
    }
    QCOMPARE(m_engine->state(), PassEngine::State::Finished);
    m_checkSaves = false;
    // Every line is a row once, in list order; the files hold nothing more.
    QCOMPARE(storedAddresses(), lines);
    QVERIFY(listFile("address.txt").isEmpty());
}

void TestPassEngine::allowanceFollowsThePace_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("allowed");
    // Each row pins the allowance for a request rate; a rate of 0 means no pace and gives 1.
    QTest::newRow("no pace") << 0.0 << 1;
    QTest::newRow("half a request a second") << 0.5 << 2;
    QTest::newRow("3 a second") << 3.0 << 2;
    QTest::newRow("10 a second") << 10.0 << 5;
    QTest::newRow("101 a second") << 101.0 << 51;
    QTest::newRow("1000 a second") << 1000.0 << 200;
}

void TestPassEngine::allowanceFollowsThePace()
{
    QFETCH(double, rate);
    QFETCH(int, allowed);
    QCOMPARE(ListPass::allowanceForRate(rate), allowed);
}

void TestPassEngine::stepExceptionStopsAndStartsAgain()
{
    // A step of its own on a second engine: an exception, at once or in a late
    // handler, stops the pass with its text, and the pass starts again.
    PassEngine engine(m_clock.get());
    QStringList stops;
    connect(&engine, &PassEngine::stopped, this, [&](const QString& reason) { stops << reason; });
    int calls = 0;
    QPointer<PassRun> late;
    // The first call throws at once; the second keeps its run open and returns without finishing
    // it.
    engine.setStep([&](PassRun* run) {
        if (++calls == 1)
            throw std::runtime_error("boom");
        late = run;
    });
    QVERIFY(engine.start());
    // advance(0) fires the timer already due, which runs the step.
    m_clock->advance(0);
    QCOMPARE(engine.state(), PassEngine::State::Idle);
    QCOMPARE(stops.size(), 1);
    QVERIFY(stops.at(0).contains("boom"));
    QVERIFY(engine.start());
    m_clock->advance(0);
    // The step has returned, but its run is still open.
    QVERIFY(engine.isWaiting());
    // guard wraps a callable; calling the wrapper runs it and turns the exception into a stop with
    // its text.
    late->guard([] { throw std::runtime_error("late boom"); })();
    QCOMPARE(engine.state(), PassEngine::State::Idle);
    QVERIFY(!engine.isWaiting());
    QCOMPARE(stops.size(), 2);
    QVERIFY(stops.at(1).contains("late boom"));
}

void TestPassEngine::startWhileStopping_data()
{
    QTest::addColumn<bool>("restart");
    QTest::newRow("a stop runs its course") << false;
    QTest::newRow("a start goes on with the pass") << true;
}

void TestPassEngine::startWhileStopping()
{
    // A pass whose stopping caption reads as idle (the distance windows) starts
    // again with a click while the step under way finishes; others ignore it.
    QFETCH(bool, restart);
    PassEngine engine(m_clock.get());
    // Decides whether start() is accepted while a stop is under way.
    engine.setRestartWhileStopping(restart);
    engine.setTickInterval([] { return TickMs; });
    QList<QPointer<PassRun>> steps;
    engine.setStep([&](PassRun* run) { steps << run; });
    QVERIFY(engine.start());
    // A second start while running is refused.
    QVERIFY(!engine.start()); // already running
    m_clock->advance(TickMs);
    QCOMPARE(steps.size(), 1);
    engine.stop();
    QCOMPARE(engine.state(), PassEngine::State::Stopping);
    // In Stopping, start() succeeds only when a restart is allowed.
    QCOMPARE(engine.start(), restart);
    // The step under way finishes normally; with a restart accepted, the next tick runs a new step
    // instead of going idle.
    steps.at(0)->finish(PassStep::next());
    m_clock->advance(TickMs);
    if (restart) {
        QCOMPARE(engine.state(), PassEngine::State::Running);
        QCOMPARE(steps.size(), 2);
        // Finishing with finished() ends the pass at once, without another tick.
        steps.at(1)->finish(PassStep::finished());
        QCOMPARE(engine.state(), PassEngine::State::Finished);
    } else {
        // Without a restart, the accepted stop ends the pass once the step under way has finished.
        QCOMPARE(engine.state(), PassEngine::State::Idle);
        QCOMPARE(steps.size(), 1);
    }
}

QTEST_GUILESS_MAIN(TestPassEngine)
#include "test_passengine.moc"
