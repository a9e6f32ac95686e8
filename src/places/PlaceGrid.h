#pragma once

// DBGridEh3 over t_place: the place results in store order.
// The columns (field, title, width) and the grid description: buttons, progress
// panel, order, sorting, menu, column items and layout file.

#include "widgets/GridDescription.h"

namespace Descriptions {

GridColumns place();
GridDescription placeGrid();

} // namespace Descriptions
