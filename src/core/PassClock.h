#pragma once

// The time a pass goes by: the moment now and one-shot timers. A pass asks its
// clock instead of the wall clock, so a test moves time by hand (a fake clock
// fires the timers that fall due) and the program uses the system's
// (SystemPassClock: QElapsedTimer and QTimer).

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include <functional>
#include <memory>

class QTimer;

// A one-shot timer: start() arms it (again), stop() disarms it; when it falls
// due it calls its timeout once.
class PassTimer
{
public:
    virtual ~PassTimer() = default;
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // The delay of the last start.
    virtual int interval() const = 0;

    void setTimeout(std::function<void()> timeout) { m_timeout = std::move(timeout); }

protected:
    void fire()
    {
        if (m_timeout)
            m_timeout();
    }

private:
    std::function<void()> m_timeout;
};

class PassClock
{
public:
    virtual ~PassClock() = default;
    // Milliseconds since some fixed moment (the clock's start).
    virtual qint64 nowMs() const = 0;
    // The time of day by the calendar: milliseconds since 1970-01-01 00:00 UTC
    // (what a daily quota goes by).
    virtual qint64 epochMs() const = 0;
    virtual std::unique_ptr<PassTimer> timer() = 0;
};

// A timer that runs on a QTimer the caller owns (a pass's named timer, whose
// interval a test may shorten).
class QTimerPassTimer : public PassTimer
{
public:
    explicit QTimerPassTimer(QTimer* timer);
    ~QTimerPassTimer() override;
    void start(int ms) override;
    void stop() override;
    bool isActive() const override;
    int interval() const override;

private:
    QPointer<QTimer> m_timer;
    QMetaObject::Connection m_connection;
};

class SystemPassClock : public PassClock
{
public:
    SystemPassClock();
    qint64 nowMs() const override;
    qint64 epochMs() const override;
    std::unique_ptr<PassTimer> timer() override;

private:
    QElapsedTimer m_started;
};
