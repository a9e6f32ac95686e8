#pragma once

// DBGridEhaddress over t_distance (newest first) and DBGridEhrm over t_rm (newest first).
// The columns (field, title, width) and the grid description: buttons, progress
// panel, order, sorting, menu, column items and layout file.

#include "widgets/GridDescription.h"

namespace Descriptions {

GridColumns distance();
GridDescription distanceGrid();
GridColumns driving();
GridDescription drivingGrid();

} // namespace Descriptions
