/*
 * Builds GridExport values from a ResultGrid. sheetOf records the visible columns in display order
 * with their widths, the screen's dpi and the palette colours. take resolves the chosen row ranges
 * to rowids once and records each row's place in the view. feedOf wraps those taken rows into an
 * ExportRowFeed that reads them back from the ResultStore by rowid. TakenExportRows::read serves
 * both whole-feed reads and the chunked reads of export jobs, by index range over the taken rows.
 */
#include "GridExportSource.h"

#include "core/ResultStore.h"
#include "core/StoreViewModel.h"
#include "widgets/ResultGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QScreen>

// A failure recorded when the rows were taken is returned by every read. Only ids.mid(from, count)
// is requested, and the sink gets from + i, the row's index among all taken rows, so chunked
// callers can track where they are.
Outcome TakenExportRows::read(qsizetype from, qsizetype count, const Sink& sink) const
{
    if (failed)
        return *failed;
    return store->readRows(table, fields, ids.mid(from, count), [&](qsizetype i, const QVector<QVariant>& values) {
        QStringList cells;
        cells.reserve(values.size());
        for (const QVariant& v : values)
            cells.append(v.toString());
        // Each value is passed on as QVariant::toString gives it. The place falls back to the
        // row's 1-based index among the taken rows when positions has no entry.
        return sink(from + i, positions.value(from + i, from + i + 1), cells);
    });
}

namespace GridExportSource {

namespace {

ExportSheet sheetOf(const ResultGrid* grid, QVector<int>* logicalColumns)
{
    ExportSheet sheet;
    sheet.gridName = grid->objectName();
    sheet.raisedFrame = grid->objectName() == QLatin1String("DBGridEh3");
    // primaryScreen can be null, and a non-positive dpi is ignored; either way the sheet keeps its
    // default dpi.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const int dpi = qRound(screen->logicalDotsPerInchX());
        if (dpi > 0)
            sheet.dpi = dpi;
    }
    const QPalette& palette = grid->palette();
    sheet.windowColor = palette.color(QPalette::Base);
    sheet.buttonFace = palette.color(QPalette::Button);
    const QHeaderView* header = grid->horizontalHeader();
    const GridColumns& columns = grid->viewModel()->columns();
    // Iterating header sections by visual index gives the display order, and hidden sections are
    // skipped. logicalColumns grows in step with sheet.columns, so the two stay index-aligned.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        const GridColumn& c = columns.at(logical);
        // Only a column whose field is "id" is flagged isCount, which the KML writer skips when
        // naming placemarks.
        sheet.columns.append({c.field, c.title, grid->columnWidth(logical), c.field == QLatin1String("id")});
        logicalColumns->append(logical);
    }
    return sheet;
}

// The rows of `ranges` taken now: their rowids and places.
TakenExportRows take(const ResultGrid* grid, ResultStore* store, const QStringList& fields, const RowRanges& ranges)
{
    const StoreViewModel* model = grid->viewModel();
    TakenExportRows taken;
    taken.store = store;
    taken.table = model->table();
    taken.fields = fields;
    const Result<QVector<qint64>> ids = model->query().rowIds(ranges);
    if (!ids) {
        taken.failed = ids.failure();
        return taken;
    }
    taken.ids = *ids;
    // Places are listed 1-based, range by range, and stop once they match the number of ids:
    // ranges (0,2) and (5,5) give 1, 2, 3, 6. The resize then pads with zeros if the ranges cover
    // fewer rows than ids.
    for (const auto& [first, last] : ranges)
        for (qint64 p = first; p <= last && taken.positions.size() < taken.ids.size(); ++p)
            taken.positions.append(p + 1);
    taken.positions.resize(taken.ids.size());
    return taken;
}

ExportRowFeed feedOf(const TakenExportRows& taken)
{
    // The lambda holds its own TakenExportRows, so the feed outlives the GridExport it came from.
    // Every call reads all taken rows from the store again.
    return [taken](const ExportRowSink& sink) {
        return taken.read(0, taken.ids.size(),
                          [&](qsizetype, qint64 position, const QStringList& cells) { return sink(position, cells); });
    };
}

qint64 countOf(const RowRanges& ranges)
{
    // Ranges are inclusive, so (3,5) counts 3 rows.
    qint64 n = 0;
    for (const auto& [first, last] : ranges)
        n += last - first + 1;
    return n;
}

// Maps the logical columns kept by sheetOf to the field names the store reads.
QStringList fieldsOf(const StoreViewModel* model, const QVector<int>& columns)
{
    QStringList fields;
    for (int c : columns)
        fields.append(model->columns().at(c).field);
    return fields;
}

} // namespace

GridExport fromGrid(const ResultGrid* grid, ResultStore* store, ExportScope scope)
{
    return fromGrid(grid, store, scope, {});
}

GridExport fromGrid(const ResultGrid* grid, ResultStore* store, ExportScope scope, const QStringList& extraFields)
{
    GridExport e;
    QVector<int> columns;
    e.sheet = sheetOf(grid, &columns);
    const StoreViewModel* model = grid->viewModel();
    QStringList fields = fieldsOf(model, columns);
    fields += extraFields;
    RowRanges ranges = model->query().allRows();
    // A selected-rows export with nothing marked sets nothingMarked and takes an empty range list,
    // so no rows are read.
    if (scope == ExportScope::SelectedRows) {
        const RowRanges marked = grid->selectedRanges(ResultGrid::RangeOrder::Grid);
        if (marked.isEmpty())
            e.nothingMarked = true;
        ranges = marked; // every row marked (Ctrl+A) is one range over all rows
    }
    e.taken = take(grid, store, fields, ranges);
    // rowCount is the number of rowids found, not the number of rows the ranges cover.
    e.rowCount = e.taken.ids.size();
    e.rows = feedOf(e.taken);
    return e;
}

// Only the number of marked rows is used, not which rows they are. n rows ending at the current
// row are taken, clamped to start at row 1 and end at the model's last row. With 3 marked and the
// current row at index 9 (row 10), start is 8 and the range is (7,9). At index 1, start clamps to
// 1 and the range is (0,2).
GridExport selectedBlock(const ResultGrid* grid, ResultStore* store)
{
    GridExport e;
    QVector<int> columns;
    e.sheet = sheetOf(grid, &columns);
    const StoreViewModel* model = grid->viewModel();
    const qint64 n = countOf(grid->selectedRanges(ResultGrid::RangeOrder::Grid));
    // With no current row, current is 0 and start clamps to 1.
    const int current = grid->currentIndex().isValid() ? grid->currentIndex().row() + 1 : 0;
    const qint64 start = qMax<qint64>(1, current - n + 1);
    const qint64 last = qMin<qint64>(start + n - 1, model->rowCount());
    RowRanges ranges;
    if (n > 0 && last >= start)
        ranges.append({int(start - 1), int(last - 1)});
    e.taken = take(grid, store, fieldsOf(model, columns), ranges);
    e.rowCount = e.taken.ids.size();
    e.rows = feedOf(e.taken);
    return e;
}

} // namespace GridExportSource
