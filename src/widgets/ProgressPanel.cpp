/*
 * Binds one job at a time to a panel, its cancel button and its gauge. show() connects the job's
 * progress and state signals, and showState disconnects them again once the job ends. m_job is a
 * QPointer, so a deleted job reads as null, and the destroyed handler hides the panel.
 */
#include "ProgressPanel.h"

#include <QAbstractButton>
#include <QProgressBar>
#include <QWidget>

ProgressPanel::ProgressPanel(QWidget* panel, QAbstractButton* cancel, QProgressBar* gauge, bool cancellable,
                             QObject* parent)
    : QObject(parent)
    , m_panel(panel)
    , m_cancel(cancel)
    , m_gauge(gauge)
{
    m_gauge->setRange(0, 100);
    m_gauge->setValue(0);
    m_cancel->setText(cancelCaption());
    m_panel->hide();
    if (cancellable)
        connect(m_cancel, &QAbstractButton::clicked, this, &ProgressPanel::cancelClick);
}

bool ProgressPanel::isBusy() const
{
    return m_job && m_job->isActive();
}

bool ProgressPanel::show(Job* job)
{
    // A second job is refused while the first is active, and a job that is no longer active is not
    // shown.
    if (isBusy() || !job || !job->isActive())
        return false;
    m_job = job;
    connect(job, &Job::progressChanged, this, &ProgressPanel::showProgress);
    connect(job, &Job::stateChanged, this, &ProgressPanel::showState);
    // A job deleted without having ended leaves the panel as well.
    connect(job, &QObject::destroyed, this, [this] {
        m_panel->hide();
        m_gauge->setValue(0);
    });
    // Brought up to date at once, because the signals only report later changes.
    showState(job->state());
    showProgress();
    return true;
}

void ProgressPanel::cancelClick()
{
    if (isBusy())
        m_job->cancel();
}

void ProgressPanel::showProgress()
{
    if (m_job)
        m_gauge->setValue(m_job->percent());
}

void ProgressPanel::showState(Job::State state)
{
    switch (state) {
    case Job::State::Running:
        m_cancel->setText(cancelCaption());
        m_panel->show();
        break;
    case Job::State::Cancelling:
        m_cancel->setText(cancellingCaption());
        break;
    case Job::State::Done:
    case Job::State::Cancelled:
        // Done and Cancelled set the gauge full and then fall through; the same step then resets
        // it to 0 and hides the panel.
        m_gauge->setValue(100);
        [[fallthrough]];
    default:
        // Ended: the panel hides with the gauge back at 0 and lets the job
        // go; the next job it shows starts with "取消".
        disconnect(m_job, nullptr, this, nullptr);
        m_panel->hide();
        m_gauge->setValue(0);
        break;
    }
}
