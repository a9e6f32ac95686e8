#pragma once

// A job over a fixed list of items (usually the rowids of the rows chosen at
// the click) that runs in steps the event loop schedules: each step is a
// zero-interval single-shot timer that does one chunk of work, bounded by
// time, and returns to the event loop, so a pass storing rows, a click and a
// repaint come between two chunks. A chunk that writes to the store opens its
// transaction and commits it before it returns: no other writer ever meets it.
//
// A cancel is seen at the next step, before its chunk runs: the chunks done
// stay done. A failing chunk ends the job as Failed; what earlier chunks
// committed stays.

#include "Job.h"

#include <QElapsedTimer>

#include <limits>

#include <functional>

class RowJob : public Job
{
    Q_OBJECT

public:
    // One step's share of the items: the work takes items from next() on
    // while more() says so, calling advance() after each one.
    class Chunk
    {
    public:
        Chunk(qint64 from, qint64 total, int budgetMs, qint64 maxItems);
        // The place of the next item in the job's list (0 = first).
        qint64 next() const { return m_next; }
        qint64 first() const { return m_first; }
        // Items are left, and this chunk has time left (the first item is
        // always granted, so every step moves on).
        bool more() const;
        void advance() { ++m_next; }
        // Items this chunk has done.
        qint64 count() const { return m_next - m_first; }

    private:
        qint64 m_first;
        qint64 m_next;
        qint64 m_total;
        int m_budgetMs;
        qint64 m_maxItems;
        QElapsedTimer m_clock;
    };

    // Does one chunk. A failure ends the job (the items advanced over count as done).
    using Work = std::function<Outcome(Chunk& chunk)>;

    explicit RowJob(QObject* parent = nullptr);

    // Starts the job over `total` items; the first step runs from the event
    // loop. False when this job has run already.
    bool start(qint64 total, Work work);

    // Time a chunk may take; about 20 ms keeps every step well under 50 ms.
    static constexpr int ChunkMs = 20;
    // At most this many items per chunk (tests use it to see several chunks).
    void setMaxItemsPerChunk(qint64 n) { m_maxItems = n > 0 ? n : std::numeric_limits<qint64>::max(); }
    // How many steps have run their chunk.
    int steps() const { return m_steps; }

private:
    void scheduleStep();
    void step();

    Work m_work;
    qint64 m_maxItems = std::numeric_limits<qint64>::max();
    int m_steps = 0;
};
