#include "PlaceTab.h"
#include "PlaceGrid.h"

#include "widgets/ResultGridPanel.h"

#include <QVBoxLayout>

PlaceTab::PlaceTab(const AppContext& context, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PlaceTab"));
    m_gridPanel = new ResultGridPanel(Descriptions::placeGrid(), context, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_gridPanel, 1);
}
