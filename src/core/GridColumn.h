#pragma once

// One column of a result grid: the table field it shows, its title, its initial
// width in pixels (0: the grid's default) and its title colour (invalid: default).

#include <QColor>
#include <QString>
#include <QVector>

struct GridColumn
{
    QString field;
    QString title;
    int width = 0;
    QColor titleColor = QColor();
};

using GridColumns = QVector<GridColumn>;
