#pragma once

// The widgets of a pass bound to its engine (PassEngine): the start/stop
// button shows the state ("开始查询" idle or finished, "停止查询" running or
// pausing, "正在停止...." stopping) and its click starts or stops the pass;
// the busy label shows while steps run, with what failed and when the item
// goes again during a retry pause; the progress label and bar show the
// engine's figures and keep them after the pass ends; the finish message and
// a stop's reason are said through MessageBox. The caption is never read back
// as state. The pass's named one-shot timer is the engine's wait between
// items, so its interval is the pass's own pace.
//
// A step sends its requests with the PassRun as their context and ends it
// once (PassRun::finish). The event loop runs on while a step is under way,
// so a stop click is seen at once (the step under way still finishes and
// stores its row).

#include "core/PassClock.h"
#include "core/PassEngine.h"
#include "core/PassProgress.h"
#include "core/PassRun.h"
#include "core/PassStep.h"

#include <QObject>
#include <QString>

#include <functional>

class QAbstractButton;
class QProgressBar;
class QLabel;
class QTimer;
class QWidget;

class BatchPass : public QObject
{
    Q_OBJECT

public:
    using StepFunction = PassEngine::StepFunction;

    BatchPass(QAbstractButton* button, QLabel* busyLabel, QTimer* timer, const QString& finishMessage, QWidget* window,
              QObject* parent = nullptr);

    PassEngine* engine() { return &m_engine; }
    const PassEngine* engine() const { return &m_engine; }

    void setStep(StepFunction step) { m_engine.setStep(std::move(step)); }
    // Asked when the start button is clicked on an idle pass: false keeps the
    // pass idle (the guard has told the user why).
    void setStartGuard(std::function<bool()> guard) { m_engine.setStartGuard(std::move(guard)); }
    // Progress with the time left, shown in `status` and `bar` while the pass
    // runs and kept after it ends: `remaining` tells how many items still wait.
    void setProgressView(std::function<qint64()> remaining, QLabel* status, QProgressBar* bar);
    const PassProgress& progress() const { return m_engine.progress(); }
    // The first pause before an item is tried again (RetryPause::DefaultBaseMs).
    void setRetryBaseMs(int ms) { m_engine.setRetryBaseMs(ms); }
    // The button's captions, when the pass is not a lookup ("开始测距" / "停止测距").
    // A stopping caption equal to the idle one: a stop shows idle at once, and a
    // click on it starts the pass again while the step under way finishes.
    void setCaptions(const QString& idle, const QString& running, const QString& stopping);

    // The message said when the pass runs out of items (the next end on).
    void setFinishMessage(const QString& message) { m_finishMessage = message; }

    static QString idleCaption() { return QStringLiteral("开始查询"); }
    static QString runningCaption() { return QStringLiteral("停止查询"); }
    static QString stoppingCaption() { return QStringLiteral("正在停止...."); }

    bool stopRequested() const { return m_engine.stopRequested(); }
    bool isIdle() const { return m_engine.isIdle(); }
    bool isWaiting() const { return m_engine.isWaiting(); }
    int attempts() const { return m_engine.attempts(); }
    int retryPauseMs() const { return m_engine.retryPauseMs(); }

    // The start/stop button's click.
    void startStopClick() { m_engine.startStop(); }
    // The timer's tick: end if a stop was asked for, else run one step.
    void tick() { m_engine.tick(); }
    // Runs one item step, unless one is under way.
    void runStep() { m_engine.runStep(); }
    // Drops the step under way without letting it finish (its requests are
    // aborted, its item stays in its list) and leaves the pass idle: the
    // window is closing.
    void abandon() { m_engine.abandon(); }

signals:
    // The pass has gone back to idle, however it ended.
    void becameIdle();
    // The pass ran out of items (after its finish message, when it has one).
    void finished();

private:
    void showState();
    void showProgress();
    void ranOut();
    void stopped(const QString& reason);

    SystemPassClock m_clock;
    PassEngine m_engine;
    QAbstractButton* m_button;
    QLabel* m_busyLabel;
    QString m_finishMessage;
    QWidget* m_window;
    QString m_busyText; // the busy label's own text, shown again after a retry
    QLabel* m_progressLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QString m_idle = idleCaption();
    QString m_running = runningCaption();
    QString m_stopping = stoppingCaption();
};
