#include "RowImageAddress.h"

#include "StaticMapSettings.h"
#include "service/MapServiceClient.h"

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

QString encodeLabel(const QString& text)
{
    QString out = MapServiceClient::encodeValue(text);
    out.replace(QLatin1Char(','), QLatin1String("%2C"));
    out.replace(QLatin1Char('|'), QLatin1String("%7C"));
    return out;
}

QString labelStyle(const QString& content, const QString& fontSize, const QString& fontColour,
                   const QString& fillColour)
{
    return encodeLabel(content) + QStringLiteral(",1,") + fontSize + QStringLiteral(",0x") + fontColour
           + QStringLiteral(",0x") + fillColour + QStringLiteral(",1");
}

QString pathStyle(const QString& colour, const QString& width, const QString& opacity, bool fill,
                  const QString& fillColour)
{
    QString style = colour + QLatin1Char(',') + width + QLatin1Char(',') + opacity;
    if (fill)
        style += QLatin1Char(',') + fillColour;
    return style;
}

QString staticMapOf(const QString& baseUrl, const QString& centre, const QString& width, const QString& height,
                    const QString& zoom, const Layers& layers)
{
    const QChar bar(QLatin1Char('|'));
    QString url = baseUrl + QStringLiteral("/staticimage?center=") + centre + QStringLiteral("&width=") + width
                  + QStringLiteral("&height=") + height + QStringLiteral("&zoom=") + zoom;
    url += QStringLiteral("&markers=") + layers.markers.join(bar) + QStringLiteral("&markerStyles=")
           + layers.markerStyles.join(bar);
    if (layers.labels)
        url += QStringLiteral("&labels=") + layers.labelPositions.join(bar) + QStringLiteral("&labelStyles=")
               + layers.labelStyles.join(bar);
    if (layers.paths)
        url += QStringLiteral("&paths=") + layers.markers.join(QLatin1Char(';')) + QStringLiteral("&pathStyles=")
               + layers.pathStyle;
    return url;
}

QString multiPoint(const QString& baseUrl, const QString& centre, const StaticMapSettings& s,
                   const QVector<Point>& points)
{
    Layers layers;
    layers.labels = s.labels;
    layers.paths = s.paths;
    const QString fixedLabel = labelStyle(s.labelsContent, s.labelsFontSize, s.labelsFontColor, s.labelsFillColor);
    for (const Point& p : points) {
        layers.markers << p.point;
        layers.markerStyles << s.labelsSize + QLatin1Char(',') + QString::number(p.position)
                                   + QStringLiteral(",0xff0000");
        if (s.labels) {
            layers.labelPositions << p.point;
            layers.labelStyles << (s.labelsContentAddress ? labelStyle(p.address.trimmed(), s.labelsFontSize,
                                                                       s.labelsFontColor, s.labelsFillColor)
                                                          : fixedLabel);
        }
    }
    if (s.paths)
        layers.pathStyle = pathStyle(s.pathsColor, s.pathsSize, s.pathsFillOpacity, s.pathsFill, s.pathsFillColor);
    return staticMapOf(baseUrl, centre, s.width.trimmed(), s.height.trimmed(), s.zoom.trimmed(), layers);
}

} // namespace RowImageAddress
