#pragma once

// Every query of one grid's view over a result table, built in one place.
//
// A view shows a table in an order: its own (an order field and a direction,
// or store order), or, after a title click, a column's order held as the list
// of the rows' rowids until the view is opened again. Every order ends with
// rowid, so rows with the same id keep one place and paging is stable.
//
// A view is the table as it was when it was opened: the rows up to the largest
// rowid then. Rows stored since come into the view only when it takes them in
// (grow), at the end where the view's order puts them, so a place in the view
// names the same row until then, and a selection taken from the places is the
// rows the user sees.
//
// Rows are addressed by their place in the view (0 = first). Reads go straight
// to the store: a page of the grid, a stream of row ranges in the view's order
// (exports, and jobs that walk the rows as the grid shows them), the rowids of
// a selection, a column search. A read that fails says so with a Failure;
// nothing here passes a failed read off as empty rows.

#include "Failure.h"
#include "GridColumn.h"

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

class QSqlQuery;
class ResultStore;

// Rows first … last of a view, both included (0 = the first row).
using RowRange = QPair<int, int>;
using RowRanges = QVector<RowRange>;

class ViewQuery
{
public:
    using Values = QVector<QVariant>;
    // Gets a row's place in the whole view (1 = first) and its values; false stops.
    using RowSink = std::function<bool(qint64 position, const Values& values)>;

    // `orderField` empty: store order (rowid); else that field, descending when `descending`.
    ViewQuery(ResultStore* store, const QString& table, const GridColumns& columns, const QString& orderField,
              bool descending);

    const QString& table() const { return m_table; }
    const GridColumns& columns() const { return m_columns; }
    int columnOf(const QString& field) const; // -1 when the view has no such column

    // Opens the view on the table as it now is, in the view's own order (a sort
    // is dropped): takes the row count. On failure the view is closed.
    Outcome open();
    void close();
    bool isOpen() const { return m_open; }
    int rowCount() const { return m_rows; }

    // Rows stored since the view was opened (or last grew) that the view can
    // take in without moving a row it shows: `rows` of them, all at the top
    // or all at the bottom of the view. `fits` is false when the view must be
    // opened again instead (rows were deleted or changed since, the view's
    // order would put new rows among the old ones, or it is sorted by a title
    // click: a sort lasts until the view is brought up to date).
    struct Growth
    {
        bool fits = false;
        bool atTop = false;
        int rows = 0;
        qint64 horizon = 0;    // the largest rowid the view then holds
        qint64 maxId = 0;      // the largest id the view then holds
        bool hasMaxId = false; // …when it holds an id at all
    };
    Result<Growth> growth() const;
    // Takes in the rows growth() found.
    void grow(const Growth& growth);

    // A title click: the rowids of the whole table ordered by `field` (text as
    // text, id as a number), read once; `sortAs` then makes that the view's
    // order until the next open.
    Result<QVector<qint64>> sortedRowIds(const QString& field, bool descending) const;
    void sortAs(QVector<qint64> ids);
    bool isSorted() const { return m_sorted; }

    // Rows first … first + count - 1; per row its rowid, then one value per
    // column. Rows past the middle are read from the far end, so the last page
    // of a million rows costs no more than the first. In a sorted view a row
    // deleted since the sort comes back empty but for its rowid.
    Result<QVector<Values>> page(int first, int count) const;

    // The rows of `ranges`, range after range, in the view's current order,
    // the values of `columns` (column numbers) only: one query per range, or
    // per chunk of rowids in a sorted view.
    Outcome forEachRow(const RowRanges& ranges, const QVector<int>& columns, const RowSink& sink) const;
    RowRanges allRows() const;

    // The rowids of the rows of `ranges`, in range order.
    Result<QVector<qint64>> rowIds(const RowRanges& ranges) const;

    // The first row in from … to - 1 whose cell in `column` starts with
    // (`prefix`) or contains `text`, ignoring case; -1 when none does. One
    // streaming query, not page after page.
    Result<int> find(int column, const QString& text, bool prefix, int from, int to) const;

    static constexpr int IdChunk = 500; // rowids per "where rowid in (…)" read

private:
    static QString orderBy(const QString& field, bool descending);
    QString orderClause(bool reversed) const;
    QString fieldsOf(const QVector<int>& columns) const;
    Outcome connected() const;
    Failure failureOf(const QSqlQuery& query) const;
    Failure readFailure(FailureKind kind, const QString& reason) const;
    // "select `fields` from the table in the view's own order, `count` rows
    // from `first`", counted from the far end when `reversed`.
    Outcome selectByOffset(QSqlQuery& q, const QString& fields, int first, int count, bool reversed) const;
    // "select rowid, `fields` … where rowid in (`ids`)", in no particular order.
    Outcome selectByIds(QSqlQuery& q, const QString& fields, const QVector<qint64>& ids) const;
    // The rows of `ids` in the order of `ids`; `width` values after the rowid.
    Outcome readByIds(const QString& fields, int width, const QVector<qint64>& ids,
                      const std::function<bool(int i, const Values& values)>& sink) const;
    bool clip(const RowRange& range, int* from, int* to) const;
    // Whether the view's own order puts rows stored later at one end: at the
    // top (`*atTop`) or the bottom. False for orders by other fields.
    bool newRowsAtOneEnd(bool* atTop) const;
    bool orderedById() const;

    ResultStore* m_store;
    QString m_table;
    GridColumns m_columns;
    QString m_orderField;
    bool m_descending;
    bool m_open = false;
    int m_rows = 0;
    bool m_sorted = false;
    QVector<qint64> m_sortedIds; // the rows' rowids in the sorted order, while sorted
    qint64 m_horizon = 0;        // the largest rowid of the view's rows
    qint64 m_maxId = 0;          // the largest id of the view's rows (an order by id)
    bool m_hasMaxId = false;
    qint64 m_tableRows = 0;   // rows of the table the view holds (a sorted view may also hold gone ones)
    qint64 m_shrinkMark = -1; // the store's shrink mark when the view last matched the table
};
