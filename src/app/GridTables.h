#pragma once

// The column table of each result grid: field, title and width, in the grid's
// initial order.

#include "GridColumn.h"

namespace GridTables {

GridColumns forward();   // DBGridEh1 over t_geocoding
GridColumns reverse();   // DBGridEh2 over t_ingeocoding

} // namespace GridTables
