#pragma once

// The state of a pass and its timing: idle, running (a step under way or the
// next one due), stopping (a stop was asked for; the step under way still
// ends and stores its row), pausing before an item is tried again, and
// finished (the pass ran out of items). One step runs at a time: the step
// gets a PassRun and ends it with what happens next (PassStep): the next step
// after the pass's interval (or at once, when the step asks for it), the same
// item again after a pause that grows with every failed try in a row
// (RetryPause), the end with the finish, or a stop with a reason.
//
// The engine owns no widget: a binder shows its state (a caption shows the
// state and is never read back as state), its busy text and its figures, and
// says its finish and stop to the user. Time comes from an injected clock, so
// tests move it by hand. An exception escaping a step stops the pass, so the
// engine always returns to idle.

#include "PassClock.h"
#include "PassProgress.h"
#include "PassRun.h"
#include "PassStep.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class PassEngine : public QObject
{
    Q_OBJECT

public:
    enum class State { Idle, Running, Stopping, Pausing, Finished };
    Q_ENUM(State)
    using StepFunction = std::function<void(PassRun* run)>;

    // `clock` must outlive the engine.
    explicit PassEngine(PassClock* clock, QObject* parent = nullptr);
    ~PassEngine() override;

    // The step: work on the next item and call run->finish() when done (at once, or from a reply).
    void setStep(StepFunction step) { m_step = std::move(step); }
    // Asked when an idle pass is started: false keeps it idle (the guard has told the user why).
    void setStartGuard(std::function<bool()> guard) { m_startGuard = std::move(guard); }
    // The wait before the next step (the pass's own pace); 0 when not set.
    void setTickInterval(std::function<int()> ms) { m_tickInterval = std::move(ms); }
    // The timer the wait runs on, when the pass has one of its own (else the clock's).
    void setTickTimer(std::unique_ptr<PassTimer> timer);
    // Items still waiting, for the figures; without it the pass keeps none.
    void setRemaining(std::function<qint64()> remaining) { m_remaining = std::move(remaining); }
    // The first pause before an item is tried again (RetryPause::DefaultBaseMs).
    void setRetryBaseMs(int ms) { m_retryBaseMs = ms; }
    // A start while stopping goes on with the pass (its stopping caption reads as idle).
    void setRestartWhileStopping(bool restart) { m_restartWhileStopping = restart; }

    State state() const { return m_state; }
    bool isIdle() const { return m_state == State::Idle || m_state == State::Finished; }
    bool stopRequested() const { return m_stop; }
    // A step is under way (waiting for its reply).
    bool isWaiting() const { return m_run != nullptr; }
    // The pass has begun its steps and not yet ended: its busy text is shown.
    bool isBusy() const { return m_busy; }
    // Failed tries of the current item in a row, and the pause before the next
    // one (0 while the pass is not pausing).
    int attempts() const { return m_attempts; }
    int retryPauseMs() const;
    // What failed and when the item goes again; empty when no item waits for a
    // retry. During a long wait (a spent quota) it counts down: ask again.
    QString retryText() const;
    // The pass waits for a time it was told (not a retry's growing pause).
    bool isWaitingLong() const { return m_waitUntilMs >= 0 && m_state == State::Pausing; }
    // A word the pass says once while it runs, shown with its figures.
    void notice(const QString& text);
    bool hasProgress() const { return bool(m_remaining); }
    const PassProgress& progress() const { return m_progress; }
    PassClock* clock() const { return m_clock; }

    // The start/stop click: starts an idle pass, asks a running one to stop.
    void startStop();
    bool start();
    void stop();
    // The timer's tick: ends the pass if a stop was asked for, else runs one step.
    void tick();
    // Runs one item step, unless one is under way.
    void runStep();
    // Drops the step under way without letting it finish (its requests are
    // aborted, its item stays in its list) and leaves the pass idle.
    void abandon();

signals:
    // The state, the busy text or the attempts changed.
    void changed();
    // The figures moved (shown at most ten times a second while items come fast).
    void progressChanged();
    // The pass has gone back to idle, however it ended.
    void becameIdle();
    // The pass ran out of items (after becameIdle).
    void ranOut();
    // The pass stopped before its end; a reason is said to the user.
    void stopped(const QString& reason);

private:
    void setState(State state);
    void stopTimers();
    void apply(const PassStep& step);
    void endIdle(State state);
    // An item settled, or the pass ended: the next failure counts from one again.
    void resetRetries();
    void countItem(const PassStep& step);
    qint64 elapsedMs() const;

    PassClock* m_clock;
    std::unique_ptr<PassTimer> m_tick;
    std::unique_ptr<PassTimer> m_pause; // the wait before an item is tried again
    std::unique_ptr<PassTimer> m_soon;  // the next step at once, for a step that asked for it
    StepFunction m_step;
    std::function<bool()> m_startGuard;
    std::function<int()> m_tickInterval;
    std::function<qint64()> m_remaining;
    PassRun* m_run = nullptr;
    State m_state = State::Idle;
    bool m_stop = true; // set while idle; a start clears it
    bool m_busy = false;
    bool m_restartWhileStopping = false;
    int m_retryBaseMs;
    int m_attempts = 0;
    QString m_retryText;
    qint64 m_waitUntilMs = -1; // the end of a long wait, by the clock
    bool m_resumable = false;  // stopped before its end: a start goes on counting
    PassProgress m_progress;
    bool m_counting = false; // the figures run from the last start
    qint64 m_startedMs = 0;
    qint64 m_shownAtMs = 0;
};
