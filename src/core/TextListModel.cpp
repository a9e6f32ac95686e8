#include "TextListModel.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>

namespace {
quint64 s_nextTag = 0;

// The order of sorted lists: the collation of the user's language (pinyin for
// Chinese), letter case ignored.
QCollator listCollator()
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}
} // namespace

TextListModel::TextListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void TextListModel::setItems(const QStringList& items)
{
    beginResetModel();
    m_items = items;
    m_tags = QVector<quint64>(items.size(), 0);
    endResetModel();
}

void TextListModel::append(const QString& line)
{
    insert(count(), line);
}

void TextListModel::appendItems(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    beginInsertRows(QModelIndex(), count(), count() + int(lines.size()) - 1);
    if (m_items.isEmpty())
        m_items = lines; // shared, not copied
    else
        m_items.append(lines);
    m_tags.resize(m_items.size(), 0);
    endInsertRows();
}

int TextListModel::add(const QString& line)
{
    if (!m_sorted) {
        append(line);
        return count() - 1;
    }
    const QCollator collator = listCollator();
    // After any equal lines, as a sorted list box places a new line.
    const auto at = std::upper_bound(m_items.cbegin(), m_items.cend(), line,
                                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    const int row = int(at - m_items.cbegin());
    insert(row, line);
    return row;
}

void TextListModel::insert(int row, const QString& line)
{
    row = qBound(0, row, count());
    beginInsertRows(QModelIndex(), row, row);
    m_items.insert(row, line);
    m_tags.insert(row, 0);
    endInsertRows();
}

void TextListModel::removeAt(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_items.removeAt(row);
    m_tags.removeAt(row);
    endRemoveRows();
}

void TextListModel::clear()
{
    setItems({});
}

void TextListModel::removeRows(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        removeAt(*it);
}

void TextListModel::setSorted()
{
    m_sorted = true;
    const QCollator collator = listCollator();
    // Sort keys make 100,000 lines a matter of milliseconds; tags travel with
    // their lines.
    struct Entry
    {
        QCollatorSortKey key;
        int row;
    };
    std::vector<Entry> entries;
    entries.reserve(m_items.size());
    for (int i = 0; i < count(); ++i)
        entries.push_back({collator.sortKey(m_items.at(i)), i});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key.compare(b.key) < 0; });
    QStringList items;
    QVector<quint64> tags;
    items.reserve(count());
    tags.reserve(count());
    for (const Entry& e : entries) {
        items.append(m_items.at(e.row));
        tags.append(m_tags.at(e.row));
    }
    beginResetModel();
    m_items = std::move(items);
    m_tags = std::move(tags);
    endResetModel();
}

void TextListModel::reorder(const QVector<int>& rows)
{
    QStringList items;
    QVector<quint64> tags;
    items.reserve(rows.size());
    tags.reserve(rows.size());
    for (int row : rows) {
        items.append(m_items.at(row));
        tags.append(m_tags.at(row));
    }
    beginResetModel();
    m_items = std::move(items);
    m_tags = std::move(tags);
    endResetModel();
}

void TextListModel::removeAdjacentDuplicates()
{
    QStringList items;
    QVector<quint64> tags;
    items.reserve(count());
    tags.reserve(count());
    for (int i = 0; i < count(); ++i) {
        if (i > 0 && m_items.at(i) == m_items.at(i - 1))
            continue;
        items.append(m_items.at(i));
        tags.append(m_tags.at(i));
    }
    if (items.size() == m_items.size())
        return;
    beginResetModel();
    m_items = std::move(items);
    m_tags = std::move(tags);
    endResetModel();
}

quint64 TextListModel::tag(int row)
{
    if (row < 0 || row >= count())
        return 0;
    if (m_tags.at(row) == 0)
        m_tags[row] = ++s_nextTag;
    return m_tags.at(row);
}

bool TextListModel::removeTagged(quint64 tag)
{
    if (tag == 0)
        return false;
    const int row = rowOfTag(tag);
    if (row < 0)
        return false;
    removeAt(row);
    return true;
}

int TextListModel::rowOfTag(quint64 tag) const
{
    if (tag == 0)
        return -1;
    // Tagged lines are those a pass has taken: nearly always the first few.
    return int(m_tags.indexOf(tag));
}

int TextListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant TextListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_items.at(index.row());
}

bool TextListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= count() || role != Qt::EditRole)
        return false;
    m_items[index.row()] = value.toString();
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags TextListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
