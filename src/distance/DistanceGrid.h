#pragma once

// DBGridEhaddress over t_distance (newest first) and DBGridEhrm over t_rm (newest first).
// The columns (field, title, width) and the grid description: buttons, progress
// panel, order, sorting, menu, column items and layout file.

#include "widgets/GridDescription.h"

#include <QColor>

class QWidget;

namespace Descriptions {

// The map buttons a distance grid's strip carries without any action, hidden.
void addIdleMapButtons(QWidget* panel, int firstNumber);

// The title colour of the second point's columns.
QColor secondPointTitleColor();

GridColumns distance();
GridDescription distanceGrid();
GridColumns driving();
GridDescription drivingGrid();

} // namespace Descriptions
