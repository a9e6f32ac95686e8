#pragma once

// "表格设置": one box per column of the place grid DBGridEh3. The window holds
// no state: on show each box says whether its column is visible, and a click
// shows or hides the column at once (the grid's layout file keeps it).

#include "widgets/SecondaryWindow.h"

#include <QVector>

class QCheckBox;
class ResultGrid;

class TForm3 : public SecondaryWindow
{
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);

    // The grid whose columns the boxes stand for.
    void setGrid(ResultGrid* grid) { m_grid = grid; }
    // Box caption and column, in the boxes' order (sCheckBox1 first).
    static QVector<QPair<QString, QString>> boxes();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void boxClick(QCheckBox* box);

    ResultGrid* m_grid = nullptr;
    QVector<QCheckBox*> m_boxes;
};
