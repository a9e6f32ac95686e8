#include "MapPreview.h"

#include "MapColour.h"
#include "StaticMapSettings.h"
#include "service/MapServiceClient.h"

#include <QStringList>

namespace MapPreview {

QString encodeLabel(const QString& text)
{
    QString out = MapServiceClient::encodeValue(text);
    out.replace(QLatin1Char(','), QLatin1String("%2C"));
    out.replace(QLatin1Char('|'), QLatin1String("%7C"));
    return out;
}

QString address(const StaticMapSettings& s, const QString& serviceBase)
{
    static const char* const points[] = {"116.302,39.978", "116.302,39.85", "116.422,39.850", "116.484,39.892",
                                         "116.484,39.978"};
    static const char* const districts[] = {"海淀区", "丰台区", "丰台区", "朝阳区", "朝阳区"};

    QString url = serviceBase + QStringLiteral("/staticimage?center=116.403874,39.914889&width=") + s.width.trimmed()
                  + QStringLiteral("&height=") + s.height.trimmed() + QStringLiteral("&zoom=") + s.zoom.trimmed();

    QStringList markers;
    for (const char* p : points)
        markers << QLatin1String(p);
    url += QStringLiteral("&markers=") + markers.join(QLatin1Char('|'));

    // Eight styles for five points, as the sample has always sent.
    QStringList styles;
    for (char letter = 'A'; letter <= 'H'; ++letter)
        styles << s.labelsSize + QLatin1Char(',') + QLatin1Char(letter) + QStringLiteral(",0xff0000");
    url += QStringLiteral("&markerStyles=") + styles.join(QLatin1Char('|'));

    if (s.labels) {
        QStringList labels;
        QStringList labelStyles;
        const QString fixed = encodeLabel(s.labelsContent.trimmed());
        const QString tail = QStringLiteral(",1,") + s.labelsFontSize + QStringLiteral(",0x")
                             + MapColour::rgbHex(s.labelsFontColour) + QStringLiteral(",0x")
                             + MapColour::rgbHex(s.labelsFillColour) + QStringLiteral(",1");
        for (const char* district : districts) {
            const QString name = encodeLabel(QString::fromUtf8(district));
            labels << name;
            labelStyles << (s.labelsContentAddress ? name : fixed) + tail;
        }
        url += QStringLiteral("&labels=") + labels.join(QLatin1Char('|')) + QStringLiteral("&labelStyles=")
               + labelStyles.join(QLatin1Char('|'));
    }

    if (s.paths) {
        url += QStringLiteral("&paths=") + markers.join(QLatin1Char(';')) + QStringLiteral("&pathStyles=")
               + MapColour::rgbHex(s.pathsColour) + QLatin1Char(',') + s.pathsSize + QLatin1Char(',')
               + s.pathsFillOpacity;
        if (s.pathsFill)
            url += QLatin1Char(',') + MapColour::rgbHex(s.pathsFillColour);
    }
    return url;
}

} // namespace MapPreview
