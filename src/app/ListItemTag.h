#pragma once

// Lets a pass remember which list line it took before a network wait and remove
// exactly that line afterwards, even when the user added, deleted or reordered
// lines in between.

#include <QtGlobal>

class QListWidget;

namespace ListItemTag {

// Tags the item at `row` and returns the tag; 0 when there is no such item.
quint64 mark(QListWidget* list, int row);
// Removes the item carrying `tag`; false when it is no longer in the list.
bool removeMarked(QListWidget* list, quint64 tag);

} // namespace ListItemTag
