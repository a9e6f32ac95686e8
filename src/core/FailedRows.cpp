/*
 * Tells failure rows by a blank map address and rebuilds the waiting line a failure row came from.
 */
#include "FailedRows.h"

namespace FailedRows {

bool isFailure(const QString& mapAddress)
{
    return mapAddress.trimmed().isEmpty();
}

QString reverseLine(const QString& lngLat, const QString& lng, const QString& lat, bool latFirst)
{
    if (lng.isEmpty() && lat.isEmpty())
        return lngLat;
    return latFirst ? lat + QLatin1Char(',') + lng : lng + QLatin1Char(',') + lat;
}

} // namespace FailedRows
