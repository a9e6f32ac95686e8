#include "ProgressPanel.h"

#include <QAbstractButton>
#include <QCoreApplication>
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
    // Hidden explicitly, not merely on a tab that is not shown.
    return !m_panel->isHidden();
}

void ProgressPanel::begin()
{
    m_panel->show();
    m_cancel->setText(cancelCaption());
    m_gauge->setValue(0);
    m_sinceEvents.start();
}

bool ProgressPanel::mark(qint64 i, qint64 n)
{
    m_gauge->setValue(n > 0 ? int(100 * i / n) : 100);
    if (m_cancel->text() == cancellingCaption()) {
        m_gauge->setValue(100);
        return false;
    }
    return true;
}

bool ProgressPanel::step(qint64 i, qint64 n)
{
    if (!mark(i, n))
        return false;
    if (m_sinceEvents.elapsed() >= 15) {
        QCoreApplication::processEvents();
        m_sinceEvents.restart();
    }
    return true;
}

void ProgressPanel::setGauge(int percent)
{
    m_gauge->setValue(percent);
}

void ProgressPanel::end()
{
    m_gauge->setValue(100);
    m_panel->hide();
    m_gauge->setValue(0);
}

void ProgressPanel::cancelClick()
{
    if (m_cancel->text() == cancelCaption())
        m_cancel->setText(cancellingCaption());
}
