#pragma once

// The tab "周边查询": the place results in DBGridEh3 (the search inputs and pass join it later).

#include "widgets/AppContext.h"

#include <QWidget>

class ResultGridPanel;

class PlaceTab : public QWidget
{
    Q_OBJECT

public:
    explicit PlaceTab(const AppContext& context, QWidget* parent = nullptr);

    ResultGridPanel* gridPanel() const { return m_gridPanel; }

private:
    ResultGridPanel* m_gridPanel = nullptr;
};
