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
QString placeholders(qsizetype n)
{
    QString marks;
    marks.reserve(n * 2);
    for (qsizetype i = 0; i < n; ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return marks;
}
} // namespace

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
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString ViewQuery::orderBy(const QString& field, bool descending)
{
    const QString direction = descending ? QStringLiteral(" desc") : QStringLiteral(" asc");
    if (field.isEmpty())
        return QStringLiteral("rowid") + direction;
    return field + direction + QStringLiteral(", rowid") + direction;
}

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

bool ViewQuery::clip(const RowRange& range, int* from, int* to) const
{
    *from = qBound(0, range.first, m_rows);
    *to = qBound(-1, range.second, m_rows - 1);
    return *from <= *to;
}

Outcome ViewQuery::open()
{
    close();
    if (Outcome ok = connected(); !ok)
        return ok;
    const Result<qint64> n = m_store->rowCount(m_table);
    if (!n)
        return readFailure(n.failure().kind, n.failure().message);
    m_rows = int(qMin<qint64>(*n, std::numeric_limits<int>::max()));
    m_open = true;
    return {};
}

void ViewQuery::close()
{
    m_open = false;
    m_rows = 0;
    m_sorted = false;
    m_sortedIds.clear();
}

RowRanges ViewQuery::allRows() const
{
    return m_rows > 0 ? RowRanges{{0, m_rows - 1}} : RowRanges{};
}

Result<QVector<qint64>> ViewQuery::sortedRowIds(const QString& field, bool descending) const
{
    QVector<qint64> ids;
    if (Outcome ok = connected(); !ok)
        return ok.failure();
    if (columnOf(field) < 0)
        return Failure{FailureKind::Statement, QStringLiteral("表 %1 的视图没有列 %2").arg(m_table, field)};
    QSqlQuery q(m_store->database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select rowid from %1 order by %2").arg(m_table, orderBy(field, descending))))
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
    m_rows = int(m_sortedIds.size());
}

Outcome ViewQuery::selectByOffset(QSqlQuery& q, const QString& fields, int first, int count, bool reversed) const
{
    const int offset = reversed ? m_rows - (first + count) : first;
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("select %1 from %2 order by %3 limit ? offset ?")
                       .arg(fields, m_table, orderClause(reversed))))
        return failureOf(q);
    q.addBindValue(count);
    q.addBindValue(qMax(0, offset));
    if (!q.exec())
        return failureOf(q);
    return {};
}

Outcome ViewQuery::selectByIds(QSqlQuery& q, const QString& fields, const QVector<qint64>& ids) const
{
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("select rowid, %1 from %2 where rowid in (%3)")
                       .arg(fields, m_table, placeholders(ids.size()))))
        return failureOf(q);
    for (qint64 id : ids)
        q.addBindValue(id);
    if (!q.exec())
        return failureOf(q);
    return {};
}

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
