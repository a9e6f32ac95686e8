#pragma once

// The row the forward pass stores for one address: a result row when the
// lookup found the point, else a failure row with only the address and its
// other info (every result column empty text, the panorama left null).

#include "ForwardLookup.h"
#include "core/ResultStore.h"
#include "maps/RowImageAddress.h"

#include <QStringList>

class TextListModel;

namespace ForwardRows {

// `line` is the list line as it stands (not trimmed); `latFirst` writes the
// combined coordinate column latitude first.
StoreRow of(const QString& line, const QString& elseInfo, const ForwardAnswer& answer, bool latFirst,
            const RowImages& images);

// The other info that goes with the address at `row`: the other-info line at
// that row, or nothing while every other-info line is blank.
QString elseInfoOf(const TextListModel& otherInfo, int row);
// The same when the caller knows whether any other-info line has text.
QString elseInfoOf(const TextListModel& otherInfo, int row, bool anyText);
// Whether any other-info line has text: a walk over the list until one has.
bool anyText(const TextListModel& otherInfo);

} // namespace ForwardRows
