#pragma once

// A clock whose time moves only when a test moves it, and an item sender that
// keeps the items it was given until the test answers them: the pass engine's
// tests run as tables, without the wall clock and without a service.

#include "core/ListPass.h"
#include "core/PassClock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <memory>

class FakePassClock : public PassClock
{
    class Timer : public PassTimer
    {
    public:
        explicit Timer(FakePassClock* clock)
            : m_clock(clock)
        {
            m_clock->m_timers.append(this);
        }
        ~Timer() override { m_clock->m_timers.removeOne(this); }
        void start(int ms) override
        {
            m_interval = qMax(0, ms);
            m_due = m_clock->m_now + m_interval;
            m_order = ++m_clock->m_started;
            m_active = true;
        }
        void stop() override { m_active = false; }
        bool isActive() const override { return m_active; }
        int interval() const override { return m_interval; }
        void fireNow()
        {
            m_active = false;
            fire();
        }

        FakePassClock* m_clock;
        qint64 m_due = 0;
        quint64 m_order = 0;
        int m_interval = 0;
        bool m_active = false;
    };

public:
    qint64 nowMs() const override { return m_now; }
    std::unique_ptr<PassTimer> timer() override { return std::make_unique<Timer>(this); }

    // Moves time on by `ms`, firing every timer that falls due on the way, in
    // the order they fall due (and were started); deleted objects go first.
    void advance(qint64 ms)
    {
        const qint64 until = m_now + ms;
        for (;;) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            Timer* next = nullptr;
            for (Timer* t : std::as_const(m_timers))
                if (t->m_active && t->m_due <= until
                    && (!next || t->m_due < next->m_due || (t->m_due == next->m_due && t->m_order < next->m_order)))
                    next = t;
            if (!next)
                break;
            m_now = next->m_due;
            next->fireNow();
        }
        m_now = until;
    }
    // When the next armed timer falls due; -1 when none is armed.
    qint64 nextDue() const
    {
        qint64 due = -1;
        for (const Timer* t : m_timers)
            if (t->m_active && (due < 0 || t->m_due < due))
                due = t->m_due;
        return due;
    }

private:
    QList<Timer*> m_timers;
    qint64 m_now = 0;
    quint64 m_started = 0;
};

class FakeItemSender : public ItemSender
{
public:
    void send(ItemRun* item) override
    {
        m_sent.append(item);
        sentLines.append(item->item().line());
        sentAtMs.append(clock ? clock->nowMs() : 0);
    }
    // The items still out: sent, not ended, not dropped, in the order they were sent.
    QList<ItemRun*> out() const
    {
        QList<ItemRun*> items;
        for (const QPointer<ItemRun>& item : m_sent)
            if (item && !item->isFinished())
                items.append(item);
        return items;
    }
    // Answers an item: its row (a failure row when `failure`), or a step that does not settle it.
    void settle(ItemRun* item, const StoreRow& row, bool failure = false)
    {
        markAnswered(item);
        item->settle(row, failure);
    }
    void finish(ItemRun* item, const PassStep& step)
    {
        markAnswered(item);
        item->finish(step);
    }
    // Items the pass deleted without an answer: their requests were aborted.
    int aborted() const
    {
        int n = 0;
        for (int i = 0; i < m_sent.size(); ++i)
            if (!m_sent.at(i) && !m_answered.contains(i))
                ++n;
        return n;
    }

    QStringList sentLines;
    QList<qint64> sentAtMs;
    PassClock* clock = nullptr;

private:
    QList<QPointer<ItemRun>> m_sent;
    QSet<int> m_answered; // indexes into m_sent

    void markAnswered(ItemRun* item)
    {
        for (int i = 0; i < m_sent.size(); ++i)
            if (m_sent.at(i) == item)
                m_answered.insert(i);
    }
};
