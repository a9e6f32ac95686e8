#include "PassEngine.h"

#include "RetryPause.h"

#include <limits>

PassEngine::PassEngine(PassClock* clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_pause(clock->timer())
    , m_soon(clock->timer())
    , m_retryBaseMs(RetryPause::DefaultBaseMs)
{
    setTickTimer(nullptr);
    m_pause->setTimeout([this] { tick(); });
    m_soon->setTimeout([this] { tick(); });
}

PassEngine::~PassEngine()
{
    // A step still out ends with the engine, its requests with it, telling no one.
    delete m_run;
}

void PassEngine::setTickTimer(std::unique_ptr<PassTimer> timer)
{
    m_tick = timer ? std::move(timer) : m_clock->timer();
    m_tick->setTimeout([this] { tick(); });
}

int PassEngine::retryPauseMs() const
{
    return m_pause->isActive() ? m_pause->interval() : 0;
}

void PassEngine::setState(State state)
{
    m_state = state;
    emit changed();
}

void PassEngine::stopTimers()
{
    m_tick->stop();
    m_pause->stop();
    m_soon->stop();
}

qint64 PassEngine::elapsedMs() const
{
    return m_clock->nowMs() - m_startedMs;
}

void PassEngine::startStop()
{
    if (isIdle() || (m_state == State::Stopping && m_restartWhileStopping))
        start();
    else
        stop();
}

bool PassEngine::start()
{
    if (!isIdle() && !(m_state == State::Stopping && m_restartWhileStopping))
        return false;
    if (m_startGuard && !m_startGuard())
        return false;
    m_stop = false;
    resetRetries();
    if (m_remaining) {
        m_startedMs = m_clock->nowMs();
        // A pass started again after a stop goes on with its figures; after its
        // end (or the first time) it counts from nothing.
        if (m_counting && m_resumable)
            m_progress.resume(m_remaining(), 0);
        else
            m_progress.start(m_remaining(), 0);
        m_counting = true;
        m_shownAtMs = 0;
    }
    setState(State::Running);
    if (m_counting)
        emit progressChanged();
    m_tick->start(m_tickInterval ? m_tickInterval() : 0);
    return true;
}

void PassEngine::stop()
{
    if (m_state != State::Running && m_state != State::Pausing)
        return;
    // The item under way is finished; the next tick ends the pass. A pause
    // before a retry is not waited out: that tick comes at once.
    m_stop = true;
    const bool pausing = m_pause->isActive();
    setState(State::Stopping);
    if (pausing)
        m_pause->start(0);
}

void PassEngine::tick()
{
    stopTimers();
    if (m_stop) {
        if (isIdle())
            return;
        endIdle(State::Idle);
        return;
    }
    m_busy = true;
    setState(State::Running);
    runStep();
}

void PassEngine::runStep()
{
    if (m_run)
        return; // one step at a time: its reply has not come yet
    stopTimers();
    if (!isIdle() && !m_busy) {
        m_busy = true; // a step run at once on a start, without waiting for the tick
        emit changed();
    }
    // Only the step under way can finish: an abandoned one is deleted with its requests.
    m_run = new PassRun(
        [this](const PassStep& step) {
            m_run->deleteLater();
            m_run = nullptr;
            apply(step);
        },
        this);
    PassRun* run = m_run;
    try {
        if (m_step)
            m_step(run);
        else
            run->finish(PassStep::finished());
    } catch (...) {
        run->finish(PassRun::stoppedBy(std::current_exception()));
    }
}

void PassEngine::abandon()
{
    if (m_run) {
        delete m_run; // aborts its requests; their handlers never run
        m_run = nullptr;
    }
    stopTimers();
    if (!isIdle())
        endIdle(State::Idle);
}

void PassEngine::endIdle(State state)
{
    m_resumable = state != State::Finished;
    m_waitUntilMs = -1;
    // The figures of the last steps, which may not have been shown yet.
    if (m_counting)
        emit progressChanged();
    m_stop = true;
    m_busy = false;
    m_attempts = 0;
    m_retryText.clear();
    setState(state);
    emit becameIdle();
}

QString PassEngine::retryText() const
{
    if (m_waitUntilMs < 0)
        return m_retryText;
    const qint64 left = qMax<qint64>(0, m_waitUntilMs - m_clock->nowMs());
    return m_retryText + QStringLiteral("，") + PassProgress::duration(left) + QStringLiteral("后自动继续");
}

void PassEngine::notice(const QString& text)
{
    m_progress.setNotice(text);
    if (m_counting)
        emit progressChanged();
}

void PassEngine::resetRetries()
{
    const bool had = m_attempts > 0 || !m_retryText.isEmpty();
    m_attempts = 0;
    m_retryText.clear();
    m_waitUntilMs = -1;
    if (had)
        emit changed();
}

void PassEngine::countItem(const PassStep& step)
{
    if (!m_counting || !m_remaining || step.settledItems() == 0)
        return;
    const qint64 now = elapsedMs();
    m_progress.itemsDone(step.settledItems(), step.failed, m_remaining(), now, step.saved);
    // Steps that follow at once come hundreds a second: the figures show ten times a second.
    if (step.soon && now - m_shownAtMs < 100)
        return;
    m_shownAtMs = now;
    emit progressChanged();
}

void PassEngine::apply(const PassStep& step)
{
    switch (step.kind) {
    case PassStep::Next:
        resetRetries();
        countItem(step);
        if (step.soon)
            m_soon->start(0);
        else
            m_tick->start(m_tickInterval ? m_tickInterval() : 0);
        return;
    case PassStep::Retry: {
        ++m_attempts;
        m_progress.retried();
        if (m_counting)
            emit progressChanged();
        int pauseMs = 0;
        if (step.waitMs >= 0) {
            // A wait the step was told (a spent quota returns at midnight): counted down, not grown.
            pauseMs = int(qMin<qint64>(step.waitMs, std::numeric_limits<int>::max()));
            m_retryText = step.reason;
            m_waitUntilMs = m_clock->nowMs() + pauseMs;
        } else {
            pauseMs = RetryPause::after(m_attempts, m_retryBaseMs);
            m_retryText = RetryPause::describe(step.reason, m_attempts, pauseMs);
            m_waitUntilMs = -1;
        }
        // A stop clicked while the reply was out ends the pass without the pause.
        m_pause->start(m_stop ? 0 : pauseMs);
        setState(m_stop ? State::Stopping : State::Pausing);
        return;
    }
    case PassStep::Finished:
        countItem(step); // the last item, when this step settled it
        endIdle(State::Finished);
        emit ranOut();
        return;
    case PassStep::Stopped:
        endIdle(State::Idle);
        emit stopped(step.reason);
        return;
    }
}
