/*
 * A list model of text lines that can give any line a tag which follows it through inserts and
 * removals. Tags come from one counter shared by all instances, so 0 never names a line. tag()
 * hands out a tag on first request, and removeTagged() later finds that line wherever it now sits.
 * setItems() and clear() zero every tag, so tags taken earlier no longer match.
 */
#include "TextListModel.h"

namespace {
quint64 s_nextTag = 0;
}

TextListModel::TextListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void TextListModel::setItems(const QStringList& items)
{
    beginResetModel();
    m_items = items;
    // Every line starts untagged (0) and gets a tag only when tag() asks for one.
    m_tags = QVector<quint64>(items.size(), 0);
    endResetModel();
}

void TextListModel::append(const QString& line)
{
    insert(count(), line);
}

void TextListModel::insert(int row, const QString& line)
{
    // The row is clamped, so -5 inserts first and count()+3 appends.
    row = qBound(0, row, count());
    beginInsertRows(QModelIndex(), row, row);
    m_items.insert(row, line);
    // A new line's tag slot is inserted at the same row, which keeps m_tags aligned with m_items.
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

quint64 TextListModel::tag(int row)
{
    if (row < 0 || row >= count())
        return 0;
    // A tag is assigned lazily from the shared counter; the pre-increment means the first tag
    // handed out is 1.
    if (m_tags.at(row) == 0)
        m_tags[row] = ++s_nextTag;
    return m_tags.at(row);
}

bool TextListModel::removeTagged(quint64 tag)
{
    // Tag 0 means untagged, so it must not match the 0 slots of untagged lines.
    if (tag == 0)
        return false;
    // The line is nearly always still first.
    const int row = int(m_tags.indexOf(tag));
    if (row < 0)
        return false;
    removeAt(row);
    return true;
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
    // Only EditRole writes are accepted. The view is then told both roles changed, since they show
    // the same text.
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
