#pragma once

// The tab "reviv" described: its address lists (names, buttons, menu and
// files), its pass bar, and its grid DBGridEh1 over t_geocoding, newest first,
// with its columns (field, title, width), buttons, progress panel, order,
// sorting, menu, column items and layout file.

#include "widgets/LookupTab.h"

namespace Descriptions {

GridColumns forward();
GridDescription forwardGrid();
// The whole tab: its input lists, its grid and its pass bar.
LookupTabDescription forwardTab();

} // namespace Descriptions
