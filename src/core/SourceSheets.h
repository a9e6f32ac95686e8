#pragma once

// The sheets an import kept ("保留原表各列"): per import the workbook, the
// sheet and its title row (t_source_sheet), and per imported row its row
// number and every cell (t_source_row). A waiting line carries the id of its
// source row in a list paired with it, and the row the pass stores keeps it in
// its source_id column, so a sheet can be written back with its results.
//
// The tables are made the first time they are needed; a store that never kept
// a sheet has neither.

#include "Failure.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

class ResultStore;

namespace SourceSheets {

// The kinds of sheet: the forward tab's addresses, the reverse tab's coordinates.
inline QString forwardKind()
{
    return QStringLiteral("forward");
}
inline QString reverseKind()
{
    return QStringLiteral("reverse");
}

struct Sheet
{
    qint64 id = 0;
    QString kind;
    QString book;
    QString sheet;
    QStringList titles;
};

struct Row
{
    qint64 rownum = 0; // the row's number in its sheet (1 = the first row)
    QStringList cells;
};

// Keeps a sheet; returns its id.
Result<qint64> addSheet(ResultStore* store, const QString& kind, const QString& book, const QString& sheet,
                        const QStringList& titles);

// Keeps rows of a sheet in one transaction (one prepared insert for all);
// returns their ids, in order.
Result<QVector<qint64>> addRows(ResultStore* store, qint64 sheetId, const QVector<Row>& rows);

// The sheets kept of a kind, in the order they were kept.
Result<QVector<Sheet>> sheets(ResultStore* store, const QString& kind);

// One source row with the newest result row that names it.
struct RowWithResult
{
    qint64 id = 0;
    Row row;
    // The result row's fields in the order asked for; empty when no row names it.
    std::optional<QStringList> result;
};

// Walks the rows of a sheet in row order, each with the newest row of
// `resultTable` whose source_id is that row (`fields` of it), a chunk of rows
// per query. `sink` returns false to stop.
Outcome walkRows(ResultStore* store, qint64 sheetId, const QString& resultTable, const QStringList& fields,
                 const std::function<bool(const RowWithResult&)>& sink);

// The kept row with this id (for the link a result row holds).
Result<std::optional<Row>> row(ResultStore* store, qint64 id);

} // namespace SourceSheets
