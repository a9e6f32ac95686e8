#pragma once

// An export taken from a result grid: its visible columns in display order with
// their widths, and its rows for a scope — all rows in the grid's current order,
// or the marked rows in grid order (all rows when every row is marked). The rows
// are read from the store, not from the widget, each row once.

#include "ExportSheet.h"

class ResultGrid;

struct GridExport
{
    ExportSheet sheet;
    ExportRowFeed rows;
    bool nothingMarked = false; // a selected-rows export with no row marked
    qint64 rowCount = 0;        // how many rows the feed gives
};

namespace GridExportSource {

GridExport fromGrid(const ResultGrid* grid, ExportScope scope);
// The same, each row followed by the cells of `extraFields` (read from the
// store whether the grid shows them or not; not in the sheet's columns).
GridExport fromGrid(const ResultGrid* grid, ExportScope scope, const QStringList& extraFields);
// The rows of a sheet for the spreadsheet's "selected block": N rows ending at
// the current row (N = the number of marked rows), or from the first row.
GridExport selectedBlock(const ResultGrid* grid);

} // namespace GridExportSource
