#pragma once

// The footer row under a result grid: the number of rows under the column
// "序号" (the id column, wherever it has been moved), every other cell empty.

#include <QWidget>

class ResultGrid;

class GridFooter : public QWidget
{
    Q_OBJECT

public:
    explicit GridFooter(ResultGrid* grid, QWidget* parent = nullptr);

    QString countText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ResultGrid* m_grid;
};
