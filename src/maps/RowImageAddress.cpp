/*
 * Builds the service's static-map and panorama request addresses from coordinates and map
 * settings. Single rows go through staticMap and panorama. Several rows go through multiPoint,
 * which fills a Layers record from each Point and the settings and hands it to staticMapOf. Label
 * texts pass through encodeLabel so that their commas and bars cannot split a style or a list.
 * RowMapSize::load supplies width, height and zoom from the settings file over the reader
 * defaults.
 */
#include "RowImageAddress.h"

#include "StaticMapSettings.h"
#include "service/MapServiceClient.h"
#include "service/RequestBuilder.h"

RowMapSize RowMapSize::load(const DataDir& dataDir)
{
    // The reader defaults fill in whatever the file lacks, so a missing file yields 500, 500 and
    // 11.
    const StaticMapSettings settings = StaticMapSettings::load(dataDir, StaticMapSettings::readerDefaults(dataDir));
    return {settings.width, settings.height, settings.zoom};
}

namespace RowImageAddress {

QString staticMap(const QString& baseUrl, const QString& lng, const QString& lat, const RowMapSize& size)
{
    // The same lng,lat text is both the centre and the marker, so the marker sits in the middle of
    // the map.
    const QString point = lng + QLatin1Char(',') + lat;
    return RequestBuilder(baseUrl, QStringLiteral("/staticimage"))
        .raw(QStringLiteral("center"), point)
        .raw(QStringLiteral("markers"), point)
        .raw(QStringLiteral("width"), size.width)
        .raw(QStringLiteral("height"), size.height)
        .raw(QStringLiteral("zoom"), size.zoom)
        .address();
}

QString panorama(const QString& baseUrl, const QString& lng, const QString& lat, const RowMapSize& size,
                 const QString& keyText)
{
    // Stored with the row as written, unsigned: the maps run signs it when it fetches it.
    return RequestBuilder(baseUrl, QStringLiteral("/panorama"))
        .raw(QStringLiteral("width"), size.width)
        .raw(QStringLiteral("height"), size.height)
        .raw(QStringLiteral("location"), lng + QLatin1Char(',') + lat)
        .raw(QStringLiteral("poiid"), QString())
        .raw(QStringLiteral("panoid"), QString())
        .raw(QStringLiteral("fov"), QStringLiteral("180"))
        .raw(QStringLiteral("ak"), keyText)
        .address();
}

QString encodeLabel(const QString& text)
{
    // Only commas and bars that the client's encoding left as literal characters are replaced
    // here; if it already escaped them, these replaces find nothing.
    QString out = MapServiceClient::encodeValue(text);
    out.replace(QLatin1Char(','), QLatin1String("%2C"));
    out.replace(QLatin1Char('|'), QLatin1String("%7C"));
    return out;
}

QString labelStyle(const QString& content, const QString& fontSize, const QString& fontColour,
                   const QString& fillColour)
{
    // Plain concatenation, e.g. content encoding to E with "14", "000000" and "5aff00" gives
    // E,1,14,0x000000,0x5aff00,1.
    return encodeLabel(content) + QStringLiteral(",1,") + fontSize + QStringLiteral(",0x") + fontColour
           + QStringLiteral(",0x") + fillColour + QStringLiteral(",1");
}

QString pathStyle(const QString& colour, const QString& width, const QString& opacity, bool fill,
                  const QString& fillColour)
{
    QString style = colour + QLatin1Char(',') + width + QLatin1Char(',') + opacity;
    // Without fill the style has three parts; e.g. "ff4400", "3", "0.5", filled with "000000",
    // gives ff4400,3,0.5,000000.
    if (fill)
        style += QLatin1Char(',') + fillColour;
    return style;
}

QString staticMapOf(const QString& baseUrl, const QString& centre, const QString& width, const QString& height,
                    const QString& zoom, const Layers& layers)
{
    const QChar bar(QLatin1Char('|'));
    // Every value is composed already (label texts encoded by encodeLabel).
    RequestBuilder request(baseUrl, QStringLiteral("/staticimage"));
    // Markers and their styles are sent even when the lists are empty, each joined with '|' in the
    // order they were appended.
    request.raw(QStringLiteral("center"), centre)
        .raw(QStringLiteral("width"), width)
        .raw(QStringLiteral("height"), height)
        .raw(QStringLiteral("zoom"), zoom)
        .raw(QStringLiteral("markers"), layers.markers.join(bar))
        .raw(QStringLiteral("markerStyles"), layers.markerStyles.join(bar));
    if (layers.labels)
        request.raw(QStringLiteral("labels"), layers.labelPositions.join(bar))
            .raw(QStringLiteral("labelStyles"), layers.labelStyles.join(bar));
    if (layers.paths)
        request.raw(QStringLiteral("paths"), layers.markers.join(QLatin1Char(';')))
            .raw(QStringLiteral("pathStyles"), layers.pathStyle);
    return request.url();
}

QString multiPoint(const QString& baseUrl, const QString& centre, const StaticMapSettings& s,
                   const QVector<Point>& points)
{
    Layers layers;
    layers.labels = s.labels;
    layers.paths = s.paths;
    // The fixed label is composed once, outside the loop, and every point reuses it unless labels
    // carry the address.
    const QString fixedLabel = labelStyle(s.labelsContent, s.labelsFontSize, s.labelsFontColor, s.labelsFillColor);
    for (const Point& p : points) {
        layers.markers << p.point;
        // Each marker style is the size, the point's position in the selection and a fixed colour;
        // e.g. size L at position 3 gives L,3,0xff0000.
        layers.markerStyles << s.labelsSize + QLatin1Char(',') + QString::number(p.position)
                                   + QStringLiteral(",0xff0000");
        if (s.labels) {
            layers.labelPositions << p.point;
            // With address labels, each point's own trimmed address is encoded into its style, so
            // labelStyles keeps one entry per labelled point, parallel to labelPositions.
            layers.labelStyles << (s.labelsContentAddress ? labelStyle(p.address.trimmed(), s.labelsFontSize,
                                                                       s.labelsFontColor, s.labelsFillColor)
                                                          : fixedLabel);
        }
    }
    // The path style is built only when paths are on; otherwise staticMapOf sends no path
    // parameters and pathStyle stays empty.
    if (s.paths)
        layers.pathStyle = pathStyle(s.pathsColor, s.pathsSize, s.pathsFillOpacity, s.pathsFill, s.pathsFillColor);
    // Width, height and zoom are trimmed here, while sizes and RgbHex texts go in as they were
    // read.
    return staticMapOf(baseUrl, centre, s.width.trimmed(), s.height.trimmed(), s.zoom.trimmed(), layers);
}

} // namespace RowImageAddress
