#pragma once

// A pass that handles one item per tick of a one-shot timer: the start/stop
// button whose caption is also the pass state ("开始查询" idle, "停止查询"
// running, "正在停止...." stopping), the stop flag, the busy label and the finish
// message. The forward, reverse and place passes give only their item step.
//
// A step usually sends a request and ends later, when the reply has arrived:
// it gets a PassRun, sends its requests with the run as their context, and
// calls finish() once with what should happen next (arm the timer for the next
// item, finish with the message, or stop with a reason). While a step is under
// way the timer stays disarmed, so steps never overlap; the event loop runs on,
// so a stop click is seen at once (the step under way still finishes and
// stores its row), and other passes and jobs go on beside it. An exception
// escaping a step stops the pass the same way, so the button always returns
// to "开始查询".
//
// An item that got no answer is tried again after a pause that grows with
// every failed try in a row (RetryPause); the busy label says what failed and
// how often. A stop click during the pause ends the pass at once. A pass
// without a finish message ends quietly and says so by finished().

#include "core/PassProgress.h"
#include "core/PassStep.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <utility>

class QAbstractButton;
class QProgressBar;
class QLabel;
class QTimer;
class QWidget;

// One item step under way: the context its requests belong to, and the way
// the step reports how it ended.
class PassRun : public QObject
{
    Q_OBJECT

public:
    using Finish = std::function<void(const PassStep&)>;
    PassRun(Finish finish, QObject* parent);

    // Ends the step; only the first call counts.
    void finish(const PassStep& step);

    // Wraps a continuation (a reply handler) so that an exception escaping it
    // ends the step as a stop with the exception's text.
    template <typename F> auto guard(F f)
    {
        return [run = QPointer<PassRun>(this), f = std::move(f)](auto&&... args) {
            if (!run)
                return;
            try {
                f(std::forward<decltype(args)>(args)...);
            } catch (...) {
                run->finish(stoppedBy(std::current_exception()));
            }
        };
    }

    // The stop a step's exception causes.
    static PassStep stoppedBy(std::exception_ptr error);

private:
    Finish m_finish;
};

class BatchPass : public QObject
{
    Q_OBJECT

public:
    // The step: work on the next item and call run->finish() when done (at once, or from a reply).
    using StepFunction = std::function<void(PassRun* run)>;

    BatchPass(QAbstractButton* button, QLabel* busyLabel, QTimer* timer, const QString& finishMessage, QWidget* window,
              QObject* parent = nullptr);

    void setStep(StepFunction step) { m_step = std::move(step); }
    // Asked when the start button is clicked on an idle pass: false keeps the
    // pass idle (the guard has told the user why).
    void setStartGuard(std::function<bool()> guard) { m_startGuard = std::move(guard); }
    // Progress with the time left, shown in `status` and `bar` while the pass
    // runs and kept after it ends: `remaining` tells how many items still wait.
    void setProgressView(std::function<qint64()> remaining, QLabel* status, QProgressBar* bar);
    const PassProgress& progress() const { return m_progress; }
    // The first pause before an item is tried again (RetryPause::DefaultBaseMs).
    void setRetryBaseMs(int ms) { m_retryBaseMs = ms; }
    // The button's captions, when the pass is not a lookup ("开始测距" / "停止测距").
    // A stopping caption equal to the idle one: a stop shows idle at once, and a
    // click on it starts the pass again while the step under way finishes.
    void setCaptions(const QString& idle, const QString& running, const QString& stopping);

    static QString idleCaption() { return QStringLiteral("开始查询"); }
    static QString runningCaption() { return QStringLiteral("停止查询"); }
    static QString stoppingCaption() { return QStringLiteral("正在停止...."); }

    bool stopRequested() const { return m_stopFlag; }
    bool isIdle() const;
    // A step is under way (waiting for its reply).
    bool isWaiting() const { return m_run != nullptr; }
    // Failed tries of the current item in a row, and the pause before the next
    // one (0 while the pass is not pausing).
    int attempts() const { return m_attempts; }
    int retryPauseMs() const;

    // The start/stop button's click.
    void startStopClick();
    // The timer's tick: disarm, end if a stop was asked for, else run one step.
    void tick();
    // Runs one item step, unless one is under way.
    void runStep();
    // Drops the step under way without letting it finish (its requests are
    // aborted, its item stays in its list) and leaves the pass idle: the
    // window is closing.
    void abandon();

signals:
    // The pass has gone back to idle, however it ended.
    void becameIdle();
    // The pass ran out of items (after its finish message, when it has one).
    void finished();

private:
    void apply(const PassStep& step);
    void endIdle();
    // An item settled, or the pass ended: the next failure counts from one again.
    void resetRetries();
    void showProgress();
    void showFinalProgress();
    void countItem(const PassStep& step);

    QAbstractButton* m_button;
    QLabel* m_busyLabel;
    QTimer* m_timer;
    QTimer* m_pause; // the wait before an item is tried again
    QTimer* m_soon;  // the next step at once, for a step that asked for it
    QString m_finishMessage;
    QWidget* m_window;
    StepFunction m_step;
    std::function<bool()> m_startGuard;
    PassRun* m_run = nullptr;
    bool m_stopFlag = true; // set while idle; a start clears it
    int m_retryBaseMs;
    int m_attempts = 0;
    QString m_busyText; // the busy label's own text, shown again after a retry
    std::function<qint64()> m_remaining;
    QLabel* m_progressLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    PassProgress m_progress;
    QElapsedTimer m_clock;
    qint64 m_shownAtMs = 0;
    QString m_idle = idleCaption();
    QString m_running = runningCaption();
    QString m_stopping = stoppingCaption();
};
