/*
 * Fills one RowImageAddress::Layers from the settings and fixed sample data, then hands it to
 * RowImageAddress::staticMapOf with a fixed centre; markers and marker styles are always set,
 * while label and path styles are filled only when their switches are on, though the two switches
 * are copied into the layers either way.
 */
#include "MapPreview.h"

#include "MapColour.h"
#include "RowImageAddress.h"
#include "StaticMapSettings.h"

namespace MapPreview {

QString address(const StaticMapSettings& s, const QString& serviceBase)
{
    static const char* const points[] = {"116.302,39.978", "116.302,39.85", "116.422,39.850", "116.484,39.892",
                                         "116.484,39.978"};
    static const char* const districts[] = {"海淀区", "丰台区", "丰台区", "朝阳区", "朝阳区"};

    RowImageAddress::Layers layers;
    for (const char* p : points)
        layers.markers << QLatin1String(p);
    // Eight styles for five points, as the sample has always sent.
    for (char letter = 'A'; letter <= 'H'; ++letter)
        layers.markerStyles << s.labelsSize + QLatin1Char(',') + QLatin1Char(letter) + QStringLiteral(",0xff0000");

    layers.labels = s.labels;
    if (s.labels) {
        const QString fontColour = MapColour::rgbHex(s.labelsFontColour);
        const QString fillColour = MapColour::rgbHex(s.labelsFillColour);
        // One label per entry of districts, so five labels, in the same order as the five points.
        for (const char* district : districts) {
            const QString name = QString::fromUtf8(district);
            // The sample places its labels by district name.
            layers.labelPositions << RowImageAddress::encodeLabel(name);
            // With labelsContentAddress each label reads its district name; otherwise all five
            // show the same trimmed fixed text.
            layers.labelStyles << RowImageAddress::labelStyle(s.labelsContentAddress ? name : s.labelsContent.trimmed(),
                                                              s.labelsFontSize, fontColour, fillColour);
        }
    }
    layers.paths = s.paths;
    if (s.paths)
        layers.pathStyle = RowImageAddress::pathStyle(MapColour::rgbHex(s.pathsColour), s.pathsSize, s.pathsFillOpacity,
                                                      s.pathsFill, MapColour::rgbHex(s.pathsFillColour));
    return RowImageAddress::staticMapOf(serviceBase, QStringLiteral("116.403874,39.914889"), s.width.trimmed(),
                                        s.height.trimmed(), s.zoom.trimmed(), layers);
}

} // namespace MapPreview
