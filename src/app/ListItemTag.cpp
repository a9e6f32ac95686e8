#include "ListItemTag.h"

#include <QListWidget>

namespace ListItemTag {

namespace {
constexpr int TagRole = Qt::UserRole + 0x7A6;
quint64 s_serial = 0;
} // namespace

quint64 mark(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    if (!item)
        return 0;
    const quint64 tag = ++s_serial;
    item->setData(TagRole, tag);
    return tag;
}

bool removeMarked(QListWidget* list, quint64 tag)
{
    if (tag == 0)
        return false;
    // The line is nearly always still first; look there before searching.
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(TagRole).toULongLong() == tag) {
            delete list->takeItem(row);
            return true;
        }
    }
    return false;
}

} // namespace ListItemTag
