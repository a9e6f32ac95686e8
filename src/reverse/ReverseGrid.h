#pragma once

// DBGridEh2 over t_ingeocoding: the reverse results in store order.
// The columns (field, title, width) and the grid description: buttons, progress
// panel, order, sorting, menu, column items and layout file.

#include "widgets/GridSpec.h"

namespace GridTables {

GridColumns reverse();
GridSpec reverseGrid();

} // namespace GridTables
