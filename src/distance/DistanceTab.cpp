/*
 * Builds the 地点测距 tab: one ResultGridPanel made from Descriptions::distanceGrid() fills it, and
 * hidden map buttons are added from number 65 on.
 */
#include "DistanceTab.h"
#include "DistanceGrid.h"

#include "widgets/ResultGridPanel.h"

#include <QVBoxLayout>

DistanceTab::DistanceTab(const AppContext& context, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DistanceTab"));
    m_gridPanel = new ResultGridPanel(Descriptions::distanceGrid(), context, this);
    Descriptions::addIdleMapButtons(m_gridPanel, 65);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_gridPanel, 1);
}
