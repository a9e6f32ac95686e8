#pragma once

// Rows a lookup could not resolve, and the waiting line each came from. Every
// resolved row carries its map address; a failure row (no result, a rejected
// request, a line that is not a point) has none. A failure row goes back to
// the waiting lists as the line it was made from.

#include <QString>

namespace FailedRows {

bool isFailure(const QString& mapAddress);

// The reverse line of a failure row: a line that was not a point is kept whole
// under 经纬度 and has no parts; a point without an answer is its two parts as
// read, in the order the list reads them.
QString reverseLine(const QString& lngLat, const QString& lng, const QString& lat, bool latFirst);

} // namespace FailedRows
