/*
 * Serves one store table to a view page by page. refresh() counts the rows and prepares a single
 * paged query. page() then runs that query with LIMIT/OFFSET for each page the view first asks
 * for, and keeps at most MaxPages pages, dropping the least recently used. rowIdAt() and value()
 * split a row number into page and offset, and go through page(). forget() is shared by refresh()
 * and close(), so every reset starts from no pages and no query.
 */
#include "StoreViewModel.h"

#include "ResultStore.h"

#include <limits>

StoreViewModel::StoreViewModel(ResultStore* store, const QString& table, const GridColumns& columns,
                               const QString& order, QObject* parent)
    : QAbstractTableModel(parent)
    , m_store(store)
    , m_table(table)
    , m_columns(columns)
    , m_order(order)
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

QString StoreViewModel::pageStatement() const
{
    QStringList fields;
    for (const GridColumn& c : m_columns)
        fields.append(c.field);
    // rowid is always the last key, so rows with equal order values keep one order across pages.
    // For example, order "id desc" gives "order by id desc, rowid". The two placeholders are bound
    // per page as limit, then offset.
    const QString order = m_order.isEmpty() ? QStringLiteral("rowid") : m_order + QStringLiteral(", rowid");
    return QStringLiteral("select rowid, %1 from %2 order by %3 limit ? offset ?")
        .arg(fields.join(QLatin1Char(',')), m_table, order);
}

void StoreViewModel::forget()
{
    m_pages.clear();
    m_recent.clear();
    // Assigning an empty query releases the prepared statement and its database handle.
    m_query = QSqlQuery();
    m_open = false;
    m_rows = 0;
}

bool StoreViewModel::refresh()
{
    beginResetModel();
    forget();
    if (m_store && m_store->isOpen()) {
        const qint64 n = m_store->rowCount(m_table);
        QSqlQuery q(m_store->database());
        q.setForwardOnly(true);
        // A negative count is taken as failure; the view then stays closed and empty.
        if (n >= 0 && q.prepare(pageStatement())) {
            m_query = std::move(q);
            // The count is clamped to int because the model's row numbers are int.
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

const StoreViewModel::Page* StoreViewModel::page(int pageNo) const
{
    auto it = m_pages.constFind(pageNo);
    if (it != m_pages.constEnd()) {
        // m_recent can't be empty here, since every cached page number was appended when it was
        // inserted. Moving the hit to the end keeps the list in least-to-most-recent order.
        if (m_recent.last() != pageNo) {
            m_recent.removeOne(pageNo);
            m_recent.append(pageNo);
        }
        return &*it;
    }
    if (!m_open)
        return nullptr;
    m_query.bindValue(0, PageSize);
    m_query.bindValue(1, qint64(pageNo) * PageSize);
    Page rows;
    // If exec fails, the page is cached empty. Its rows then read as -1 or as an empty value until
    // the next refresh().
    if (m_query.exec()) {
        // Position 0 of each stored row holds rowid, so columns are shifted by one.
        const int width = m_columns.size() + 1;
        rows.reserve(PageSize);
        while (m_query.next()) {
            QVector<QVariant> row(width);
            for (int c = 0; c < width; ++c)
                row[c] = m_query.value(c);
            rows.append(std::move(row));
        }
    }
    // finish() frees the result set so the one prepared query can be bound and run again for the
    // next page.
    m_query.finish();
    // A full cache drops the page used longest ago before the new one goes in. For example, with
    // 64 cached pages the 65th evicts m_recent's first.
    if (m_recent.size() >= MaxPages)
        m_pages.remove(m_recent.takeFirst());
    m_recent.append(pageNo);
    return &*m_pages.insert(pageNo, std::move(rows));
}

qint64 StoreViewModel::rowIdAt(int row) const
{
    if (row < 0 || row >= m_rows)
        return -1;
    // For example, row 1000 falls in page 3 (1000 / 256) at position 232 (1000 % 256).
    const Page* p = page(row / PageSize);
    const int at = row % PageSize;
    if (!p || at >= p->size())
        return -1;
    // The rowid sits in position 0, ahead of the column values.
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
    // The value is shifted by one because position 0 holds rowid.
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
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return value(index.row(), index.column());
}

QVariant StoreViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size()) {
        if (role == Qt::DisplayRole)
            return m_columns.at(section).title;
        if (role == Qt::ForegroundRole && m_columns.at(section).titleColor.isValid())
            return m_columns.at(section).titleColor;
    }
    // Row numbers shown in the vertical header are 1-based.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags StoreViewModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
