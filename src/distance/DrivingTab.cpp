/*
 * Builds the 行驶距离计算 tab: one ResultGridPanel made from Descriptions::drivingGrid() fills it, and
 * hidden map buttons are added from number 74 on.
 */
#include "DrivingTab.h"
#include "DistanceGrid.h"

#include "widgets/ResultGridPanel.h"

#include <QVBoxLayout>

DrivingTab::DrivingTab(const AppContext& context, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DrivingTab"));
    m_gridPanel = new ResultGridPanel(Descriptions::drivingGrid(), context, this);
    Descriptions::addIdleMapButtons(m_gridPanel, 74);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_gridPanel, 1);
}
