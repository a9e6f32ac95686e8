#pragma once

// Every static-image and panorama address the program sends, in one place:
//   1. the map of one row, stored by the lookup passes with the row: a static
//      map centred on the point with a marker on it;
//   2. the panorama of one row, stored the same way;
//   3. the map of several rows around a chosen centre ("多点地图"), with
//      numbered markers and, as set, labels and a polyline or polygon.
// The preview of the settings window draws its sample with the same layers.
// The size and zoom come from the map settings (StaticMapSettings).
//
// Label texts travel UTF-8 percent-encoded, "," and "|" included (they would
// split a style or a list); numbers and the address's own punctuation stay as
// they are.

#include <QString>
#include <QStringList>
#include <QVector>

class DataDir;
struct StaticMapSettings;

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

// A label text as it travels in an address.
QString encodeLabel(const QString& text);

// What a static map draws over its points, in the order the address carries it.
struct Layers
{
    QStringList markers;      // positions as they travel; the path runs through them too
    QStringList markerStyles; // size "," mark "," colour
    bool labels = false;
    QStringList labelPositions;
    QStringList labelStyles; // see labelStyle()
    bool paths = false;
    QString pathStyle; // see pathStyle()
};

// The content (encoded here), ",1,", the font size, ",0x", the font colour,
// ",0x", the fill colour, ",1": weight 1 and a border.
QString labelStyle(const QString& content, const QString& fontSize, const QString& fontColour,
                   const QString& fillColour);
// Colour "," width "," opacity, and "," fill colour when filled; colours without "0x".
QString pathStyle(const QString& colour, const QString& width, const QString& opacity, bool fill,
                  const QString& fillColour);

// base + "/staticimage?center=" C "&width=" W "&height=" H "&zoom=" Z, then
// "&markers=…&markerStyles=…", "&labels=…&labelStyles=…" when labels are on
// and "&paths=…&pathStyles=…" when paths are on.
QString staticMapOf(const QString& baseUrl, const QString& centre, const QString& width, const QString& height,
                    const QString& zoom, const Layers& layers);

// A selected row that has a point, for the map of several rows.
struct Point
{
    qint64 position = 0; // in the selection, counted from 1
    QString point;       // lng "," lat
    QString address;     // the label when labels carry the address
};

// Grammar 3: the points around `centre`, markers numbered by their position in
// the selection (rows without a point are not in `points`, and the others keep
// their numbers), drawn with the settings' size, zoom, labels and paths (the
// RgbHex texts as the readers read them).
QString multiPoint(const QString& baseUrl, const QString& centre, const StaticMapSettings& settings,
                   const QVector<Point>& points);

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
