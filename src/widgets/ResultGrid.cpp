/*
 * A read-only table over a StoreViewModel. It selects whole rows, remembers each column's width,
 * keeps all rows one height, lists the selected rows as ranges and searches its cells. m_widths
 * holds the last nonzero width of each logical column, so a column hidden and shown again gets its
 * width back. Delete, copy and find keys become signals or the find dialog instead of the table's
 * own handling.
 */
#include "ResultGrid.h"

#include "MessageBox.h"
#include "core/StoreViewModel.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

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
    setSortingEnabled(false);

    // The selection looks the same with or without the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);

    QHeaderView* header = horizontalHeader();
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    QHeaderView* rows = verticalHeader();
    // Rows start a little taller than a line of text in the grid's font.
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    rows->setSectionResizeMode(QHeaderView::Interactive);
    rows->setMinimumWidth(12);
    rows->setFixedWidth(12);

    const GridColumns& columns = model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).width > 0)
            setColumnWidth(i, columns.at(i).width);
        // Every column gets an entry; one with no width of its own records the table's current
        // width.
        m_widths.insert(i, columnWidth(i));
    }
    connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Hiding a column resizes it to 0, which is not recorded, so the width from before hiding
        // survives.
        if (size > 0)
            m_widths.insert(logical, size);
    });
    // A row drawn taller or shorter gives every row that height.
    connect(rows, &QHeaderView::sectionResized, this, [this](int, int, int size) {
        // Dragging one row's border sets the default size instead, so every row follows; the check
        // skips a height already in force.
        if (size > 0 && size != uniformRowHeight())
            setUniformRowHeight(size);
    });
}

int ResultGrid::columnOfField(const QString& field) const
{
    return m_model->columnOf(field);
}

int ResultGrid::columnWidthOf(int logical) const
{
    // A column with no entry falls back to the header's default section size.
    return m_widths.value(logical, horizontalHeader()->defaultSectionSize());
}

void ResultGrid::setColumnWidthOf(int logical, int width)
{
    if (width <= 0)
        return;
    m_widths.insert(logical, width);
    setColumnWidth(logical, width);
}

void ResultGrid::setColumnShown(int logical, bool shown)
{
    // A negative index is ignored.
    if (logical < 0)
        return;
    setColumnHidden(logical, !shown);
    // A column shown again at width 0 gets its remembered width back.
    if (shown && columnWidth(logical) == 0)
        setColumnWidth(logical, columnWidthOf(logical));
}

int ResultGrid::uniformRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void ResultGrid::setUniformRowHeight(int height)
{
    if (height <= 0)
        return;
    QHeaderView* rows = verticalHeader();
    {
        // Without a signal per row: a grid of a million rows takes the height at once.
        const QSignalBlocker quiet(rows);
        rows->setDefaultSectionSize(height);
    }
    // With the header's signals blocked, the view is updated by hand: first the geometry, then
    // both viewports repaint.
    updateGeometries();
    rows->viewport()->update();
    viewport()->update();
}

RowRanges ResultGrid::selectedRanges(RangeOrder order) const
{
    RowRanges selected;
    if (!selectionModel())
        return selected;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        selected.append({range.top(), range.bottom()});
    RowRanges ranges;
    // Grid order sorts the ranges and merges those that overlap or touch: (5,7), (1,3) and (4,4)
    // become (1,7).
    if (order == RangeOrder::Grid) {
        std::sort(selected.begin(), selected.end());
        for (const RowRange& r : selected) {
            if (!ranges.isEmpty() && r.first <= ranges.last().second + 1)
                ranges.last().second = qMax(ranges.last().second, r.second);
            else
                ranges.append(r);
        }
        return ranges;
    }
    // Otherwise ranges keep the order of the selection, each cut by the ones before it. (10,12)
    // then (5,20) give (10,12), (5,9) and (13,20), and a range inside an earlier one adds nothing.
    for (const RowRange& range : selected) {
        // Parts of a range that an earlier range already covers are left out.
        RowRanges pieces{range};
        for (const auto& [first, last] : ranges) {
            RowRanges rest;
            for (const auto& [a, b] : pieces) {
                if (b < first || a > last) {
                    rest.append({a, b});
                    continue;
                }
                if (a < first)
                    rest.append({a, first - 1});
                if (b > last)
                    rest.append({last + 1, b});
            }
            pieces = rest;
        }
        ranges += pieces;
    }
    return ranges;
}

bool ResultGrid::findNext(const QString& text)
{
    if (text.isEmpty() || m_model->rowCount() == 0)
        return false;
    const QModelIndex current = currentIndex();
    const int column = current.isValid() ? current.column() : horizontalHeader()->logicalIndex(0);
    // The search starts on the row after the current one and wraps: with 10 rows and row 9
    // current, it starts at row 0. Without a current cell it starts at row 0 in the column shown
    // first.
    const int startRow = current.isValid() ? (current.row() + 1) % m_model->rowCount() : 0;
    // Asks for one hit, matching the display text anywhere in a cell; without MatchCaseSensitive,
    // case is ignored.
    const QModelIndexList hits = m_model->match(m_model->index(startRow, column), Qt::DisplayRole, text, 1,
                                                Qt::MatchFlags(Qt::MatchContains | Qt::MatchWrap));
    if (hits.isEmpty())
        return false;
    setCurrentIndex(hits.first());
    scrollTo(hits.first());
    return true;
}

void ResultGrid::openFindDialog()
{
    // The dialog is made once, as a child of the grid, and found again by name, so its text stays
    // between openings.
    auto* dialog = findChild<QDialog*>(QStringLiteral("findDialog"));
    if (!dialog) {
        dialog = new QDialog(this);
        dialog->setObjectName(QStringLiteral("findDialog"));
        dialog->setWindowTitle(QStringLiteral("查找"));
        auto* text = new QLineEdit(dialog);
        text->setObjectName(QStringLiteral("findText"));
        auto* next = new QPushButton(QStringLiteral("查找下一个"), dialog);
        next->setObjectName(QStringLiteral("findNext"));
        next->setDefault(true);
        auto* layout = new QHBoxLayout(dialog);
        layout->addWidget(new QLabel(QStringLiteral("查找内容："), dialog));
        layout->addWidget(text, 1);
        layout->addWidget(next);
        connect(next, &QPushButton::clicked, this, [this, text, dialog] {
            if (!findNext(text->text()))
                MessageBox::information(dialog, QStringLiteral("查找"), QStringLiteral("找不到“%1”").arg(text->text()));
        });
    }
    // Shown without blocking, so the grid stays usable while the dialog is open.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void ResultGrid::keyPressEvent(QKeyEvent* event)
{
    // Only a plain Delete asks for deletion; with any modifier the key goes to the table.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        emit deleteRequested();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        emit copyRequested();
        return;
    }
    if (event->matches(QKeySequence::Find)) {
        openFindDialog();
        return;
    }
    QTableView::keyPressEvent(event);
}
