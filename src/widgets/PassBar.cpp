/*
 * Builds the pass bar's widgets under the names the description gives and hands them to a
 * BatchPass, which drives the run. The start button starts and stops the pass. The hidden step
 * button runs one step. The single-shot timer and the busy label are given to the pass to drive.
 */
#include "PassBar.h"

#include "BatchPass.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

PassBar::PassBar(const PassBarDescription& desc, QWidget* parent)
    : QWidget(parent)
{
    m_busy = new QLabel(QStringLiteral("正在查询中...."), this);
    m_busy->setObjectName(desc.busyLabel);
    m_busy->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    m_busy->hide();

    m_start = new QPushButton(BatchPass::idleCaption(), this);
    m_start->setObjectName(desc.startButton);
    m_start->setMinimumHeight(36);
    m_step = new QPushButton(desc.stepCaption, this);
    m_step->setObjectName(desc.stepButton);
    m_step->hide();

    m_timer = new QTimer(this);
    m_timer->setObjectName(desc.timer);
    m_timer->setInterval(desc.intervalMs);
    m_timer->setSingleShot(true);

    // Shown from the first start on, and kept after the pass ends.
    m_progressLabel = new QLabel(this);
    // The progress widgets take their names from the busy label's, as sLabel3Progress and
    // sLabel3Bar.
    m_progressLabel->setObjectName(desc.busyLabel + QStringLiteral("Progress"));
    m_progressLabel->hide();
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(desc.busyLabel + QStringLiteral("Bar"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setMaximumWidth(160);
    m_progressBar->hide();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_busy);
    layout->addWidget(m_progressLabel);
    layout->addWidget(m_progressBar);
    // Only the start button stretches, so it takes the width the labels leave.
    layout->addWidget(m_start, 1);

    m_pass = new BatchPass(m_start, m_busy, m_timer, desc.finishMessage, this, this);
    connect(m_start, &QAbstractButton::clicked, m_pass, &BatchPass::startStopClick);
    connect(m_step, &QAbstractButton::clicked, m_pass, &BatchPass::runStep);
}
