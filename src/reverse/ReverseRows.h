#pragma once

// The row the reverse pass stores for one coordinate line: a result row with
// the address and its components when the service knew the point, else a
// no-result row with only the two parts of the line (every other column empty
// text, the panorama left null).

#include "ReverseLookup.h"
#include "core/ResultStore.h"
#include "maps/RowImageAddress.h"

namespace ReverseRows {

StoreRow of(const CoordinateParts& point, const ReverseAnswer& answer, const RowImages& images);

// The failure row of a line that does not hold two numbers: the line as it
// stood in the combined coordinate column, so the user sees and can export it.
StoreRow unreadable(const QString& line);

} // namespace ReverseRows
