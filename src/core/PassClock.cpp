/*
 * Backs PassClock with Qt: nowMs counts from the clock's construction via QElapsedTimer, epochMs
 * reads calendar time, and both timer kinds are single-shot QTimers whose timeout calls
 * PassTimer::fire, one owning its QTimer and one driving a caller's.
 */
#include "PassClock.h"

#include <QDateTime>

#include <QElapsedTimer>
#include <QTimer>

namespace {

class SystemPassTimer : public PassTimer
{
public:
    SystemPassTimer()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { fire(); });
    }
    // A negative delay becomes zero, so start(-5) fires as soon as the event loop runs.
    void start(int ms) override { m_timer.start(qMax(0, ms)); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    int interval() const override { return m_timer.interval(); }

private:
    QTimer m_timer;
};

} // namespace

QTimerPassTimer::QTimerPassTimer(QTimer* timer)
    : m_timer(timer)
{
    m_timer->setSingleShot(true);
    // The connection is kept so the destructor can cut it, since the caller's QTimer may outlive
    // this object.
    m_connection = QObject::connect(m_timer, &QTimer::timeout, [this] { fire(); });
}

QTimerPassTimer::~QTimerPassTimer()
{
    QObject::disconnect(m_connection);
}

void QTimerPassTimer::start(int ms)
{
    // The QPointer turns null if the caller deletes its timer; then nothing starts, isActive is
    // false and interval is 0.
    if (m_timer)
        m_timer->start(qMax(0, ms));
}

void QTimerPassTimer::stop()
{
    if (m_timer)
        m_timer->stop();
}

bool QTimerPassTimer::isActive() const
{
    return m_timer && m_timer->isActive();
}

int QTimerPassTimer::interval() const
{
    return m_timer ? m_timer->interval() : 0;
}

SystemPassClock::SystemPassClock()
{
    m_started.start();
}

qint64 SystemPassClock::nowMs() const
{
    return m_started.elapsed();
}

qint64 SystemPassClock::epochMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

std::unique_ptr<PassTimer> SystemPassClock::timer()
{
    return std::make_unique<SystemPassTimer>();
}
