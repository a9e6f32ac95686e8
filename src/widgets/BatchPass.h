#pragma once

// A pass that handles one item per tick of a one-shot timer: the start/stop
// button whose caption is also the pass state ("开始查询" idle, "停止查询"
// running, "正在停止...." stopping), the stop flag, the busy label and the finish
// message. The forward, reverse and place passes give only their item step.
//
// The step reports what should happen next instead of touching the timer or
// the button itself, so every path of a step ends in exactly one of: arm the
// timer for the next item, finish with the message, or stop with a reason. An
// exception escaping a step stops the pass the same way, so the button always
// returns to "开始查询".

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

struct LookupReply;

class QAbstractButton;
class QLabel;
class QTimer;
class QWidget;

class BatchPass : public QObject
{
    Q_OBJECT

public:
    struct Step
    {
        enum Kind { Next, Finished, Stopped };
        Kind kind = Next;
        QString reason;   // for Stopped: shown to the user when not empty

        static Step next() { return {Next, {}}; }
        static Step finished() { return {Finished, {}}; }
        static Step stopped(const QString& reason) { return {Stopped, reason}; }
    };
    using StepFunction = std::function<Step()>;

    // What a step does when its lookup got no answer about the item: try the
    // item again at the next tick (no answer, or too many concurrent requests),
    // or stop with the service's refusal. Nothing when the reply answers the item.
    static std::optional<Step> unanswered(const LookupReply& reply);

    BatchPass(QAbstractButton* button, QLabel* busyLabel, QTimer* timer, const QString& finishMessage,
              QWidget* window, QObject* parent = nullptr);

    void setStep(StepFunction step) { m_step = std::move(step); }
    // The reverse pass leaves its busy label up when a stop ends it.
    void setHideBusyOnStop(bool hide) { m_hideBusyOnStop = hide; }

    static QString idleCaption() { return QStringLiteral("开始查询"); }
    static QString runningCaption() { return QStringLiteral("停止查询"); }
    static QString stoppingCaption() { return QStringLiteral("正在停止...."); }

    bool stopRequested() const { return m_stopFlag; }
    bool isIdle() const;

    // The start/stop button's click.
    void startStopClick();
    // The timer's tick: disarm, end if a stop was asked for, else run one step.
    void tick();
    // Runs one item step and applies its outcome.
    void runStep();

private:
    void apply(const Step& step);
    void endIdle();

    QAbstractButton* m_button;
    QLabel* m_busyLabel;
    QTimer* m_timer;
    QString m_finishMessage;
    QWidget* m_window;
    StepFunction m_step;
    bool m_stopFlag = true;   // set while idle; a start clears it
    bool m_hideBusyOnStop = true;
};
