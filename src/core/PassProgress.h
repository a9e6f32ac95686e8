#pragma once

// How far a pass is and when it will end: items done of the total (done plus
// what is still waiting, so lines added meanwhile count), failure rows,
// retries, items answered from the kept answers, and the time left from the
// recent pace (the last few dozen items, so a pass that speeds up or slows
// down is followed within a minute or so). The first replies of a run are
// often slow (connections being made): the time left waits for ten items and
// leaves the first few out. A pass resumed after a stop goes on counting.
// For the user's eyes only: nothing of it changes what is stored.

#include <QString>
#include <QVector>

#include <optional>

class PassProgress
{
public:
    void start(qint64 remaining, qint64 nowMs);
    // The same pass going on after a stop: the counts go on, the pace is measured afresh.
    void resume(qint64 remaining, qint64 nowMs);
    void itemDone(bool failure, qint64 remaining, qint64 nowMs) { itemsDone(1, failure ? 1 : 0, remaining, nowMs); }
    // Several items that ended together (a batch request, a list converted at
    // once); `saved` of them were answered without a request of their own.
    void itemsDone(qint64 count, qint64 failures, qint64 remaining, qint64 nowMs, qint64 saved = 0);
    void retried() { ++m_retries; }
    void setRemaining(qint64 remaining) { m_remaining = remaining; }

    qint64 done() const { return m_done; }
    qint64 total() const { return m_done + m_remaining; }
    qint64 failures() const { return m_failures; }
    qint64 retries() const { return m_retries; }
    qint64 saved() const { return m_saved; }
    int percent() const;
    // Nothing until ten items have ended since the (re)start.
    std::optional<qint64> msLeft() const;
    // A word the pass says once and keeps showing ("密钥 abcd… 今日配额已用完…").
    void setNotice(const QString& notice) { m_notice = notice; }

    // "已完成 1,234 / 100,000 · 失败 12 · 重试 3 · 缓存 40 · 约剩 13 小时 40 分"; a
    // pass that has ended (finished, stopped or failed) has no time left to show.
    QString text(bool withTimeLeft = true) const;
    // "13 小时 40 分", "4 分 5 秒", "12 秒", "不到 1 秒"
    static QString duration(qint64 ms);
    // 1234567 -> "1,234,567"
    static QString count(qint64 n);

private:
    static constexpr int Window = 50;        // steps of the recent pace
    static constexpr int FirstEstimate = 10; // items since the start before the time left is said
    static constexpr int SlowFirst = 3;      // first items of a start left out of the pace

    struct Mark
    {
        qint64 ms;   // when a step ended (the start is the first mark)
        qint64 done; // items done by then
    };

    qint64 m_done = 0;
    qint64 m_remaining = 0;
    qint64 m_failures = 0;
    qint64 m_retries = 0;
    qint64 m_saved = 0;
    qint64 m_startDone = 0; // items done when the pass was (re)started
    QString m_notice;
    QVector<Mark> m_marks; // the last steps, oldest first
};
