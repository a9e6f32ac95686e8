#include "BatchPass.h"

#include "MessageBox.h"
#include "core/Failure.h"
#include "core/RetryPause.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

#include <exception>

PassRun::PassRun(Finish finish, QObject* parent)
    : QObject(parent)
    , m_finish(std::move(finish))
{
}

void PassRun::finish(const PassStep& step)
{
    if (!m_finish)
        return;
    const Finish finish = std::move(m_finish);
    m_finish = nullptr;
    finish(step);
}

PassStep PassRun::stoppedBy(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return PassStep::stopped(Failure{FailureKind::Exception, QString::fromLocal8Bit(e.what())}.text());
    } catch (...) {
        return PassStep::stopped(Failure{FailureKind::Exception, QStringLiteral("未知错误")}.text());
    }
}

BatchPass::BatchPass(QAbstractButton* button, QLabel* busyLabel, QTimer* timer, const QString& finishMessage,
                     QWidget* window, QObject* parent)
    : QObject(parent)
    , m_button(button)
    , m_busyLabel(busyLabel)
    , m_timer(timer)
    , m_pause(new QTimer(this))
    , m_soon(new QTimer(this))
    , m_finishMessage(finishMessage)
    , m_window(window)
    , m_retryBaseMs(RetryPause::DefaultBaseMs)
    , m_busyText(busyLabel->text())
{
    m_timer->setSingleShot(true);
    m_pause->setSingleShot(true);
    connect(m_pause, &QTimer::timeout, this, &BatchPass::tick);
    m_soon->setSingleShot(true);
    m_soon->setInterval(0);
    connect(m_soon, &QTimer::timeout, this, &BatchPass::tick);
}

int BatchPass::retryPauseMs() const
{
    return m_pause->isActive() ? m_pause->interval() : 0;
}

void BatchPass::setCaptions(const QString& idle, const QString& running, const QString& stopping)
{
    const bool wasIdle = m_button->text() == m_idle;
    m_idle = idle;
    m_running = running;
    m_stopping = stopping;
    if (wasIdle)
        m_button->setText(m_idle);
}

bool BatchPass::isIdle() const
{
    return m_button->text() == m_idle;
}

void BatchPass::startStopClick()
{
    const QString caption = m_button->text();
    if (caption == m_idle) {
        if (m_startGuard && !m_startGuard())
            return;
        m_stopFlag = false;
        resetRetries();
        m_button->setText(m_running);
        if (m_remaining) {
            m_clock.start();
            m_progress.start(m_remaining(), 0);
            showProgress();
        }
        m_timer->start();
        return;
    }
    if (caption == m_stopping)
        return;
    // The item under way is finished; the next tick ends the pass. A pause
    // before a retry is not waited out: that tick comes at once.
    m_stopFlag = true;
    m_button->setText(m_stopping);
    if (m_pause->isActive())
        m_pause->start(0);
}

void BatchPass::tick()
{
    m_timer->stop();
    m_pause->stop();
    m_soon->stop();
    if (m_stopFlag) {
        m_button->setText(m_idle);
        resetRetries();
        m_busyLabel->hide();
        showFinalProgress();
        emit becameIdle();
        return;
    }
    m_busyLabel->show();
    runStep();
}

void BatchPass::runStep()
{
    if (m_run)
        return; // one step at a time: its reply has not come yet
    m_timer->stop();
    m_pause->stop();
    m_soon->stop();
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

void BatchPass::abandon()
{
    if (m_run) {
        delete m_run; // aborts its requests; their handlers never run
        m_run = nullptr;
    }
    m_timer->stop();
    m_pause->stop();
    m_soon->stop();
    endIdle();
}

void BatchPass::showFinalProgress()
{
    // The figures of the last steps, which may not have been shown yet.
    if (m_clock.isValid())
        showProgress();
}

void BatchPass::endIdle()
{
    showFinalProgress();
    m_stopFlag = true;
    resetRetries();
    m_button->setText(m_idle);
    m_busyLabel->hide();
    emit becameIdle();
}

void BatchPass::setProgressView(std::function<qint64()> remaining, QLabel* status, QProgressBar* bar)
{
    m_remaining = std::move(remaining);
    m_progressLabel = status;
    m_progressBar = bar;
}

void BatchPass::countItem(const PassStep& step)
{
    if (!m_remaining || step.settledItems() == 0)
        return;
    m_progress.itemsDone(step.settledItems(), step.failed, m_remaining(), m_clock.elapsed());
    // Steps that follow at once come hundreds a second: the figures show ten times a second.
    if (step.soon && m_clock.elapsed() - m_shownAtMs < 100)
        return;
    showProgress();
}

void BatchPass::showProgress()
{
    if (!m_remaining)
        return;
    m_shownAtMs = m_clock.elapsed();
    if (m_progressLabel) {
        m_progressLabel->setText(m_progress.text());
        m_progressLabel->show();
    }
    if (m_progressBar) {
        m_progressBar->setValue(m_progress.percent());
        m_progressBar->show();
    }
}

void BatchPass::resetRetries()
{
    m_attempts = 0;
    m_busyLabel->setText(m_busyText);
}

void BatchPass::apply(const PassStep& step)
{
    switch (step.kind) {
    case PassStep::Next:
        resetRetries();
        countItem(step);
        if (step.soon)
            m_soon->start();
        else
            m_timer->start();
        return;
    case PassStep::Retry: {
        ++m_attempts;
        m_progress.retried();
        showProgress();
        const int pauseMs = RetryPause::after(m_attempts, m_retryBaseMs);
        m_busyLabel->setText(RetryPause::describe(step.reason, m_attempts, pauseMs));
        // A stop clicked while the reply was out ends the pass without the pause.
        m_pause->start(m_stopFlag ? 0 : pauseMs);
        return;
    }
    case PassStep::Finished:
        countItem(step); // the last item, when this step settled it
        endIdle();
        if (!m_finishMessage.isEmpty())
            MessageBox::information(m_window, m_window ? m_window->window()->windowTitle() : QString(), m_finishMessage,
                                    true);
        emit finished();
        return;
    case PassStep::Stopped:
        endIdle();
        if (!step.reason.isEmpty())
            MessageBox::warning(m_window, m_window ? m_window->window()->windowTitle() : QString(), step.reason);
        return;
    }
}
