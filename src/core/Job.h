#pragma once

// A long job of one tab as the window sees it: its state, how far it has come
// (items done of all items) and its cancel. The job's own code moves it on;
// the window only shows it and calls cancel(), which takes effect when the job
// next looks (between chunks or between requests). A job is used once.
//
// Running -> Cancelling (cancel()) -> Cancelled, or Running -> Done / Failed.

#include "Failure.h"

#include <QObject>

#include <optional>

class Job : public QObject
{
    Q_OBJECT

public:
    enum class State { Idle, Running, Cancelling, Done, Cancelled, Failed };
    Q_ENUM(State)

    explicit Job(QObject* parent = nullptr);

    State state() const { return m_state; }
    // Running or cancelling: the job still holds its tab.
    bool isActive() const { return m_state == State::Running || m_state == State::Cancelling; }
    bool cancelRequested() const { return m_state == State::Cancelling; }
    qint64 done() const { return m_done; }
    qint64 total() const { return m_total; }
    // Whole percent of done / total (100 for a job without items).
    int percent() const;
    // The failure a Failed job ended with.
    const std::optional<Failure>& failure() const { return m_failure; }

    // Asks the job to stop; it stops when it next looks. Nothing once it has ended.
    void cancel();

    // For the job's own code: starts with `total` items (false when it already ran).
    bool begin(qint64 total);
    // `done` items of all are done.
    void setDone(qint64 done);
    // Ends the job: Failed with a failure, else Cancelled when a cancel was
    // asked for, else Done. Nothing when it has ended already.
    void finish(const Outcome& outcome = Outcome());

signals:
    void stateChanged(Job::State state);
    void progressChanged(qint64 done, qint64 total);
    // Once, when the job has ended (Done, Cancelled or Failed).
    void finished(Job::State state);

private:
    void setState(State state);

    State m_state = State::Idle;
    qint64 m_done = 0;
    qint64 m_total = 0;
    std::optional<Failure> m_failure;
};
