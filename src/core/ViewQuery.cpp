/*
 * Reads one table of a ResultStore for a grid view a page or a row range at a time, without
 * loading the table. open() fixes a horizon, the largest rowid at that moment, and a row count,
 * and the reads of the view's rows take only rows with rowid up to the horizon, so rows stored
 * later stay out until growth() finds they all land at one end and grow() takes them in. Rows are
 * found by their position in the order clause through limit and offset. After sortAs() they are
 * found instead through a list of rowids from sortedRowIds(), looked up in chunks. close() drops
 * the counts and the sort, and read failures name the store file and the table.
 */
#include "ViewQuery.h"

#include "ResultStore.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {
// Builds the mark list for an in clause with n bound values: n = 3 gives "?,?,?", n = 0 an empty
// string. The 2n reserved characters cover n marks and n - 1 commas.
QString placeholders(qsizetype n)
{
    QString marks;
    marks.reserve(n * 2);
    for (qsizetype i = 0; i < n; ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return marks;
}
} // namespace

// Nothing is read here; open() must take the table's size and horizon before any page or row range
// gives rows.
ViewQuery::ViewQuery(ResultStore* store, const QString& table, const GridColumns& columns, const QString& orderField,
                     bool descending)
    : m_store(store)
    , m_table(table)
    , m_columns(columns)
    , m_orderField(orderField)
    , m_descending(descending)
{
}

int ViewQuery::columnOf(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        // Field names are matched case-insensitively; -1, when the view has no such column, makes
        // sortedRowIds and find give up on it.
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The rowid after the field makes the order total, so limit/offset pages never overlap or skip
// rows with equal values, and the reversed order is exactly the forward one backwards. For example
// field "name", descending gives "name desc, rowid desc"; an empty field gives "rowid asc".
QString ViewQuery::orderBy(const QString& field, bool descending)
{
    const QString direction = descending ? QStringLiteral(" desc") : QStringLiteral(" asc");
    if (field.isEmpty())
        return QStringLiteral("rowid") + direction;
    return field + direction + QStringLiteral(", rowid") + direction;
}

// `reversed` flips the view's own direction; page() uses it to read near the far end with a small
// offset.
QString ViewQuery::orderClause(bool reversed) const
{
    return orderBy(m_orderField, m_descending != reversed);
}

QString ViewQuery::fieldsOf(const QVector<int>& columns) const
{
    QStringList fields;
    fields.reserve(columns.size());
    for (int c : columns)
        fields.append(m_columns.at(c).field);
    // A select needs something to select; the rowid stands in for no column.
    return fields.isEmpty() ? QStringLiteral("rowid") : fields.join(QLatin1Char(','));
}

Outcome ViewQuery::connected() const
{
    if (!m_store || !m_store->isOpen())
        return Outcome(FailureKind::Connection, QStringLiteral("数据库未连接"));
    return {};
}

Failure ViewQuery::failureOf(const QSqlQuery& query) const
{
    return readFailure(storeFailureKind(query.lastError()), query.lastError().text());
}

Failure ViewQuery::readFailure(FailureKind kind, const QString& reason) const
{
    const QString file = QFileInfo(m_store->path()).fileName();
    return Failure{kind, QStringLiteral("读取结果库 %1 的表 %2 失败：%3").arg(file, m_table, reason)};
}

// Clamps an inclusive range to the view's rows and says whether anything is left. With 10 rows,
// (-5, 20) becomes 0..9 and (12, 15) becomes 10..9, which is false; on an empty view `to` is -1,
// so every range is false.
bool ViewQuery::clip(const RowRange& range, int* from, int* to) const
{
    *from = qBound(0, range.first, m_rows);
    *to = qBound(-1, range.second, m_rows - 1);
    return *from <= *to;
}

bool ViewQuery::orderedById() const
{
    return m_orderField.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0;
}

// Any other order field can put new rows anywhere among the old ones, so growth() gives up on it.
// A descending order shows the newest rows first, at the top.
bool ViewQuery::newRowsAtOneEnd(bool* atTop) const
{
    // Rows are stored with the next rowid and, where the table counts them,
    // the next id: store order and id order both put them at one end.
    if (!m_orderField.isEmpty() && !orderedById())
        return false;
    *atTop = m_descending;
    return true;
}

Outcome ViewQuery::open()
{
    close();
    if (Outcome ok = connected(); !ok)
        return ok;
    // The mark is read before the count, so a shrink during open() still shows as a changed mark
    // to a later growth().
    const qint64 mark = m_store->shrinkMark(m_table);
    const Result<qint64> n = m_store->rowCount(m_table);
    if (!n)
        return readFailure(n.failure().kind, n.failure().message);
    // Each largest value on its own, so that SQLite reads it off the end of its index.
    QSqlQuery q(m_store->database());
    q.setForwardOnly(true);
    const QString maxId =
        orderedById() ? QStringLiteral("(select max(id) from %1)").arg(m_table) : QStringLiteral("null");
    if (!q.exec(QStringLiteral("select (select max(rowid) from %1), %2").arg(m_table, maxId)) || !q.next())
        return failureOf(q);
    // An empty table has a null largest rowid, so the horizon is 0 and every later row counts as
    // new. The largest id is null also when the view is not ordered by id, since the query then
    // selects null.
    m_horizon = q.value(0).isNull() ? 0 : q.value(0).toLongLong();
    m_hasMaxId = !q.value(1).isNull();
    m_maxId = q.value(1).toLongLong();
    m_tableRows = *n;
    m_shrinkMark = mark;
    // m_tableRows keeps the true count; the view shows at most the int range of rows.
    m_rows = int(qMin<qint64>(*n, std::numeric_limits<int>::max()));
    m_open = true;
    return {};
}

// Only measures; grow() applies the result. A Growth with fits false means the view must be opened
// again; fits with zero rows means nothing changed.
Result<ViewQuery::Growth> ViewQuery::growth() const
{
    Growth g;
    if (!m_open)
        return g;
    if (Outcome ok = connected(); !ok)
        return ok.failure();
    bool atTop = false;
    // A sort lasts until the view is next brought up to date, which brings back its own order.
    if (m_sorted || !newRowsAtOneEnd(&atTop) || m_store->shrinkMark(m_table) != m_shrinkMark)
        return g;
    const Result<qint64> n = m_store->rowCount(m_table);
    if (!n)
        return readFailure(n.failure().kind, n.failure().message);
    g.atTop = atTop;
    g.horizon = m_horizon;
    g.maxId = m_maxId;
    g.hasMaxId = m_hasMaxId;
    // For example, opened at 100 rows and now at 103, added is 3. If one old row went and four
    // came, the count is still 103 but four rows lie past the horizon, and the mismatch below
    // sends the view to be opened again.
    const qint64 added = *n - m_tableRows;
    if (added == 0) {
        g.fits = true;
        return g;
    }
    if (added < 0 || m_rows + added > std::numeric_limits<int>::max())
        return g;
    // Only the rows past the view's last rowid are read.
    QSqlQuery q(m_store->database());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("select count(*), max(rowid), count(id), min(id), max(id) from %1 where rowid > ?")
                       .arg(m_table)))
        return failureOf(q);
    q.addBindValue(m_horizon);
    if (!q.exec() || !q.next())
        return failureOf(q);
    const qint64 count = q.value(0).toLongLong();
    if (count != added)
        return g; // rows went and came: the view is opened again
    if (orderedById()) {
        // New rows sort past the old ones only when their ids are not smaller.
        if (q.value(2).toLongLong() != count || (m_hasMaxId && q.value(3).toLongLong() < m_maxId))
            return g;
        g.maxId = m_hasMaxId ? qMax(m_maxId, q.value(4).toLongLong()) : q.value(4).toLongLong();
        g.hasMaxId = true;
    }
    // The horizon moves to the largest new rowid, so the next growth() counts only rows stored
    // after these.
    g.horizon = q.value(1).toLongLong();
    g.rows = int(count);
    g.fits = true;
    return g;
}

void ViewQuery::grow(const Growth& growth)
{
    // A view sorted since growth() was measured keeps its sorted rows; its row count is that of
    // the sorted ids.
    if (!m_open || m_sorted || !growth.fits || growth.rows == 0)
        return;
    m_horizon = growth.horizon;
    m_maxId = growth.maxId;
    m_hasMaxId = growth.hasMaxId;
    m_tableRows += growth.rows;
    m_rows += growth.rows;
}

// m_maxId and m_hasMaxId are left as they are; open() sets them again before growth() reads them.
void ViewQuery::close()
{
    m_open = false;
    m_rows = 0;
    m_horizon = 0;
    m_tableRows = 0;
    m_shrinkMark = -1;
    m_sorted = false;
    m_sortedIds.clear();
}

RowRanges ViewQuery::allRows() const
{
    return m_rows > 0 ? RowRanges{{0, m_rows - 1}} : RowRanges{};
}

// Only measures; sortAs() applies the ids. Rows deleted since open() are missing from this list,
// and rows past the horizon are not in it.
Result<QVector<qint64>> ViewQuery::sortedRowIds(const QString& field, bool descending) const
{
    QVector<qint64> ids;
    if (Outcome ok = connected(); !ok)
        return ok.failure();
    if (columnOf(field) < 0)
        return Failure{FailureKind::Statement, QStringLiteral("表 %1 的视图没有列 %2").arg(m_table, field)};
    QSqlQuery q(m_store->database());
    q.setForwardOnly(true);
    // The rows of the view only: rows stored since come in when it grows.
    if (!q.prepare(QStringLiteral("select rowid from %1 where rowid <= ? order by %2")
                       .arg(m_table, orderBy(field, descending))))
        return failureOf(q);
    q.addBindValue(m_horizon);
    if (!q.exec())
        return failureOf(q);
    ids.reserve(m_rows);
    while (q.next())
        ids.append(q.value(0).toLongLong());
    if (q.lastError().isValid())
        return failureOf(q);
    return ids;
}

void ViewQuery::sortAs(QVector<qint64> ids)
{
    m_sortedIds = std::move(ids);
    m_sorted = true;
    // From here a row of the view is the position of its rowid in m_sortedIds.
    m_rows = int(m_sortedIds.size());
}

Outcome ViewQuery::selectByOffset(QSqlQuery& q, const QString& fields, int first, int count, bool reversed) const
{
    // For example with 1000 rows, first 990 and count 10 reversed, the offset is 0: the last ten
    // rows are read backwards and SQLite skips no rows. qMax keeps the offset at zero when first +
    // count runs past the rows.
    const int offset = reversed ? m_rows - (first + count) : first;
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("select %1 from %2 where rowid <= ? order by %3 limit ? offset ?")
                       .arg(fields, m_table, orderClause(reversed))))
        return failureOf(q);
    q.addBindValue(m_horizon);
    q.addBindValue(count);
    q.addBindValue(qMax(0, offset));
    if (!q.exec())
        return failureOf(q);
    return {};
}

Outcome ViewQuery::selectByIds(QSqlQuery& q, const QString& fields, const QVector<qint64>& ids) const
{
    q.setForwardOnly(true);
    // The rowid comes first, so rows that come back in no set order can be matched to their ids.
    if (!q.prepare(QStringLiteral("select rowid, %1 from %2 where rowid in (%3)")
                       .arg(fields, m_table, placeholders(ids.size()))))
        return failureOf(q);
    for (qint64 id : ids)
        q.addBindValue(id);
    if (!q.exec())
        return failureOf(q);
    return {};
}

// Calls the sink once for each position in `ids`, in that order, until it returns false. An id
// with no row gets `width` null values; a repeated id gets the same row each time. Column 0 of the
// result is the rowid, so the values start at column 1.
Outcome ViewQuery::readByIds(const QString& fields, int width, const QVector<qint64>& ids,
                             const std::function<bool(int i, const Values& values)>& sink) const
{
    QSqlQuery q(m_store->database());
    if (Outcome ok = selectByIds(q, fields, ids); !ok)
        return ok;
    QHash<qint64, Values> byId;
    byId.reserve(ids.size());
    while (q.next()) {
        Values row(width);
        for (int c = 0; c < width; ++c)
            row[c] = q.value(c + 1);
        byId.insert(q.value(0).toLongLong(), std::move(row));
    }
    if (q.lastError().isValid())
        return failureOf(q);
    const Values missing(width);
    for (int i = 0; i < ids.size(); ++i) {
        const auto it = byId.constFind(ids.at(i));
        if (!sink(i, it != byId.constEnd() ? *it : missing))
            break;
    }
    return {};
}

Result<QVector<ViewQuery::Values>> ViewQuery::page(int first, int count) const
{
    QVector<Values> rows;
    if (Outcome ok = connected(); !ok)
        return ok.failure();
    const int from = qBound(0, first, m_rows);
    count = qBound(0, count, m_rows - from);
    if (count == 0)
        return rows;
    QVector<int> all(m_columns.size());
    std::iota(all.begin(), all.end(), 0);
    // Each page row is the rowid followed by every column, hence the width of one more than the
    // columns.
    const QString fields = QStringLiteral("rowid,") + fieldsOf(all);
    const int width = int(m_columns.size()) + 1;
    rows.reserve(count);

    if (m_sorted) {
        const QVector<qint64> ids = m_sortedIds.mid(from, count);
        const Outcome read = readByIds(fields, width, ids, [&](int i, const Values& values) {
            rows.append(values);
            // A row deleted since the sort still has its place and its rowid.
            if (values.at(0).isNull())
                rows.last()[0] = ids.at(i);
            return true;
        });
        if (!read)
            return read.failure();
        return rows;
    }

    // Reading from the nearer end keeps the offset at most half the rows; rows read backwards are
    // turned around into row order.
    const bool fromEnd = from > m_rows / 2;
    QSqlQuery q(m_store->database());
    if (Outcome ok = selectByOffset(q, fields, from, count, fromEnd); !ok)
        return ok.failure();
    while (q.next()) {
        Values row(width);
        for (int c = 0; c < width; ++c)
            row[c] = q.value(c);
        rows.append(std::move(row));
    }
    if (q.lastError().isValid())
        return failureOf(q);
    if (fromEnd)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

// Positions handed to the sink count from 1. A sink returning false ends every range at once, with
// success.
Outcome ViewQuery::forEachRow(const RowRanges& ranges, const QVector<int>& columns, const RowSink& sink) const
{
    if (!m_open)
        return {};
    if (Outcome ok = connected(); !ok)
        return ok;
    const QString fields = fieldsOf(columns);
    const int width = int(columns.size());
    bool stopped = false;
    for (const RowRange& range : ranges) {
        int from = 0;
        int to = 0;
        if (!clip(range, &from, &to))
            continue;
        if (!m_sorted) {
            QSqlQuery q(m_store->database());
            if (Outcome ok = selectByOffset(q, fields, from, to - from + 1, false); !ok)
                return ok;
            // One Values is overwritten for every row, so a sink must copy what it keeps.
            Values values(width);
            for (qint64 position = from + 1; q.next(); ++position) {
                for (int i = 0; i < width; ++i)
                    values[i] = q.value(i);
                if (!sink(position, values))
                    return {};
            }
            if (q.lastError().isValid())
                return failureOf(q);
            continue;
        }
        // Sorted: the rowids say the order; they are read a chunk at a time.
        for (int start = from; start <= to; start += IdChunk) {
            const QVector<qint64> ids = m_sortedIds.mid(start, qMin(IdChunk, to - start + 1));
            const Outcome read = readByIds(fields, width, ids, [&](int i, const Values& values) {
                stopped = !sink(start + i + 1, values);
                return !stopped;
            });
            if (!read)
                return read;
            if (stopped)
                return {};
        }
    }
    return {};
}

// The rowids of the ranges, range after range, so overlapping ranges repeat ids; a closed view
// gives none.
Result<QVector<qint64>> ViewQuery::rowIds(const RowRanges& ranges) const
{
    QVector<qint64> ids;
    if (!m_open)
        return ids;
    for (const RowRange& range : ranges) {
        int from = 0;
        int to = 0;
        if (!clip(range, &from, &to))
            continue;
        if (m_sorted) {
            ids += m_sortedIds.mid(from, to - from + 1);
            continue;
        }
        if (Outcome ok = connected(); !ok)
            return ok.failure();
        QSqlQuery q(m_store->database());
        if (Outcome ok = selectByOffset(q, QStringLiteral("rowid"), from, to - from + 1, false); !ok)
            return ok.failure();
        while (q.next())
            ids.append(q.value(0).toLongLong());
        if (q.lastError().isValid())
            return failureOf(q);
    }
    return ids;
}

// Searches rows from `from` to `to` - 1 for the first cell that starts with or contains `text`,
// ignoring case. For example from 5 and to 8 searches rows 5, 6 and 7, and a match at position 7
// gives row 6. A column outside the view gives -1 at once.
Result<int> ViewQuery::find(int column, const QString& text, bool prefix, int from, int to) const
{
    int row = -1;
    if (column < 0 || column >= m_columns.size())
        return row;
    auto matches = [&](const QVariant& cell) {
        const QString value = cell.toString();
        return prefix ? value.startsWith(text, Qt::CaseInsensitive) : value.contains(text, Qt::CaseInsensitive);
    };
    const Outcome read = forEachRow({{from, to - 1}}, {column}, [&](qint64 position, const Values& values) {
        if (!matches(values.at(0)))
            return true;
        row = int(position - 1);
        return false;
    });
    if (!read)
        return read.failure();
    return row;
}
