#pragma once

// The tab "反查经纬度" described: its coordinate list (names, buttons, menu and
// file), its pass bar, and its grid DBGridEh2 over t_ingeocoding in store order,
// with its columns (field, title, width), buttons, progress panel, sorting,
// menu, column items and layout file.

#include "widgets/LookupTab.h"

namespace Descriptions {

GridColumns reverse();
GridDescription reverseGrid();
// The whole tab: its input lists, its grid and its pass bar.
LookupTabDescription reverseTab();

} // namespace Descriptions
