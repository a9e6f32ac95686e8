/*
 * Serves one store table to Qt views as a table model. The row count comes from ViewQuery, and
 * rows are loaded on demand in pages of PageSize. page() keeps at most MaxPages pages, with
 * m_recent ordering them by last use, and value(), rowIdAt() and data() all read through it.
 * refresh(), close() and sortBy() drop the cache inside a model reset. The first failed read is
 * kept in m_failure and emitted once, and until forget() clears it, page() no longer asks the
 * store.
 */
#include "StoreViewModel.h"

#include "ResultStore.h"

#include <QColor>

StoreViewModel::StoreViewModel(ResultStore* store, const QString& table, const GridColumns& columns,
                               const QString& orderField, bool descending, QObject* parent)
    : QAbstractTableModel(parent)
    , m_store(store)
    , m_query(store, table, columns, orderField, descending)
{
}

void StoreViewModel::forget()
{
    m_pages.clear();
    m_recent.clear();
    m_failure.reset();
}

// Only the first failure since forget() is kept and emitted. The method is const because page()
// calls it from const readers, so the signal goes out through a cast.
void StoreViewModel::noteFailure(const Failure& failure) const
{
    if (m_failure)
        return;
    m_failure = failure;
    emit const_cast<StoreViewModel*>(this)->readFailed(failure);
}

bool StoreViewModel::refresh()
{
    // Rows only added since: they come in where the view's order puts them,
    // announced as inserted rows, so a selection and the current row stay on
    // the rows they were on.
    if (isOpen() && !m_failure) {
        // When new rows fit, the cache is dropped and the rows are inserted at the top (atTop) or
        // after the current last row. For example, 1000 rows growing by 20 at the end announce
        // rows 1000 to 1019. Zero new rows changes nothing.
        const Result<ViewQuery::Growth> grown = m_query.growth();
        if (grown && (*grown).fits) {
            if ((*grown).rows == 0)
                return true;
            const int first = (*grown).atTop ? 0 : rowCount();
            beginInsertRows(QModelIndex(), first, first + (*grown).rows - 1);
            m_pages.clear();
            m_recent.clear();
            m_query.grow(*grown);
            endInsertRows();
            return true;
        }
    }
    // Any other change, or growth that does not fit, reopens the query inside a full reset.
    beginResetModel();
    forget();
    const Outcome opened = m_query.open();
    endResetModel();
    // A closed store was told about when it failed to open; the view just stays empty.
    if (!opened && m_store && m_store->isOpen())
        noteFailure(opened.failure());
    return opened.ok();
}

void StoreViewModel::close()
{
    beginResetModel();
    forget();
    m_query.close();
    endResetModel();
}

Outcome StoreViewModel::sortBy(const QString& field, bool descending)
{
    if (!isOpen())
        return Outcome(FailureKind::Connection, QStringLiteral("数据库未连接"));
    // Row ids in the new order are fetched before the reset, so a failed fetch returns with the
    // view untouched.
    const Result<QVector<qint64>> ids = m_query.sortedRowIds(field, descending);
    if (!ids)
        return ids.outcome();
    beginResetModel();
    m_pages.clear();
    m_recent.clear();
    m_query.sortAs(*ids);
    endResetModel();
    return {};
}

// A hit moves the page to the end of m_recent. A miss on an open store with no failure reads
// PageSize rows starting at pageNo * PageSize, first evicting the least recently used page once
// MaxPages pages are cached.
const StoreViewModel::Page* StoreViewModel::page(int pageNo) const
{
    auto it = m_pages.constFind(pageNo);
    if (it != m_pages.constEnd()) {
        // m_recent is never empty on a hit, because it is filled and cleared together with
        // m_pages.
        if (m_recent.last() != pageNo) {
            m_recent.removeOne(pageNo);
            m_recent.append(pageNo);
        }
        return &*it;
    }
    if (!isOpen() || m_failure)
        return nullptr;
    const Result<Page> rows = m_query.page(pageNo * PageSize, PageSize);
    if (!rows) {
        noteFailure(rows.failure());
        return nullptr;
    }
    if (m_recent.size() >= MaxPages)
        m_pages.remove(m_recent.takeFirst());
    m_recent.append(pageNo);
    return &*m_pages.insert(pageNo, *rows);
}

qint64 StoreViewModel::rowIdAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    // With PageSize 256, row 600 lives in page 2 at offset 88. Column 0 of every cached row is its
    // rowid, and a page shorter than that offset gives -1.
    const Page* p = page(row / PageSize);
    const int at = row % PageSize;
    if (!p || at >= p->size())
        return -1;
    return p->at(at).at(0).toLongLong();
}

QVariant StoreViewModel::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columns().size())
        return {};
    const Page* p = page(row / PageSize);
    const int at = row % PageSize;
    if (!p || at >= p->size())
        return {};
    // column + 1 skips the rowid held first in each row.
    return p->at(at).at(column + 1);
}

int StoreViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_query.rowCount();
}

int StoreViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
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
        // Row index 0, shown as the first row, gets the blue tint.
        if (m_tinted)
            return index.row() % 2 == 0 ? QColor(185, 205, 230) : QColor(Qt::white);
        return {};
    default:
        return {};
    }
}

QVariant StoreViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const GridColumns& cols = columns();
    if (orientation == Qt::Horizontal && section >= 0 && section < cols.size()) {
        if (role == Qt::DisplayRole)
            return cols.at(section).title;
        if (role == Qt::ForegroundRole && cols.at(section).titleColor.isValid())
            return cols.at(section).titleColor;
    }
    // Vertical headers show empty text rather than the base class's row numbers.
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

QModelIndexList StoreViewModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                      Qt::MatchFlags flags) const
{
    // Only a single-hit DisplayRole search, by prefix or by substring, on an existing column goes
    // to ViewQuery::find; every other search falls back to the base match.
    const int column = start.isValid() ? start.column() : 0;
    const QString text = value.toString();
    const Qt::MatchFlags how = flags & Qt::MatchTypeMask;
    if (role != Qt::DisplayRole || hits != 1 || !isOpen() || column >= columns().size()
        || (how != Qt::MatchStartsWith && how != Qt::MatchContains))
        return QAbstractTableModel::match(start, role, value, hits, flags);
    const bool prefix = how == Qt::MatchStartsWith;
    const int from = start.isValid() ? start.row() : 0;
    Result<int> found = m_query.find(column, text, prefix, from, rowCount());
    // find gives -1 when nothing matches. With MatchWrap and a start past row 0, the rows before
    // the start are searched next. A failed find is recorded like a failed read and gives no
    // match.
    if (found && *found < 0 && (flags & Qt::MatchWrap) && from > 0)
        found = m_query.find(column, text, prefix, 0, from);
    if (!found) {
        noteFailure(found.failure());
        return {};
    }
    if (*found < 0)
        return {};
    return {index(*found, column)};
}
