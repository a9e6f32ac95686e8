#pragma once

// A result grid: a read-only table over a StoreViewModel. Whole rows are
// selected (click, Ctrl, Shift, Ctrl+A) and stay visibly selected without the
// focus; columns are moved and resized (a double click on a title's edge fits
// the column to its content), rows resized (all rows together: the grid has
// one row height, which its layout file keeps); typing searches the current column;
// Ctrl+F opens a find dialog; Delete asks the tab to delete the selected rows.

#include "core/GridColumn.h"
#include "core/ViewQuery.h"

#include <QHash>
#include <QTableView>

class StoreViewModel;

class ResultGrid : public QTableView
{
    Q_OBJECT

public:
    ResultGrid(const QString& objectName, StoreViewModel* model, QWidget* parent = nullptr);

    StoreViewModel* viewModel() const { return m_model; }
    int columnOfField(const QString& field) const;
    // The column's width, also while it is hidden.
    int columnWidthOf(int logical) const;
    void setColumnWidthOf(int logical, int width); // also while hidden
    void setColumnShown(int logical, bool shown);
    // The height of every row.
    int uniformRowHeight() const;
    void setUniformRowHeight(int height);
    // Layout values the grid does not use itself (sort marker and index,
    // drop-down rows and width), kept so that saving writes back what was read.
    QVector<int> layoutExtras(int logical) const { return m_layoutExtras.value(logical, {0, 0, 7, 0}); }
    void setLayoutExtras(int logical, const QVector<int>& extras) { m_layoutExtras.insert(logical, extras); }

    // The selected rows as ranges (first, last), each row once: in grid order,
    // ascending with overlapping and touching ranges merged (exports, Ctrl+C),
    // or in the order they were selected (deletion).
    enum class RangeOrder { Grid, Selection };
    RowRanges selectedRanges(RangeOrder order) const;

    // Finds the next row (after the current one, wrapping) whose cell in the
    // current column contains `text`; makes it current. False when none does.
    bool findNext(const QString& text);
    void openFindDialog();

signals:
    void deleteRequested();
    void copyRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    StoreViewModel* m_model;
    QHash<int, int> m_widths; // last visible width per logical column
    QHash<int, QVector<int>> m_layoutExtras;
};
