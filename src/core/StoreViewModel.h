#pragma once

// A view of one result table for a grid: knows its whole row count at once and
// reads rows from the store page by page as the grid asks for them, keeping
// only a bounded number of pages in memory. So a table of a million rows opens,
// scrolls and jumps to its end as fast as a small one. Every query is its
// ViewQuery's; this class is the Qt model and the page cache.
//
// A read that fails is remembered until the next refresh, and said once by
// readFailed: the rows it should have filled stay empty rather than asking a
// failing store again at every repaint.

#include "Failure.h"
#include "GridColumn.h"
#include "ViewQuery.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QVariant>
#include <QVector>

#include <optional>

class ResultStore;

class StoreViewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // `orderField` empty: store order (rowid); else that field, descending when `descending`.
    StoreViewModel(ResultStore* store, const QString& table, const GridColumns& columns, const QString& orderField,
                   bool descending, QObject* parent = nullptr);

    QString table() const { return m_query.table(); }
    const GridColumns& columns() const { return m_query.columns(); }
    int columnOf(const QString& field) const { return m_query.columnOf(field); }
    // The view's queries in its current order: streaming rows, rowids of a selection.
    const ViewQuery& query() const { return m_query; }

    // Odd rows (the first, third, …) get the background RGB 185, 205, 230, even rows white.
    void setTinted(bool tinted) { m_tinted = tinted; }

    // Opens the view, or brings it up to the table as it now is: rows only added
    // since come in as inserted rows (the selection and the current row stay
    // on their rows); after any other change, and in a view sorted by a title
    // click, the view is opened again in its own order. False when the store is closed or the
    // query fails: the view is then empty (a failure of an open store is also
    // told by readFailed).
    bool refresh();
    void close();
    bool isOpen() const { return m_query.isOpen(); }

    // Orders the view by a column until the next refresh (text as text, id as a
    // number). On failure the view stays as it was.
    Outcome sortBy(const QString& field, bool descending);
    bool isSorted() const { return m_query.isSorted(); }

    // The failure of a read since the last refresh, if any.
    const std::optional<Failure>& readFailure() const { return m_failure; }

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

signals:
    // A read of the store failed (once per failure: until the next refresh no
    // further read is tried for rows not yet loaded). It may come from inside
    // a paint, so whoever shows it should do so from the event loop.
    void readFailed(const Failure& failure);

private:
    using Page = QVector<ViewQuery::Values>; // per row: rowid, then one value per column
    void forget();                           // drops the pages and the remembered failure
    const Page* page(int pageNo) const;
    void noteFailure(const Failure& failure) const;

    ResultStore* m_store;
    ViewQuery m_query;
    bool m_tinted = false;
    mutable std::optional<Failure> m_failure;
    mutable QHash<int, Page> m_pages;
    mutable QList<int> m_recent; // page numbers, most recently used last
};
