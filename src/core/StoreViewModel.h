#pragma once

// A view of one result table for a grid: knows its whole row count at once and
// reads rows from the store page by page as the grid asks for them, keeping
// only a bounded number of pages in memory. So a table of a million rows opens,
// scrolls and jumps to its end as fast as a small one.
//
// The view has its own order (newest first, or store order), fixed at
// construction. A title click sorts it by a column until the next refresh: the
// sorted order is taken once as a list of rowids, so scrolling a sorted million
// rows costs no more than scrolling the view's own order. Every order ends with
// rowid, so paging is stable even where ids repeat.

#include "GridColumn.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QVariant>
#include <QVector>

#include <functional>

class ResultStore;

class StoreViewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // `orderField` empty: store order (rowid); else that field, descending when `descending`.
    StoreViewModel(ResultStore* store, const QString& table, const GridColumns& columns, const QString& orderField,
                   bool descending, QObject* parent = nullptr);

    QString table() const { return m_table; }
    const GridColumns& columns() const { return m_columns; }
    int columnOf(const QString& field) const;   // -1 when the view has no such column

    // Odd rows (the first, third, …) get the background RGB 185, 205, 230, even rows white.
    void setTinted(bool tinted) { m_tinted = tinted; }

    // Opens the view, or closes and opens it again so that it shows the table as
    // it now is, in the view's own order. False when the store is closed or the
    // query fails: the view is then empty.
    bool refresh();
    void close();
    bool isOpen() const { return m_open; }

    // Orders the view by a column until the next refresh (text as text, id as a number).
    bool sortBy(const QString& field, bool descending);
    bool isSorted() const { return !m_sortedIds.isEmpty() || m_sortedEmpty; }

    // Streams the rows of the given ranges (first, last; ascending) in the view's
    // current order, the values of `columns` only, straight from the store
    // rather than through the page cache: exports of a million rows. The sink
    // gets the row's place in the whole view (1 = first) and returns false to stop.
    using RowSink = std::function<bool(qint64 position, const QVector<QVariant>& values)>;
    bool forEachRow(const QVector<QPair<int, int>>& ranges, const QVector<int>& columns, const RowSink& sink) const;
    QVector<QPair<int, int>> allRows() const { return m_rows > 0 ? QVector<QPair<int, int>>{{0, m_rows - 1}} : QVector<QPair<int, int>>{}; }

    // The rowids of the rows of these ranges, in range order, read in one query per range.
    QVector<qint64> rowIds(const QVector<QPair<int, int>>& ranges) const;

    qint64 rowIdAt(int row) const;
    QVariant value(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Searches one column from `start` on, with one streaming query instead of
    // loading page after page (typing in the grid, the find dialog).
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

    static constexpr int PageSize = 256;
    static constexpr int MaxPages = 64;

private:
    using Page = QVector<QVector<QVariant>>;  // per row: rowid, then one value per column
    void forget();   // drops the rows, the pages, the sort and the query
    const Page* page(int pageNo) const;
    Page loadByOffset(int first, int count) const;
    Page loadByIds(int first, int count) const;
    QString fieldList() const;
    QString orderClause(bool reversed) const;
    int findFrom(int column, const QString& text, bool prefix, int from, int to) const;

    ResultStore* m_store;
    QString m_table;
    GridColumns m_columns;
    QString m_orderField;
    bool m_descending;
    bool m_tinted = false;
    bool m_open = false;
    int m_rows = 0;
    QVector<qint64> m_sortedIds;   // the rows' rowids in the sorted order, while sorted
    bool m_sortedEmpty = false;
    mutable QHash<int, Page> m_pages;
    mutable QList<int> m_recent;   // page numbers, most recently used last
};
