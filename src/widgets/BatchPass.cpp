/*
 * Binds a PassEngine to the widgets of one pass. The constructor makes the named one-shot timer
 * the engine's tick and connects the engine's signals. From then on the engine drives every change
 * shown: showState sets the button caption and the busy label, and showProgress sets the progress
 * label and bar. ranOut and stopped turn the engine's endings into messages.
 */
#include "BatchPass.h"

#include "MessageBox.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

#include <memory>

// `button` and `busyLabel` are dereferenced without checks, here and on every state change, so
// both must be real widgets; the label's own text is saved once, now.
BatchPass::BatchPass(QAbstractButton* button, QLabel* busyLabel, QTimer* timer, const QString& finishMessage,
                     QWidget* window, QObject* parent)
    : QObject(parent)
    , m_engine(&m_clock)
    , m_button(button)
    , m_busyLabel(busyLabel)
    , m_finishMessage(finishMessage)
    , m_window(window)
    , m_busyText(busyLabel->text())
{
    // The interval is read each time it is needed, so a later change to the timer's interval sets
    // the pace; once the timer is deleted, the QPointer is null and the interval reads as 0.
    m_engine.setTickTimer(std::make_unique<QTimerPassTimer>(timer));
    m_engine.setTickInterval([timer = QPointer<QTimer>(timer)] { return timer ? timer->interval() : 0; });
    connect(&m_engine, &PassEngine::changed, this, &BatchPass::showState);
    connect(&m_engine, &PassEngine::progressChanged, this, &BatchPass::showProgress);
    // The final figures are drawn before becameIdle is passed on, so listeners see them already
    // shown.
    connect(&m_engine, &PassEngine::becameIdle, this, [this] {
        // The figures stay; an ended pass has no time left.
        if (m_progressLabel && !m_progressLabel->isHidden())
            showProgress();
        emit becameIdle();
    });
    connect(&m_engine, &PassEngine::ranOut, this, &BatchPass::ranOut);
    connect(&m_engine, &PassEngine::stopped, this, &BatchPass::stopped);
}

void BatchPass::setCaptions(const QString& idle, const QString& running, const QString& stopping)
{
    m_idle = idle;
    m_running = running;
    m_stopping = stopping;
    // A click on a stopping caption that reads as idle starts the pass again.
    m_engine.setRestartWhileStopping(stopping == idle);
    showState();
}

void BatchPass::showState()
{
    switch (m_engine.state()) {
    case PassEngine::State::Idle:
    case PassEngine::State::Finished:
        m_button->setText(m_idle);
        break;
    case PassEngine::State::Running:
    case PassEngine::State::Pausing:
        m_button->setText(m_running);
        break;
    case PassEngine::State::Stopping:
        m_button->setText(m_stopping);
        break;
    }
    // During a retry pause the engine's retry text replaces the label's text; an empty one brings
    // back the text saved in the constructor.
    const QString retry = m_engine.retryText();
    m_busyLabel->setText(retry.isEmpty() ? m_busyText : retry);
    m_busyLabel->setVisible(m_engine.isBusy());
}

void BatchPass::setProgressView(std::function<qint64()> remaining, QLabel* status, QProgressBar* bar)
{
    m_engine.setRemaining(std::move(remaining));
    m_progressLabel = status;
    m_progressBar = bar;
}

void BatchPass::showProgress()
{
    const PassProgress& progress = m_engine.progress();
    if (m_progressLabel) {
        m_progressLabel->setText(progress.text(!m_engine.isIdle()));
        m_progressLabel->show();
    }
    if (m_progressBar) {
        m_progressBar->setValue(progress.percent());
        m_progressBar->show();
    }
}

void BatchPass::ranOut()
{
    // With an empty message no box is shown, but finished is still emitted.
    if (!m_finishMessage.isEmpty())
        MessageBox::information(m_window, m_window ? m_window->window()->windowTitle() : QString(), m_finishMessage,
                                true);
    emit finished();
}

void BatchPass::stopped(const QString& reason)
{
    // An empty reason shows nothing.
    if (!reason.isEmpty())
        MessageBox::warning(m_window, m_window ? m_window->window()->windowTitle() : QString(), reason);
}
