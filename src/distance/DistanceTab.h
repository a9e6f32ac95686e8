#pragma once

// The tab "地点测距": the distance results in DBGridEhaddress, newest first.

#include "widgets/AppContext.h"

#include <QWidget>

class ResultGridPanel;

class DistanceTab : public QWidget
{
    Q_OBJECT

public:
    explicit DistanceTab(const AppContext& context, QWidget* parent = nullptr);

    ResultGridPanel* gridPanel() const { return m_gridPanel; }

private:
    ResultGridPanel* m_gridPanel = nullptr;
};
