// A pass's progress: the counts, the total that grows with lines added
// meanwhile, and the time left from the recent pace.

#include "core/PassProgress.h"

#include <QTest>

class TestPassProgress : public QObject
{
    Q_OBJECT

private slots:
    void timeLeftFromRecentPace();
    void batches();
    void totalCountsLinesAddedMeanwhile();
    void resumedPassGoesOnCounting();
    void text_data();
    void text();
};

void TestPassProgress::timeLeftFromRecentPace()
{
    PassProgress p;
    p.start(100, 0);
    // Two slow first replies (connections being made), then one a second.
    p.itemDone(false, 99, 10000);
    p.itemDone(false, 98, 20000);
    qint64 now = 20000;
    for (int i = 3; i <= 9; ++i)
        p.itemDone(false, 100 - i, now += 1000);
    QVERIFY(!p.msLeft()); // nine items say nothing yet
    p.itemDone(false, 90, now += 1000);
    // The pace from the third item on: one a second, not the slow start's.
    QCOMPARE(*p.msLeft(), qint64(90 * 1000));
    // The pace of the last 50 items: it follows a new speed.
    for (int i = 0; i < 60; ++i)
        p.itemDone(false, 89 - i, now += 100);
    QCOMPARE(p.done(), qint64(70));
    QCOMPARE(*p.msLeft(), qint64(30 * 100));
    QCOMPARE(p.percent(), 70);
}

void TestPassProgress::batches()
{
    // 100 points per request, one request a second: 10 ms a point.
    PassProgress p;
    p.start(300, 0);
    for (int k = 0; k < 100; ++k)
        p.itemDone(k == 7, 299 - k, 1000);
    p.itemsDone(100, 0, 100, 2000);
    QCOMPARE(p.done(), qint64(200));
    QCOMPARE(p.failures(), qint64(1));
    QCOMPARE(*p.msLeft(), qint64(1000));
}

void TestPassProgress::totalCountsLinesAddedMeanwhile()
{
    PassProgress p;
    p.start(3, 0);
    p.itemDone(true, 2, 10);
    p.itemDone(false, 5, 20); // three lines were added while the item was out
    QCOMPARE(p.total(), qint64(7));
    QCOMPARE(p.failures(), qint64(1));
    p.retried();
    QCOMPARE(p.text(), QStringLiteral("已完成 2 / 7 · 失败 1 · 重试 1"));
}

void TestPassProgress::resumedPassGoesOnCounting()
{
    PassProgress p;
    p.start(2019, 0);
    for (int i = 1; i <= 57; ++i)
        p.itemsDone(1, 0, 2019 - i, i * 100, i % 2);
    QCOMPARE(p.saved(), qint64(29));
    // Stopped, and started again an hour later on the same list.
    p.resume(1962, 3600000);
    QCOMPARE(p.text(), QStringLiteral("已完成 57 / 2,019 · 失败 0 · 缓存 29"));
    // The hour stopped is no part of the pace.
    for (int i = 1; i <= 10; ++i)
        p.itemDone(false, 1962 - i, 3600000 + i * 100);
    QCOMPARE(p.done(), qint64(67));
    QCOMPARE(*p.msLeft(), qint64(1952 * 100));
}

void TestPassProgress::text_data()
{
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("remaining");
    QTest::addColumn<qint64>("msPerItem");
    QTest::addColumn<QString>("text");
    QTest::newRow("hours") << qint64(1234) << qint64(98766) << qint64(498)
                           << "已完成 1,234 / 100,000 · 失败 0 · 约剩 13 小时 40 分";
    QTest::newRow("minutes") << qint64(10) << qint64(49) << qint64(5000) << "已完成 10 / 59 · 失败 0 · 约剩 4 分 5 秒";
    QTest::newRow("seconds") << qint64(12) << qint64(12) << qint64(1000) << "已完成 12 / 24 · 失败 0 · 约剩 12 秒";
    QTest::newRow("three done") << qint64(3) << qint64(12) << qint64(1000) << "已完成 3 / 15 · 失败 0";
    QTest::newRow("finished") << qint64(5) << qint64(0) << qint64(1000) << "已完成 5 / 5 · 失败 0";
    QTest::newRow("one done") << qint64(1) << qint64(1000000) << qint64(1000) << "已完成 1 / 1,000,001 · 失败 0";
}

void TestPassProgress::text()
{
    QFETCH(qint64, done);
    QFETCH(qint64, remaining);
    QFETCH(qint64, msPerItem);
    QFETCH(QString, text);
    PassProgress p;
    p.start(done + remaining, 0);
    for (qint64 i = 1; i <= done; ++i)
        p.itemDone(false, done + remaining - i, i * msPerItem);
    QCOMPARE(p.text(), text);
}

QTEST_APPLESS_MAIN(TestPassProgress)
#include "test_passprogress.moc"
