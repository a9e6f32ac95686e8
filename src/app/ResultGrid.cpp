/*
 * A read-only, row-selecting table view over a StoreViewModel: the constructor wires the model,
 * fixes every row to one text-line height with the row-number header hidden, and sizes each column
 * from the model's column table. Columns can be dragged into a new order.
 */
#include "ResultGrid.h"

#include "StoreViewModel.h"

#include <QHeaderView>

ResultGrid::ResultGrid(const QString& objectName, StoreViewModel* model, QWidget* parent)
    : QTableView(parent)
    , m_model(model)
{
    setObjectName(objectName);
    setModel(model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setWordWrap(false);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    const GridColumns& columns = model->columns();
    // A width of 0 or less keeps the header's default width for that column.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).width > 0)
            setColumnWidth(i, columns.at(i).width);
    }
}
