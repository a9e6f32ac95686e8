/*
 * Drives a RowJob through zero-delay timer steps: each step builds a Chunk from done(), runs the
 * work on it, records chunk.next() as done, and schedules the next step until the items run out, a
 * cancel comes or the work fails.
 */
#include "RowJob.h"

#include <QTimer>

RowJob::Chunk::Chunk(qint64 from, qint64 total, int budgetMs, qint64 maxItems)
    : m_first(from)
    , m_next(from)
    , m_total(total)
    , m_budgetMs(budgetMs)
    , m_maxItems(maxItems)
{
    m_clock.start();
}

bool RowJob::Chunk::more() const
{
    if (m_next >= m_total || count() >= m_maxItems)
        return false;
    // With items of 30 ms against the 20 ms budget, each step does exactly one item: the first is
    // granted at count 0, then 30 ms is past the budget.
    return count() == 0 || m_clock.elapsed() < m_budgetMs;
}

RowJob::RowJob(QObject* parent)
    : Job(parent)
{
}

bool RowJob::start(qint64 total, Work work)
{
    if (!begin(total))
        return false;
    m_work = std::move(work);
    scheduleStep();
    return true;
}

void RowJob::scheduleStep()
{
    QTimer::singleShot(0, this, &RowJob::step);
}

void RowJob::step()
{
    // A timer still pending after the job has finished does nothing.
    if (!isActive())
        return;
    // A cancel clicked since the last chunk: nothing more is done.
    if (cancelRequested() || done() >= total()) {
        finish();
        return;
    }
    Chunk chunk(done(), total(), ChunkMs, m_maxItems);
    ++m_steps;
    const Outcome outcome = m_work(chunk);
    setDone(chunk.next());
    if (!outcome) {
        finish(outcome);
        return;
    }
    if (done() >= total()) {
        finish();
        return;
    }
    scheduleStep();
}
