// The row job runner: work in chunks scheduled by the event loop (never inside
// start()), a cancel that arrives through the event queue between two chunks,
// a failing chunk that keeps what earlier chunks committed, and rows read by
// their rowids in the order they were taken.

#include "TempAppDir.h"
#include "core/ResultStore.h"
#include "core/RowJob.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <memory>

// init() and cleanup() rebuild m_dir and m_store for every test, so each slot starts on an
// untouched db.dat.
class TestRowJob : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void runsInChunksFromTheEventLoop_data();
    void runsInChunksFromTheEventLoop();
    void cancelBetweenChunks();
    void failingChunkKeepsEarlierChunks();
    void rowsReadByRowidInTakenOrder();

private:
    QVector<qint64> insertRows(int n);
    QVector<qint64> rowIds();

    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<ResultStore> m_store;
};

void TestRowJob::init()
{
    m_dir = std::make_unique<TempAppDir>();
    m_store = std::make_unique<ResultStore>();
    QVERIFY(m_store->open(m_dir->file("db.dat")));
}

void TestRowJob::cleanup()
{
    // The store is reset before the directory, so the database connection closes before the object
    // owning db.dat is destroyed.
    m_store.reset();
    m_dir.reset();
}

QVector<qint64> TestRowJob::insertRows(int n)
{
    QSqlQuery q(m_store->database());
    // A recursive CTE counts i from 1 to n and inserts each row with id i and address 'a' || i in
    // one statement. On a fresh table the ascending rowids returned line up with ids 1..n.
    q.exec("with recursive k(i) as (select 1 union all select i + 1 from k where i < " + QString::number(n)
           + ") insert into t_geocoding (id, baiduaddress) select i, 'a' || i from k");
    return rowIds();
}

QVector<qint64> TestRowJob::rowIds()
{
    QVector<qint64> ids;
    QSqlQuery q(m_store->database());
    q.exec("select rowid from t_geocoding order by rowid");
    while (q.next())
        ids.append(q.value(0).toLongLong());
    return ids;
}

void TestRowJob::runsInChunksFromTheEventLoop_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("perChunk");
    QTest::addColumn<QVector<qint64>>("progress");

    // With 10 items and 3 per chunk, progress reads 0 at start, then 3, 6 and 9 after full chunks
    // and 10 after the last one: four steps in all.
    QTest::newRow("uneven") << 10 << 3 << QVector<qint64>{0, 3, 6, 9, 10};
    QTest::newRow("one chunk") << 4 << 10 << QVector<qint64>{0, 4};
    // With zero items only the starting 0 is reported. There are no steps, yet the job still
    // finishes at 100 percent.
    QTest::newRow("no items") << 0 << 3 << QVector<qint64>{0};
}

void TestRowJob::runsInChunksFromTheEventLoop()
{
    QFETCH(int, items);
    QFETCH(int, perChunk);
    QFETCH(QVector<qint64>, progress);

    RowJob job;
    job.setMaxItemsPerChunk(perChunk);
    QVector<qint64> seen;
    QVector<qint64> reported;
    // Only the done count of each progress signal is recorded, including the first report of 0
    // that comes before any chunk runs.
    connect(&job, &Job::progressChanged, this, [&](qint64 done, qint64) { reported.append(done); });
    QSignalSpy finished(&job, &Job::finished);
    QVERIFY(job.start(items, [&](RowJob::Chunk& chunk) {
        while (chunk.more()) {
            seen.append(chunk.next());
            chunk.advance();
        }
        return Outcome();
    }));
    // Nothing is done inside the click that started it.
    QVERIFY(seen.isEmpty());
    QCOMPARE(job.state(), Job::State::Running);
    // A second start() while the job is running is refused.
    QVERIFY(!job.start(items, {}));

    // QTRY_COMPARE spins the event loop, and that is where the chunks actually run.
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(job.state(), Job::State::Done);
    QVector<qint64> all;
    for (int i = 0; i < items; ++i)
        all.append(i);
    QCOMPARE(seen, all);
    QCOMPARE(reported, progress);
    QCOMPARE(job.steps(), int(progress.size()) - 1);
    QCOMPARE(job.percent(), 100);
}

void TestRowJob::cancelBetweenChunks()
{
    const QVector<qint64> ids = insertRows(10);
    RowJob job;
    job.setMaxItemsPerChunk(2);
    QSignalSpy finished(&job, &Job::finished);
    // The cancel is queued as a click is, while the first chunk runs.
    bool queued = false;
    // The cancel is queued on the first report after a chunk. With chunks of 2 it is handled
    // before the second chunk, so only rows 0 and 1 are deleted.
    connect(&job, &Job::progressChanged, this, [&](qint64 done, qint64) {
        if (done > 0 && !queued) {
            queued = true;
            QMetaObject::invokeMethod(&job, &Job::cancel, Qt::QueuedConnection);
        }
    });
    QVERIFY(
        job.start(ids.size(), [&](RowJob::Chunk& chunk) { return m_store->deleteRows("t_geocoding", ids, chunk); }));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(job.state(), Job::State::Cancelled);
    QCOMPARE(job.done(), 2);
    QCOMPARE(job.steps(), 1);
    QCOMPARE(rowIds(), ids.mid(2));
    QCOMPARE(*m_store->rowCount("t_geocoding"), 8);
    // No transaction is left open: another writer starts one at once.
    QVERIFY(m_store->database().transaction());
    QVERIFY(m_store->database().commit());
}

void TestRowJob::failingChunkKeepsEarlierChunks()
{
    const QVector<qint64> ids = insertRows(10);
    // Row 6 (the second of the third chunk) refuses to go.
    QSqlQuery q(m_store->database());
    // The trigger blocks deletion of ids.at(5). With 4 per chunk, the first chunk deletes indexes
    // 0 to 3. The next chunk deletes index 4 and then fails at 5, so done and deleted are both 5
    // and the ids from index 5 on remain.
    QVERIFY(q.exec(QStringLiteral("create trigger keep before delete on t_geocoding when old.rowid = %1 "
                                  "begin select raise(abort, 'row kept'); end")
                       .arg(ids.at(5))));
    RowJob job;
    job.setMaxItemsPerChunk(4);
    QSignalSpy finished(&job, &Job::finished);
    qint64 deleted = 0;
    QVERIFY(job.start(ids.size(),
                      [&](RowJob::Chunk& chunk) { return m_store->deleteRows("t_geocoding", ids, chunk, &deleted); }));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(job.state(), Job::State::Failed);
    QVERIFY2(job.failure()->message.contains("row kept"), qPrintable(job.failure()->message));
    QCOMPARE(job.done(), 5);
    QCOMPARE(deleted, 5);
    QCOMPARE(rowIds(), ids.mid(5));
    QCOMPARE(*m_store->rowCount("t_geocoding"), 5);
}

void TestRowJob::rowsReadByRowidInTakenOrder()
{
    const QVector<qint64> ids = insertRows(1200);
    // Taken in an order of their own, one of them deleted since.
    QVector<qint64> taken;
    // This takes every second id from the end, 1200 down to 2, giving 600 ids. taken.at(300) is id
    // 600, which is deleted below.
    for (int i = ids.size() - 1; i >= 0; i -= 2)
        taken.append(ids.at(i));
    QCOMPARE(*m_store->deleteRows("t_geocoding", {taken.at(300)}), 1);
    QStringList read;
    QVector<qsizetype> places;
    QVERIFY(m_store->readRows("t_geocoding", {"id", "baiduaddress"}, taken,
                              [&](qsizetype i, const QVector<QVariant>& values) {
                                  places.append(i);
                                  read.append(values.at(0).toString() + "=" + values.at(1).toString());
                                  return true;
                              }));
    QCOMPARE(read.size(), taken.size() - 1);
    QCOMPARE(read.first(), QStringLiteral("1200=a1200"));
    QCOMPARE(read.at(299), QStringLiteral("602=a602"));
    QCOMPARE(read.at(300), QStringLiteral("598=a598"));
    // The missing row is skipped, and i still gives each row's position in taken. read.at(299) is
    // taken position 299 (id 602), while read.at(300) is position 301 (id 598).
    QCOMPARE(places.at(300), 301);
    QCOMPARE(read.last(), QStringLiteral("2=a2"));
}

QTEST_GUILESS_MAIN(TestRowJob)
#include "test_rowjob.moc"
