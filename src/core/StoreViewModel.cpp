#include "StoreViewModel.h"

#include "ResultStore.h"

#include <QColor>
#include <QSqlError>

#include <algorithm>
#include <limits>

StoreViewModel::StoreViewModel(ResultStore* store, const QString& table, const GridColumns& columns,
                               const QString& orderField, bool descending, QObject* parent)
    : QAbstractTableModel(parent)
    , m_store(store)
    , m_table(table)
    , m_columns(columns)
    , m_orderField(orderField)
    , m_descending(descending)
{
}

int StoreViewModel::columnOf(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString StoreViewModel::fieldList() const
{
    QStringList fields{QStringLiteral("rowid")};
    for (const GridColumn& c : m_columns)
        fields.append(c.field);
    return fields.join(QLatin1Char(','));
}

QString StoreViewModel::orderClause(bool reversed) const
{
    const bool desc = m_descending != reversed;
    const QString direction = desc ? QStringLiteral(" desc") : QStringLiteral(" asc");
    if (m_orderField.isEmpty())
        return QStringLiteral("rowid") + direction;
    return m_orderField + direction + QStringLiteral(", rowid") + direction;
}

void StoreViewModel::forget()
{
    m_pages.clear();
    m_recent.clear();
    m_sortedIds.clear();
    m_sortedEmpty = false;
    m_open = false;
    m_rows = 0;
}

bool StoreViewModel::refresh()
{
    beginResetModel();
    forget();
    if (m_store && m_store->isOpen()) {
        const qint64 n = m_store->rowCount(m_table);
        if (n >= 0) {
            m_rows = int(qMin<qint64>(n, std::numeric_limits<int>::max()));
            m_open = true;
        }
    }
    endResetModel();
    return m_open;
}

void StoreViewModel::close()
{
    beginResetModel();
    forget();
    endResetModel();
}

bool StoreViewModel::sortBy(const QString& field, bool descending)
{
    if (!m_open || columnOf(field) < 0)
        return false;
    const QString direction = descending ? QStringLiteral(" desc") : QStringLiteral(" asc");
    QSqlQuery q(m_store->database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select rowid from %1 order by %2%3, rowid%3").arg(m_table, field, direction)))
        return false;
    QVector<qint64> ids;
    ids.reserve(m_rows);
    while (q.next())
        ids.append(q.value(0).toLongLong());
    beginResetModel();
    m_pages.clear();
    m_recent.clear();
    m_sortedIds = std::move(ids);
    m_sortedEmpty = m_sortedIds.isEmpty();
    m_rows = int(m_sortedIds.size());
    endResetModel();
    return true;
}

StoreViewModel::Page StoreViewModel::loadByOffset(int first, int count) const
{
    // Rows past the middle are read from the other end, so the last page of a
    // million rows costs no more than the first.
    const bool fromEnd = first > m_rows / 2;
    const int offset = fromEnd ? m_rows - (first + count) : first;
    QSqlQuery q(m_store->database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select %1 from %2 order by %3 limit ? offset ?")
                  .arg(fieldList(), m_table, orderClause(fromEnd)));
    q.addBindValue(count);
    q.addBindValue(qMax(0, offset));
    Page rows;
    if (!q.exec())
        return rows;
    const int width = m_columns.size() + 1;
    rows.reserve(count);
    while (q.next()) {
        QVector<QVariant> row(width);
        for (int c = 0; c < width; ++c)
            row[c] = q.value(c);
        rows.append(std::move(row));
    }
    if (fromEnd)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

StoreViewModel::Page StoreViewModel::loadByIds(int first, int count) const
{
    const QVector<qint64> ids = m_sortedIds.mid(first, count);
    QStringList placeholders;
    placeholders.reserve(ids.size());
    for (int i = 0; i < ids.size(); ++i)
        placeholders.append(QStringLiteral("?"));
    QSqlQuery q(m_store->database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select %1 from %2 where rowid in (%3)")
                  .arg(fieldList(), m_table, placeholders.join(QLatin1Char(','))));
    for (qint64 id : ids)
        q.addBindValue(id);
    QHash<qint64, QVector<QVariant>> byId;
    if (q.exec()) {
        const int width = m_columns.size() + 1;
        while (q.next()) {
            QVector<QVariant> row(width);
            for (int c = 0; c < width; ++c)
                row[c] = q.value(c);
            byId.insert(row.at(0).toLongLong(), std::move(row));
        }
    }
    Page rows;
    rows.reserve(ids.size());
    for (qint64 id : ids) {
        // A row deleted since the sort shows empty until the next refresh.
        QVector<QVariant> row = byId.value(id);
        if (row.isEmpty()) {
            row.resize(m_columns.size() + 1);
            row[0] = id;
        }
        rows.append(std::move(row));
    }
    return rows;
}

const StoreViewModel::Page* StoreViewModel::page(int pageNo) const
{
    auto it = m_pages.constFind(pageNo);
    if (it != m_pages.constEnd()) {
        if (m_recent.last() != pageNo) {
            m_recent.removeOne(pageNo);
            m_recent.append(pageNo);
        }
        return &*it;
    }
    if (!m_open)
        return nullptr;
    const int first = pageNo * PageSize;
    const int count = qMin(PageSize, m_rows - first);
    Page rows = isSorted() ? loadByIds(first, count) : loadByOffset(first, count);
    if (m_recent.size() >= MaxPages)
        m_pages.remove(m_recent.takeFirst());
    m_recent.append(pageNo);
    return &*m_pages.insert(pageNo, std::move(rows));
}

qint64 StoreViewModel::rowIdAt(int row) const
{
    if (row < 0 || row >= m_rows)
        return -1;
    if (isSorted())
        return m_sortedIds.value(row, -1);
    const Page* p = page(row / PageSize);
    const int at = row % PageSize;
    if (!p || at >= p->size())
        return -1;
    return p->at(at).at(0).toLongLong();
}

QVariant StoreViewModel::value(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns.size())
        return {};
    const Page* p = page(row / PageSize);
    const int at = row % PageSize;
    if (!p || at >= p->size())
        return {};
    return p->at(at).at(column + 1);
}

int StoreViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int StoreViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

QVariant StoreViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return value(index.row(), index.column());
    case Qt::BackgroundRole:
        if (m_tinted)
            return index.row() % 2 == 0 ? QColor(185, 205, 230) : QColor(Qt::white);
        return {};
    default:
        return {};
    }
}

QVariant StoreViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size()) {
        if (role == Qt::DisplayRole)
            return m_columns.at(section).title;
        if (role == Qt::ForegroundRole && m_columns.at(section).titleColor.isValid())
            return m_columns.at(section).titleColor;
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QString();
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags StoreViewModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

int StoreViewModel::findFrom(int column, const QString& text, bool prefix, int from, int to) const
{
    auto matches = [&](const QString& cell) {
        return prefix ? cell.startsWith(text, Qt::CaseInsensitive) : cell.contains(text, Qt::CaseInsensitive);
    };
    if (isSorted()) {
        for (int row = from; row < to; ++row) {
            if (matches(value(row, column).toString()))
                return row;
        }
        return -1;
    }
    QSqlQuery q(m_store->database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select %1 from %2 order by %3 limit ? offset ?")
                  .arg(m_columns.at(column).field, m_table, orderClause(false)));
    q.addBindValue(to - from);
    q.addBindValue(from);
    if (!q.exec())
        return -1;
    for (int row = from; q.next(); ++row) {
        if (matches(q.value(0).toString()))
            return row;
    }
    return -1;
}

QModelIndexList StoreViewModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                      Qt::MatchFlags flags) const
{
    const int column = start.isValid() ? start.column() : 0;
    const QString text = value.toString();
    const Qt::MatchFlags how = flags & Qt::MatchTypeMask;
    if (role != Qt::DisplayRole || hits != 1 || !m_open || column >= m_columns.size()
        || (how != Qt::MatchStartsWith && how != Qt::MatchContains))
        return QAbstractTableModel::match(start, role, value, hits, flags);
    const bool prefix = how == Qt::MatchStartsWith;
    const int from = start.isValid() ? start.row() : 0;
    int row = findFrom(column, text, prefix, from, m_rows);
    if (row < 0 && (flags & Qt::MatchWrap) && from > 0)
        row = findFrom(column, text, prefix, 0, from);
    if (row < 0)
        return {};
    return {index(row, column)};
}

bool StoreViewModel::forEachRow(const QVector<QPair<int, int>>& ranges, const QVector<int>& columns,
                                const RowSink& sink) const
{
    if (!m_open)
        return true;
    QStringList fields;
    for (int c : columns)
        fields.append(m_columns.at(c).field);
    const QString fieldText = fields.isEmpty() ? QStringLiteral("rowid") : fields.join(QLatin1Char(','));
    QVector<QVariant> values(columns.size());
    for (const auto& [first, last] : ranges) {
        const int from = qBound(0, first, m_rows);
        const int to = qBound(-1, last, m_rows - 1);
        if (from > to)
            continue;
        if (!isSorted()) {
            QSqlQuery q(m_store->database());
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("select %1 from %2 order by %3 limit ? offset ?")
                          .arg(fieldText, m_table, orderClause(false)));
            q.addBindValue(to - from + 1);
            q.addBindValue(from);
            if (!q.exec())
                return false;
            for (qint64 position = from + 1; q.next(); ++position) {
                for (int i = 0; i < columns.size(); ++i)
                    values[i] = q.value(i);
                if (!sink(position, values))
                    return true;
            }
            continue;
        }
        // Sorted: the rowids say the order; read them a chunk at a time.
        constexpr int Chunk = 500;
        for (int start = from; start <= to; start += Chunk) {
            const int count = qMin(Chunk, to - start + 1);
            const QVector<qint64> ids = m_sortedIds.mid(start, count);
            QStringList marks;
            for (int i = 0; i < ids.size(); ++i)
                marks.append(QStringLiteral("?"));
            QSqlQuery q(m_store->database());
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("select rowid, %1 from %2 where rowid in (%3)")
                          .arg(fieldText, m_table, marks.join(QLatin1Char(','))));
            for (qint64 id : ids)
                q.addBindValue(id);
            if (!q.exec())
                return false;
            QHash<qint64, QVector<QVariant>> byId;
            while (q.next()) {
                QVector<QVariant> row(columns.size());
                for (int i = 0; i < columns.size(); ++i)
                    row[i] = q.value(i + 1);
                byId.insert(q.value(0).toLongLong(), std::move(row));
            }
            for (int i = 0; i < ids.size(); ++i) {
                const QVector<QVariant> row = byId.value(ids.at(i), QVector<QVariant>(columns.size()));
                if (!sink(start + i + 1, row))
                    return true;
            }
        }
    }
    return true;
}

QVector<qint64> StoreViewModel::rowIds(const QVector<QPair<int, int>>& ranges) const
{
    QVector<qint64> ids;
    for (const auto& [first, last] : ranges) {
        const int from = qBound(0, first, m_rows);
        const int to = qBound(-1, last, m_rows - 1);
        if (from > to)
            continue;
        if (isSorted()) {
            ids += m_sortedIds.mid(from, to - from + 1);
            continue;
        }
        QSqlQuery q(m_store->database());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select rowid from %1 order by %2 limit ? offset ?").arg(m_table, orderClause(false)));
        q.addBindValue(to - from + 1);
        q.addBindValue(from);
        if (!q.exec())
            continue;
        while (q.next())
            ids.append(q.value(0).toLongLong());
    }
    return ids;
}
