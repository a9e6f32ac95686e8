#pragma once

// The image addresses every lookup pass stores with a row: a static map centred
// on the point with a marker on it, and a panorama at the point. The size and
// zoom come from the map settings (StaticMapSettings, with the passes' defaults).

#include <QString>

class DataDir;

struct RowMapSize
{
    QString width = QStringLiteral("500");
    QString height = QStringLiteral("500");
    QString zoom = QStringLiteral("11");

    // Missing file or keys give the passes' defaults 500, 500 and 11.
    static RowMapSize load(const DataDir& dataDir);
};

namespace RowImageAddress {

// base + "/staticimage?center=" lng,lat "&markers=" lng,lat "&width=" W "&height=" H "&zoom=" Z
QString staticMap(const QString& baseUrl, const QString& lng, const QString& lat, const RowMapSize& size);

// base + "/panorama?width=" W "&height=" H "&location=" lng,lat "&poiid=&panoid=&fov=180&ak=" key
// The key goes in as the selector holds it, untrimmed.
QString panorama(const QString& baseUrl, const QString& lng, const QString& lat, const RowMapSize& size,
                 const QString& keyText);

} // namespace RowImageAddress

// What a pass needs to give its rows their image addresses: the service, the
// map size of the moment and the key as the selector holds it.
struct RowImages
{
    QString baseUrl;
    RowMapSize size;
    QString keyText;

    QString staticMap(const QString& lng, const QString& lat) const
    {
        return RowImageAddress::staticMap(baseUrl, lng, lat, size);
    }
    QString panorama(const QString& lng, const QString& lat) const
    {
        return RowImageAddress::panorama(baseUrl, lng, lat, size, keyText);
    }
};
