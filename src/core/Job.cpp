/*
 * Holds a job's state and reports each change by signal. begin() leaves Idle only once; setDone()
 * and finish() act only while the job is active; finished follows the final state.
 */
#include "Job.h"

Job::Job(QObject* parent)
    : QObject(parent)
{
}

int Job::percent() const
{
    // Example: 30 of 120 gives 25; a done count past the total gives 100.
    return m_total > 0 ? int(100 * qBound<qint64>(0, m_done, m_total) / m_total) : 100;
}

void Job::cancel()
{
    if (m_state == State::Running)
        setState(State::Cancelling);
}

bool Job::begin(qint64 total)
{
    if (m_state != State::Idle)
        return false;
    m_total = qMax<qint64>(0, total);
    m_done = 0;
    setState(State::Running);
    emit progressChanged(m_done, m_total);
    return true;
}

void Job::setDone(qint64 done)
{
    if (!isActive() || done == m_done)
        return;
    m_done = done;
    emit progressChanged(m_done, m_total);
}

void Job::finish(const Outcome& outcome)
{
    if (!isActive())
        return;
    if (!outcome) {
        m_failure = outcome.failure();
        setState(State::Failed);
    } else {
        setState(m_state == State::Cancelling ? State::Cancelled : State::Done);
    }
    emit finished(m_state);
}

void Job::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}
