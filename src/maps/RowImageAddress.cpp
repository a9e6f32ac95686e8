#include "RowImageAddress.h"

#include "core/DataDir.h"
#include "core/IniFile.h"

RowMapSize RowMapSize::load(const DataDir& dataDir)
{
    RowMapSize size;
    const IniFile ini(dataDir.file(QStringLiteral("setmap.ini")));
    const QString section = QStringLiteral("set");
    size.width = ini.value(section, QStringLiteral("width"), size.width);
    size.height = ini.value(section, QStringLiteral("height"), size.height);
    size.zoom = ini.value(section, QStringLiteral("zoom"), size.zoom);
    return size;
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
