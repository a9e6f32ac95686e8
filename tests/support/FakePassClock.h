#pragma once

// A clock whose time moves only when a test moves it: the timers it made fire
// as the test moves time past them, with no wall clock and no event loop.

#include "core/PassClock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>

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
    qint64 epochMs() const override { return m_epoch + m_now; }
    // The calendar time when the clock stood at 0.
    void setEpochMs(qint64 epochAtStart) { m_epoch = epochAtStart; }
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
    qint64 m_epoch = 1767225600000; // 2026-01-01 00:00 UTC
    quint64 m_started = 0;
};
