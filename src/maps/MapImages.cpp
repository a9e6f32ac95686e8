/*
 * Maps a result table to the columns its map pictures read, turns a selected row's cell values
 * into a MapImageRow, and derives picture file names and the bytes written for a panorama.
 * MapImageColumns::ofTable picks the columns, fields() lists them in a fixed order, and
 * MapImageRow::from reads values back in that same order, so the two must change together. The
 * MapImages functions then build file names through Naming, tell a picture reply from a refusal,
 * and write the bytes.
 */
#include "MapImages.h"

#include "core/FileErrors.h"
#include "core/StoreColumns.h"
#include "service/MapServiceClient.h"
#include "service/ReplyStatus.h"

#include <QFile>
#include <QUrl>

// The forward and reverse tables name these columns alike.
namespace Geo = StoreColumns::Geocoding;
namespace Rev = StoreColumns::ReverseGeocoding;
namespace Place = StoreColumns::Place;

std::optional<MapImageColumns> MapImageColumns::ofTable(const QString& table)
{
    MapImageColumns c;
    const QString t = table.toLower();
    // The table name is compared in lower case, so any capitalisation matches; both tables share
    // the Geocoding column names but differ in name column, chooser mode and multi-point naming.
    if (t == Geo::Table || t == Rev::Table) {
        const bool forward = t == Geo::Table;
        c.mapAddress = Geo::Map;
        c.panoramaAddress = Geo::Panorama;
        c.point = QStringList{Geo::Longitude, Geo::Latitude};
        c.pointTest = Geo::Longitude;
        c.address = Geo::Address;
        c.name = forward ? QString(Geo::OtherInfo) : QString(Geo::Address);
        c.label = Geo::Address;
        c.chooserMode = forward ? QStringLiteral("0") : QStringLiteral("1");
        c.lastRowNamesMultiPoint = forward;
        return c;
    }
    if (t == Place::Table) {
        c.mapAddress = Place::Map;
        c.panoramaAddress = Place::Panorama;
        // Place rows keep longitude and latitude in one column, so point has one entry and
        // MapImageRow::from reads index 6 as the whole point text.
        c.point = QStringList{Place::LngLat};
        c.pointTest = Place::LngLat;
        c.address = Place::Address;
        c.name = Place::Name;
        c.label = Place::Name;
        c.chooserMode = QStringLiteral("2");
        return c;
    }
    // Any other table gets no columns.
    return std::nullopt;
}

QStringList MapImageColumns::fields() const
{
    // Six single columns come first and the point columns last, so the point starts at index 6
    // and, on the two-column tables, latitude sits at index 7.
    return QStringList{mapAddress, panoramaAddress, pointTest, address, name, label} + point;
}

MapImageRow MapImageRow::from(const MapImageColumns& columns, const QStringList& values)
{
    MapImageRow row;
    // Indexes past the end read as empty text, so a short value list yields empty fields rather
    // than failing.
    const auto at = [&values](int i) { return i < values.size() ? values.at(i) : QString(); };
    row.mapAddress = at(0);
    row.panoramaAddress = at(1);
    row.pointTest = at(2);
    row.address = at(3);
    row.name = at(4);
    row.label = at(5);
    // Worked case: longitude "116.4" with a blank latitude gives "116.4,"; only when both parts
    // are blank does point stay empty.
    if (columns.point.size() == 2) {
        const QString lng = at(6);
        const QString lat = at(7);
        // A row without either part has no point text, not a lone ",".
        if (!lng.trimmed().isEmpty() || !lat.trimmed().isEmpty())
            row.point = lng + QLatin1Char(',') + lat;
    } else {
        row.point = at(6);
    }
    return row;
}

namespace MapImages {

QString baseName(NamingMode mode, const MapImageRow& row, qint64 position, const QDateTime& now)
{
    // The row's address, point and name fill the naming slots together with its position in the
    // selection; reserved characters are stripped after the name is built.
    return Naming::withoutReserved(Naming::baseName(mode, {row.address, row.point, row.name, position, now}));
}

QString imageFile(const QString& base)
{
    return base + QStringLiteral(".jpg");
}

QString panoramaFile(const QString& base)
{
    return base + QStringLiteral("_p.jpg");
}

QString multiPointFile(NamingMode mode, const MapImageColumns& columns, const QString& centrePoint,
                       const QString& centreLabel, const QString& lastRowName, qint64 selected, const QDateTime& now)
{
    // The third slot takes the last selected row's name only where lastRowNamesMultiPoint is set,
    // which ofTable does for the forward table; elsewhere it repeats the centre's label.
    const Naming::RowNames names{centreLabel, centrePoint, columns.lastRowNamesMultiPoint ? lastRowName : centreLabel,
                                 selected, now};
    return Naming::withoutReserved(Naming::baseName(mode, names)) + QStringLiteral(".jpg");
}

QByteArray panoramaBytes(const QByteArray& body, const QByteArray& placeholder)
{
    // The limit is inclusive: a 1000-byte body yields the placeholder, while a 1001-byte body is
    // written as received.
    return body.size() <= NoPanoramaBytes ? placeholder : body;
}

std::optional<QString> notAPicture(const QByteArray& body)
{
    // The signatures of the formats the service draws its maps in.
    static const QByteArray starts[] = {QByteArrayLiteral("\x89PNG\r\n\x1a\n"), QByteArrayLiteral("\xFF\xD8\xFF"),
                                        QByteArrayLiteral("GIF87a"), QByteArrayLiteral("GIF89a"),
                                        QByteArrayLiteral("BM")};
    // A body that starts with any listed signature counts as a picture, whatever follows.
    for (const QByteArray& start : starts)
        if (body.startsWith(start))
            return std::nullopt;
    // WebP is checked apart from the list because its marker sits at byte offset 8, after the
    // four-byte RIFF tag and a four-byte size.
    if (body.startsWith("RIFF") && body.mid(8, 4) == "WEBP")
        return std::nullopt;
    // Anything else is read as a service reply; if it carries a status or a message, those
    // describe the refusal.
    const ReplyStatus status = ReplyStatus::of(MapServiceClient::parse(QString::fromUtf8(body)));
    if (!status.status.isEmpty() || !status.message.isEmpty())
        return status.describe();
    // Otherwise the fixed message says the reply is not a picture.
    return QStringLiteral("地图服务的回复不是图片");
}

Outcome writePicture(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed open, a short write and a failed flush all count as failure; Truncate means an
    // existing file of that name is overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        return Outcome(FileErrors::writeFailure(file, path));
    return {};
}

QString withoutQuery(const QString& url)
{
    // Tolerant parsing accepts addresses with unencoded characters; only the query is dropped,
    // keeping scheme, host and path.
    return QUrl(url, QUrl::TolerantMode).adjusted(QUrl::RemoveQuery).toString();
}

QByteArray placeholderPicture()
{
    QFile file(QStringLiteral(":/reviv/imagenull.jpg"));
    // An unreadable resource yields an empty array, not a failure.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace MapImages
