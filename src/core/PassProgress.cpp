/*
 * Keeps a pass's running counts and a short history of (time, items done) marks from which the
 * time left is estimated. start clears the counts, while resume only resets the pace window, so a
 * resumed pass keeps its totals. itemsDone adds to the counts and appends a mark, keeping at most
 * Window + 1 marks. text joins the counts, the estimate and the notice into one line.
 */
#include "PassProgress.h"

#include <cmath>

void PassProgress::start(qint64 remaining, qint64 nowMs)
{
    m_done = 0;
    m_failures = 0;
    m_retries = 0;
    m_saved = 0;
    m_notice.clear();
    resume(remaining, nowMs);
}

void PassProgress::resume(qint64 remaining, qint64 nowMs)
{
    m_remaining = qMax<qint64>(0, remaining);
    m_startDone = m_done;
    // The first mark is the (re)start itself, holding the items already done by then.
    m_marks = {{nowMs, m_done}};
}

void PassProgress::itemsDone(qint64 count, qint64 failures, qint64 remaining, qint64 nowMs, qint64 saved)
{
    m_done += count;
    m_failures += failures;
    m_saved += saved;
    m_remaining = qMax<qint64>(0, remaining);
    // Items ending at the same moment (a batch) share one mark.
    if (m_marks.size() > 1 && m_marks.last().ms == nowMs) {
        m_marks.last().done = m_done;
        return;
    }
    m_marks.append({nowMs, m_done});
    // Window + 1 marks span Window steps.
    if (m_marks.size() > Window + 1)
        m_marks.removeFirst();
}

int PassProgress::percent() const
{
    return total() == 0 ? 100 : int(m_done * 100 / total());
}

std::optional<qint64> PassProgress::msLeft() const
{
    // The pace of the items that ended in the window, from the end of the
    // first slow ones of the start.
    if (m_done - m_startDone < FirstEstimate || m_marks.size() < 2)
        return std::nullopt;
    int from = 0;
    // Skips marks until SlowFirst items have ended since the start, but never past the last mark;
    // e.g. with m_startDone 0 and marks holding 0, 1, 2, 3, 5 done, from stops at the mark holding
    // 3.
    while (from < m_marks.size() - 1 && m_marks.at(from).done - m_startDone < SlowFirst)
        ++from;
    const qint64 items = m_marks.last().done - m_marks.at(from).done;
    if (items <= 0)
        return std::nullopt;
    const double perItem = double(m_marks.last().ms - m_marks.at(from).ms) / double(items);
    return std::llround(perItem * double(m_remaining));
}

QString PassProgress::count(qint64 n)
{
    QString digits = QString::number(qAbs(n));
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

QString PassProgress::duration(qint64 ms)
{
    // Hours with minutes, minutes with seconds, each rounded to its last unit.
    const qint64 minutes = (ms + 30000) / 60000;
    if (minutes >= 60)
        return QStringLiteral("%1 小时 %2 分").arg(minutes / 60).arg(minutes % 60);
    const qint64 seconds = (ms + 500) / 1000;
    if (seconds >= 60)
        return QStringLiteral("%1 分 %2 秒").arg(seconds / 60).arg(seconds % 60);
    if (seconds == 0)
        return QStringLiteral("不到 1 秒");
    return QStringLiteral("%1 秒").arg(seconds);
}

QString PassProgress::text(bool withTimeLeft) const
{
    QString out = QStringLiteral("已完成 ") + count(m_done) + QStringLiteral(" / ") + count(total());
    out += QStringLiteral(" · 失败 ") + count(m_failures);
    if (m_retries > 0)
        out += QStringLiteral(" · 重试 ") + count(m_retries);
    if (m_saved > 0)
        out += QStringLiteral(" · 缓存 ") + count(m_saved);
    if (const auto left = msLeft(); withTimeLeft && left && m_remaining > 0)
        out += QStringLiteral(" · 约剩 ") + duration(*left);
    if (!m_notice.isEmpty())
        out += QStringLiteral(" · ") + m_notice;
    return out;
}
