#pragma once

// A kept sheet with its results, row by row, for writing it back ("原表加结果"):
// the sheet's own title row followed by the result titles, then every kept row
// in its order, its cells followed by the newest result of its line and what
// the lookup came to. A row not looked up yet says "未查询"; rows that repeat
// an address each get their own answer. The rows are read a chunk at a time,
// so a sheet of a million rows is never in memory at once.

#include "Failure.h"
#include "SourceSheets.h"

#include <QStringList>

#include <functional>

class ResultStore;

namespace SheetResults {

// The result columns written after a kept sheet's own, and their titles.
struct ResultColumns
{
    QString table;
    QStringList fields; // the last one is the status
    QStringList titles;
};

// 经度, 纬度, 经纬度, 精确度, 可信度, 级别, 参考地址, 状态.
ResultColumns forward();
// 地址 and its components, 状态.
ResultColumns reverse();
// The columns for a kind of sheet (SourceSheets::forwardKind() or reverseKind()).
ResultColumns forKind(const QString& kind);

// The status of a kept row no pass has answered yet.
inline QString notLookedUp()
{
    return QStringLiteral("未查询");
}

// The rows of `sheet` with their results, the title row first; `sink` returns
// false to stop.
Outcome walk(ResultStore* store, const SourceSheets::Sheet& sheet, const ResultColumns& columns,
             const std::function<bool(const QStringList& cells)>& sink);

// Writes the sheet with its results to a CSV file at `path`: UTF-8 with a
// byte-order mark (so a spreadsheet application reads the Chinese text), rows
// ended by CR LF, a cell quoted when it holds a comma, a quote or a line break.
// The file appears whole or not at all; a failure names it and the reason.
Outcome writeCsv(ResultStore* store, const SourceSheets::Sheet& sheet, const ResultColumns& columns,
                 const QString& path);

} // namespace SheetResults
