#include "RowImageAddress.h"

#include "StaticMapSettings.h"

RowMapSize RowMapSize::load(const DataDir& dataDir)
{
    const StaticMapSettings settings = StaticMapSettings::load(dataDir, StaticMapSettings::readerDefaults(dataDir));
    return {settings.width, settings.height, settings.zoom};
}

namespace RowImageAddress {

QString staticMap(const QString& baseUrl, const QString& lng, const QString& lat, const RowMapSize& size)
{
    const QString point = lng + QLatin1Char(',') + lat;
    return baseUrl + QStringLiteral("/staticimage?center=") + point + QStringLiteral("&markers=") + point
           + QStringLiteral("&width=") + size.width + QStringLiteral("&height=") + size.height
           + QStringLiteral("&zoom=") + size.zoom;
}

QString panorama(const QString& baseUrl, const QString& lng, const QString& lat, const RowMapSize& size,
                 const QString& keyText)
{
    return baseUrl + QStringLiteral("/panorama?width=") + size.width + QStringLiteral("&height=") + size.height
           + QStringLiteral("&location=") + lng + QLatin1Char(',') + lat + QStringLiteral("&poiid=&panoid=")
           + QStringLiteral("&fov=180&ak=") + keyText;
}

} // namespace RowImageAddress
