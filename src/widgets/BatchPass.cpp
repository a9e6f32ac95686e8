#include "BatchPass.h"

#include "core/Failure.h"
#include "MessageBox.h"
#include "service/LookupReply.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <exception>

BatchPass::BatchPass(QAbstractButton* button, QLabel* busyLabel, QTimer* timer, const QString& finishMessage,
                     QWidget* window, QObject* parent)
    : QObject(parent)
    , m_button(button)
    , m_busyLabel(busyLabel)
    , m_timer(timer)
    , m_finishMessage(finishMessage)
    , m_window(window)
{
    m_timer->setSingleShot(true);
}

std::optional<BatchPass::Step> BatchPass::unanswered(const LookupReply& reply)
{
    switch (reply.kind) {
    case LookupReply::TransportFailure:
    case LookupReply::Busy:
        return Step::next();
    case LookupReply::Refused:
        return Step::stopped(reply.status.describe());
    case LookupReply::Answer:
        break;
    }
    return std::nullopt;
}

bool BatchPass::isIdle() const
{
    return m_button->text() == idleCaption();
}

void BatchPass::startStopClick()
{
    const QString caption = m_button->text();
    if (caption == stoppingCaption())
        return;
    if (caption == idleCaption()) {
        m_stopFlag = false;
        m_button->setText(runningCaption());
        m_timer->start();
        return;
    }
    // The item in progress is finished; the next tick ends the pass.
    m_stopFlag = true;
    m_button->setText(stoppingCaption());
}

void BatchPass::tick()
{
    m_timer->stop();
    if (m_stopFlag) {
        m_button->setText(idleCaption());
        if (m_hideBusyOnStop)
            m_busyLabel->hide();
        return;
    }
    m_busyLabel->show();
    runStep();
}

void BatchPass::runStep()
{
    m_timer->stop();
    Step outcome;
    try {
        outcome = m_step ? m_step() : Step::finished();
    } catch (const std::exception& e) {
        outcome = Step::stopped(Failure{FailureKind::Exception, QString::fromLocal8Bit(e.what())}.text());
    } catch (...) {
        outcome = Step::stopped(Failure{FailureKind::Exception, QStringLiteral("未知错误")}.text());
    }
    apply(outcome);
}

void BatchPass::endIdle()
{
    m_stopFlag = true;
    m_button->setText(idleCaption());
    m_busyLabel->hide();
}

void BatchPass::apply(const Step& step)
{
    switch (step.kind) {
    case Step::Next:
        m_timer->start();
        return;
    case Step::Finished:
        endIdle();
        MessageBox::information(m_window, m_window ? m_window->window()->windowTitle() : QString(), m_finishMessage,
                                true);
        return;
    case Step::Stopped:
        endIdle();
        if (!step.reason.isEmpty())
            MessageBox::warning(m_window, m_window ? m_window->window()->windowTitle() : QString(), step.reason);
        return;
    }
}
