#include "GridExportSource.h"

#include "core/StoreViewModel.h"
#include "widgets/ResultGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QScreen>

namespace GridExportSource {

namespace {

ExportSheet sheetOf(const ResultGrid* grid, QVector<int>* logicalColumns)
{
    ExportSheet sheet;
    sheet.gridName = grid->objectName();
    sheet.raisedFrame = grid->objectName() == QLatin1String("DBGridEh3");
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const int dpi = qRound(screen->logicalDotsPerInchX());
        if (dpi > 0)
            sheet.dpi = dpi;
    }
    const QPalette palette = grid->palette();
    sheet.windowColor = palette.color(QPalette::Base);
    sheet.buttonFace = palette.color(QPalette::Button);
    const QHeaderView* header = grid->horizontalHeader();
    const GridColumns& columns = grid->viewModel()->columns();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        const GridColumn& c = columns.at(logical);
        sheet.columns.append({c.field, c.title, grid->columnWidth(logical), c.field == QLatin1String("id")});
        logicalColumns->append(logical);
    }
    return sheet;
}

ExportRowFeed feedOf(const StoreViewModel* model, const QVector<int>& columns, const RowRanges& ranges)
{
    return [model, columns, ranges](const ExportRowSink& sink) {
        QStringList cells;
        return model->query().forEachRow(ranges, columns, [&](qint64 position, const ViewQuery::Values& values) {
            cells.clear();
            for (const QVariant& v : values)
                cells.append(v.toString());
            return sink(position, cells);
        });
    };
}

qint64 countOf(const RowRanges& ranges)
{
    qint64 n = 0;
    for (const auto& [first, last] : ranges)
        n += last - first + 1;
    return n;
}

} // namespace

GridExport fromGrid(const ResultGrid* grid, ExportScope scope)
{
    return fromGrid(grid, scope, {});
}

GridExport fromGrid(const ResultGrid* grid, ExportScope scope, const QStringList& extraFields)
{
    GridExport e;
    QVector<int> columns;
    e.sheet = sheetOf(grid, &columns);
    const StoreViewModel* model = grid->viewModel();
    for (const QString& field : extraFields)
        columns.append(model->columnOf(field));
    RowRanges ranges = model->query().allRows();
    if (scope == ExportScope::SelectedRows) {
        const RowRanges marked = grid->selectedRanges(ResultGrid::RangeOrder::Grid);
        if (marked.isEmpty())
            e.nothingMarked = true;
        ranges = marked; // every row marked (Ctrl+A) is one range over all rows
    }
    e.rowCount = countOf(ranges);
    e.rows = feedOf(model, columns, ranges);
    return e;
}

GridExport selectedBlock(const ResultGrid* grid)
{
    GridExport e;
    QVector<int> columns;
    e.sheet = sheetOf(grid, &columns);
    const StoreViewModel* model = grid->viewModel();
    const qint64 n = countOf(grid->selectedRanges(ResultGrid::RangeOrder::Grid));
    const int current = grid->currentIndex().isValid() ? grid->currentIndex().row() + 1 : 0;
    const qint64 start = qMax<qint64>(1, current - n + 1);
    const qint64 last = qMin<qint64>(start + n - 1, model->rowCount());
    RowRanges ranges;
    if (n > 0 && last >= start)
        ranges.append({int(start - 1), int(last - 1)});
    e.rowCount = countOf(ranges);
    e.rows = feedOf(model, columns, ranges);
    return e;
}

} // namespace GridExportSource
