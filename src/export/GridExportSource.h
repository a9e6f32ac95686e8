#pragma once

// An export taken from a result grid at the click: its visible columns in
// display order with their widths, and its rows for a scope — all rows in the
// grid's current order, or the marked rows in grid order (all rows when every
// row is marked). The rows are taken by their rowids at the click and read
// from the store by those rowids, in the order they had then, each row once,
// whatever is stored meanwhile (a row deleted since is passed over).

#include "ExportSheet.h"

#include <QVector>

#include <optional>

class ResultGrid;
class ResultStore;

// The rows of an export as taken at the click.
struct TakenExportRows
{
    ResultStore* store = nullptr;
    QString table;
    QStringList fields;
    QVector<qint64> ids;
    QVector<qint64> positions;     // each row's place in the view then (1 = first)
    std::optional<Failure> failed; // the rows could not be taken

    // Rows from..from + count - 1 of the taken rows; `sink` gets the row's
    // place among them (0 = first), its place in the view, its cells.
    using Sink = std::function<bool(qsizetype i, qint64 position, const QStringList& cells)>;
    Outcome read(qsizetype from, qsizetype count, const Sink& sink) const;
};

struct GridExport
{
    ExportSheet sheet;
    ExportRowFeed rows; // every taken row, once
    TakenExportRows taken;
    bool nothingMarked = false; // a selected-rows export with no row marked
    qint64 rowCount = 0;        // how many rows were taken
};

namespace GridExportSource {

// `store` is the store the grid shows.
GridExport fromGrid(const ResultGrid* grid, ResultStore* store, ExportScope scope);
// The same, each row followed by the cells of `extraFields` (read from the
// store whether the grid shows them or not; not in the sheet's columns).
GridExport fromGrid(const ResultGrid* grid, ResultStore* store, ExportScope scope, const QStringList& extraFields);
// The rows of a sheet for the spreadsheet's "selected block": N rows ending at
// the current row (N = the number of marked rows), or from the first row.
GridExport selectedBlock(const ResultGrid* grid, ResultStore* store);

} // namespace GridExportSource
