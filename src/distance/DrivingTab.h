#pragma once

// The tab "行驶距离计算": the road distances and travel times in DBGridEhrm, newest first.

#include "widgets/AppContext.h"

#include <QWidget>

class ResultGridPanel;

class DrivingTab : public QWidget
{
    Q_OBJECT

public:
    explicit DrivingTab(const AppContext& context, QWidget* parent = nullptr);

    ResultGridPanel* gridPanel() const { return m_gridPanel; }

private:
    ResultGridPanel* m_gridPanel = nullptr;
};
