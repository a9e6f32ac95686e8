#pragma once

// DBGridEh1 over t_geocoding: the forward results, newest first.
// The columns (field, title, width) and the grid description: buttons, progress
// panel, order, sorting, menu, column items and layout file.

#include "widgets/GridSpec.h"

namespace GridTables {

GridColumns forward();
GridSpec forwardGrid();

} // namespace GridTables
