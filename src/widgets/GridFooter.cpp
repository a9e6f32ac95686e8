/*
 * Paints a one-row strip under a ResultGrid. It draws a bordered cell for each visible grid
 * column, lined up with the header sections as they are scrolled, and writes the model's row count
 * into the cell whose column field is "id". It keeps no state beyond the grid pointer. Instead,
 * the constructor ties header resizes, moves and geometry changes, horizontal scrolling, and model
 * resets, inserts and removes to a repaint.
 */
#include "GridFooter.h"

#include "ResultGrid.h"
#include "core/StoreViewModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

GridFooter::GridFooter(ResultGrid* grid, QWidget* parent)
    : QWidget(parent)
    , m_grid(grid)
{
    setObjectName(grid->objectName() + QStringLiteral("Footer"));
    auto repaint = [this] { update(); };
    QHeaderView* header = grid->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    // Signals are connected to the model the grid holds at this moment.
    QAbstractItemModel* model = grid->model();
    connect(model, &QAbstractItemModel::modelReset, this, repaint);
    connect(model, &QAbstractItemModel::rowsInserted, this, repaint);
    connect(model, &QAbstractItemModel::rowsRemoved, this, repaint);
}

QString GridFooter::countText() const
{
    // Only top-level rows are counted, since rowCount is asked for the root.
    return QString::number(m_grid->model()->rowCount());
}

QSize GridFooter::sizeHint() const
{
    // The height is one text line plus 8 pixels: a font height of 16 gives 24.
    return {100, fontMetrics().height() + 8};
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    const QHeaderView* header = m_grid->horizontalHeader();
    // Cells line up with the grid's columns: the grid's frame and row header come first.
    QWidget* top = window();
    // The viewport's x in footer coordinates. For example, a viewport at window x 30 and a footer
    // at window x 10 give left 20.
    const int left = m_grid->viewport()->mapTo(top, QPoint(0, 0)).x() - mapTo(top, QPoint(0, 0)).x();
    painter.setPen(palette().color(QPalette::Mid));
    // Visual order is walked and mapped back to logical columns, so the cells follow moved
    // columns.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        const QRect cell(left + header->sectionViewportPosition(logical), 0, header->sectionSize(logical),
                         height() - 1);
        if (cell.right() < left)
            continue;
        painter.drawRect(cell.adjusted(0, 0, -1, 0));
        // The pen turns to the text colour for the count and back to Mid for the following
        // borders.
        if (m_grid->viewModel()->columns().value(logical).field == QLatin1String("id")) {
            painter.setPen(palette().color(QPalette::ButtonText));
            painter.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, countText());
            painter.setPen(palette().color(QPalette::Mid));
        }
    }
}
