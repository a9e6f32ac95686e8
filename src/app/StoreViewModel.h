#pragma once

// A view of one result table for a grid: knows its whole row count at once and
// reads rows from the store page by page as the grid asks for them, keeping
// only a bounded number of pages in memory. So a table of a million rows opens,
// scrolls and jumps to its end as fast as a small one.
//
// The view's own order (e.g. "id desc" for newest first, or store order) is
// fixed at construction; every page query adds rowid as the last key so paging
// is stable even where ids repeat.

#include "GridColumn.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QVariant>
#include <QVector>

class ResultStore;

class StoreViewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // `order` is an SQL order clause without "order by" ("id desc"), or empty for
    // store order.
    StoreViewModel(ResultStore* store, const QString& table, const GridColumns& columns, const QString& order,
                   QObject* parent = nullptr);

    QString table() const { return m_table; }
    const GridColumns& columns() const { return m_columns; }
    int columnOf(const QString& field) const;   // -1 when the view has no such column

    // Opens the view, or closes and opens it again so that it shows the table as
    // it now is. False when the store is closed or the query fails: the view is
    // then empty.
    bool refresh();
    void close();
    bool isOpen() const { return m_open; }

    qint64 rowIdAt(int row) const;
    QVariant value(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static constexpr int PageSize = 256;
    static constexpr int MaxPages = 64;

private:
    using Page = QVector<QVector<QVariant>>;  // per row: rowid, then one value per column
    void forget();   // drops the rows, the pages and the query
    const Page* page(int pageNo) const;
    QString pageStatement() const;

    ResultStore* m_store;
    QString m_table;
    GridColumns m_columns;
    QString m_order;
    bool m_open = false;
    int m_rows = 0;
    mutable QHash<int, Page> m_pages;
    mutable QList<int> m_recent;   // page numbers, most recently used last
    mutable QSqlQuery m_query;
};
