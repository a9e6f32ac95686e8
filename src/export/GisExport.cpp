/*
 * Turns a result grid's rows into GeoJSON or KML files. geometryOf tells which columns of a result
 * table hold its points, write picks the GeoJSON or KML writer, and writeFile wraps that writer in
 * a QSaveFile. Each writer emits its header and then pulls rows from the ExportRowFeed one at a
 * time. In each row the first cells are the sheet's properties, and the cells after them are read
 * by pointsOf as one point or two, converted from BD-09 to the chosen system. A row whose points
 * cannot be read keeps its properties and gets a null or absent geometry.
 */
#include "GisExport.h"

#include "core/FileErrors.h"
#include "core/StoreColumns.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <cmath>

// The forward and reverse tables name their point columns alike, and so do the two distance tables.
namespace Geo = StoreColumns::Geocoding;
namespace Rev = StoreColumns::ReverseGeocoding;
namespace Place = StoreColumns::Place;
namespace Distance = StoreColumns::Distance;
namespace Route = StoreColumns::Route;

namespace {

// Parses a cell as a finite number after trimming spaces, so " 116.4 " reads as 116.4; empty or
// non-numeric text, or a non-finite result, gives nothing.
std::optional<double> number(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// Range checks run before conversion, so a swapped pair such as (39.9, 116.4) is rejected because
// 116.4 exceeds 90. The input is always taken as BD-09 and converted to `system`.
std::optional<GeoPoint> pointOf(const QString& lng, const QString& lat, CoordSystem system)
{
    const auto x = number(lng);
    const auto y = number(lat);
    if (!x || !y || std::fabs(*x) > 180 || std::fabs(*y) > 90)
        return std::nullopt;
    return CoordTransform::convert({*x, *y}, CoordSystem::Bd09, system);
}

// The row's points: one for a point, two for a line; empty when unreadable.
QVector<GeoPoint> pointsOf(const GisGeometry& geometry, const QStringList& cells, int first, CoordSystem system)
{
    // The geometry cells follow the property cells, starting at index `first`.
    QStringList parts = cells.mid(first);
    // A point kept in one "lng,lat" cell is split on the comma. Anything other than exactly two
    // pieces, such as "116.4" or "1,2,3", makes the row unreadable.
    if (geometry.kind == GisGeometry::Kind::Point && geometry.fields.size() == 1) {
        const QString combined = parts.value(0);
        parts = combined.split(QLatin1Char(','));
        if (parts.size() != 2)
            return {};
    }
    QVector<GeoPoint> points;
    // Cells are read in pairs, and an odd leftover cell is ignored. One unreadable pair empties
    // the whole result rather than dropping just that point.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const auto p = pointOf(parts.at(i), parts.at(i + 1), system);
        if (!p)
            return {};
        points.append(*p);
    }
    // A line needs exactly two points and a point exactly one. Any other count gives an empty
    // result, which the writers turn into a feature without geometry.
    const int wanted = geometry.kind == GisGeometry::Kind::Line ? 2 : 1;
    return points.size() == wanted ? points : QVector<GeoPoint>();
}

// The properties' names: the column titles, a repeated title numbered ("地址",
// "地址_2"), since a feature cannot hold one name twice.
QStringList propertyNames(const ExportSheet& sheet)
{
    // Names are built in column order. A taken name gets suffixes from 2 upward until it is free:
    // titles A, A_2, A give A, A_2, A_3.
    QStringList names;
    for (const ExportColumn& c : sheet.columns) {
        // An untitled column falls back to its field name, and that fallback is also the base for
        // its numbered suffixes.
        QString name = c.title.isEmpty() ? c.field : c.title;
        for (int n = 2; names.contains(name); ++n)
            name = (c.title.isEmpty() ? c.field : c.title) + QLatin1Char('_') + QString::number(n);
        names.append(name);
    }
    return names;
}

// A text as a JSON string, quotes included.
QByteArray jsonString(const QString& text)
{
    // Qt serialises only arrays and objects, so the text is wrapped in a one-element array. The
    // array is written compactly as ["…"], and the first and last bytes are cut, which leaves the
    // quoted, escaped string.
    return QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

QJsonArray position(GeoPoint p)
{
    // Seven decimals: about a centimetre, more than the service gives.
    const auto round7 = [](double v) { return std::round(v * 1e7) / 1e7; };
    return {round7(p.lng), round7(p.lat)};
}

// KML takes "lng,lat" tuples separated by spaces, written here with a fixed 7 decimals: (116.4,
// 39.9) becomes "116.4000000,39.9000000".
QString kmlCoordinates(const QVector<GeoPoint>& points)
{
    QStringList out;
    for (const GeoPoint& p : points)
        out.append(QString::number(p.lng, 'f', 7) + QLatin1Char(',') + QString::number(p.lat, 'f', 7));
    return out.join(QLatin1Char(' '));
}

// The collection's opening and closing are written by hand around the streamed features. Each
// feature after the first is preceded by ",\n", so no trailing comma appears before the closing
// bracket. The closing is written whether or not the feed succeeded, and the feed's outcome is
// returned.
Outcome writeGeoJson(QIODevice* out, const ExportSheet& sheet, const GisGeometry& geometry, CoordSystem system,
                     const ExportRowFeed& rows)
{
    // Cells at indexes below this count are properties; the cells from this index onward are the
    // geometry's.
    const int properties = int(sheet.columns.size());
    const QStringList names = propertyNames(sheet);
    out->write("{\"type\":\"FeatureCollection\",\"name\":");
    out->write(jsonString(sheet.gridName));
    out->write(",\"features\":[\n");
    bool first = true;
    const Outcome read = rows([&](qint64, const QStringList& cells) {
        // Written by hand so the properties keep the grid's column order
        // (a JSON object would sort them by name).
        QByteArray feature = "{\"type\":\"Feature\",\"properties\":{";
        for (int i = 0; i < properties; ++i) {
            if (i > 0)
                feature += ',';
            feature += jsonString(names.at(i));
            feature += ':';
            // cells.value gives an empty string for a missing cell, so a short row still writes
            // every property.
            feature += jsonString(cells.value(i));
        }
        feature += "},\"geometry\":";
        const QVector<GeoPoint> points = pointsOf(geometry, cells, properties, system);
        if (points.isEmpty()) {
            // A null geometry keeps the feature and its properties in the file when its
            // coordinates are unreadable.
            feature += "null";
        } else if (geometry.kind == GisGeometry::Kind::Point) {
            // Key order does not matter inside the geometry, so a QJsonObject is used here.
            feature += QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("Point")},
                                                 {QStringLiteral("coordinates"), position(points.at(0))}})
                           .toJson(QJsonDocument::Compact);
        } else {
            feature += QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("LineString")},
                                                 {QStringLiteral("coordinates"),
                                                  QJsonArray{position(points.at(0)), position(points.at(1))}}})
                           .toJson(QJsonDocument::Compact);
        }
        feature += '}';
        if (!first)
            out->write(",\n");
        first = false;
        // QIODevice::write returns -1 on error; returning false tells the feed to stop.
        return out->write(feature) >= 0;
    });
    out->write("\n]}\n");
    return read;
}

// Properties are declared once in a Schema whose id is "properties". Every Placemark's SchemaData
// then points to that schema through "#properties". Each field is typed as a string, since cells
// are exported as text.
Outcome writeKml(QIODevice* out, const ExportSheet& sheet, const GisGeometry& geometry, CoordSystem system,
                 const ExportRowFeed& rows)
{
    const int properties = int(sheet.columns.size());
    const QStringList names = propertyNames(sheet);
    QXmlStreamWriter xml(out);
    // Only indentation of the output changes here; the data written is the same.
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("kml"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.opengis.net/kml/2.2"));
    xml.writeStartElement(QStringLiteral("Document"));
    xml.writeTextElement(QStringLiteral("name"), sheet.gridName);
    // The properties are declared once in a schema, whose field names may be
    // any text (GIS programs keep Chinese names from it).
    xml.writeStartElement(QStringLiteral("Schema"));
    xml.writeAttribute(QStringLiteral("name"), sheet.gridName);
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("properties"));
    for (const QString& name : names) {
        xml.writeStartElement(QStringLiteral("SimpleField"));
        xml.writeAttribute(QStringLiteral("name"), name);
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("string"));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("Folder"));
    xml.writeTextElement(QStringLiteral("name"), sheet.gridName);
    // The name of a placemark: the first column that is not the row number.
    int nameColumn = -1;
    // The loop stops at the first column not flagged isCount. If every column is flagged,
    // placemarks are written without a name.
    for (int i = 0; i < properties && nameColumn < 0; ++i)
        if (!sheet.columns.at(i).isCount)
            nameColumn = i;
    const Outcome read = rows([&](qint64, const QStringList& cells) {
        xml.writeStartElement(QStringLiteral("Placemark"));
        if (nameColumn >= 0)
            xml.writeTextElement(QStringLiteral("name"), cells.value(nameColumn));
        xml.writeStartElement(QStringLiteral("ExtendedData"));
        xml.writeStartElement(QStringLiteral("SchemaData"));
        xml.writeAttribute(QStringLiteral("schemaUrl"), QStringLiteral("#properties"));
        for (int i = 0; i < properties; ++i) {
            xml.writeStartElement(QStringLiteral("SimpleData"));
            xml.writeAttribute(QStringLiteral("name"), names.at(i));
            xml.writeCharacters(cells.value(i));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndElement();
        const QVector<GeoPoint> points = pointsOf(geometry, cells, properties, system);
        // With no readable points, the Placemark carries its name and data but no geometry
        // element.
        if (!points.isEmpty()) {
            xml.writeStartElement(geometry.kind == GisGeometry::Kind::Point ? QStringLiteral("Point")
                                                                            : QStringLiteral("LineString"));
            xml.writeTextElement(QStringLiteral("coordinates"), kmlCoordinates(points));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        // The writer's error state covers failed device writes; once it is set, the feed stops.
        return !xml.hasError();
    });
    // writeEndDocument closes the Document and kml elements that are still open.
    xml.writeEndElement(); // Folder
    xml.writeEndDocument();
    return read;
}

} // namespace

namespace GisExport {

// Forward and reverse lookups share the Geo column names, and distances and routes share the
// Distance names, so one field list serves each pair. A line lists the second point's columns
// first, which makes that point the line's start.
std::optional<GisGeometry> geometryOf(const QString& table)
{
    const auto point = [](QStringList fields) { return GisGeometry{GisGeometry::Kind::Point, std::move(fields)}; };
    if (table == Geo::Table || table == Rev::Table)
        return point({Geo::Longitude, Geo::Latitude});
    // Places keep both numbers in one column, so a one-field point list is what makes pointsOf
    // split on the comma.
    if (table == Place::Table)
        return point({Place::LngLat});
    if (table == Distance::Table || table == Route::Table)
        return GisGeometry{
            GisGeometry::Kind::Line,
            {Distance::SecondLongitude, Distance::SecondLatitude, Distance::Longitude, Distance::Latitude}};
    return std::nullopt;
}

// Only GeoJson selects the GeoJSON writer; the other value selects KML.
Outcome write(QIODevice* out, GisFormat format, const ExportSheet& sheet, const GisGeometry& geometry,
              CoordSystem system, const ExportRowFeed& rows)
{
    return format == GisFormat::GeoJson ? writeGeoJson(out, sheet, geometry, system, rows)
                                        : writeKml(out, sheet, geometry, system, rows);
}

// A failed open or write returns before commit. The uncommitted QSaveFile then discards its
// temporary file, and any file already at `path` is left as it was.
Outcome writeFile(const QString& path, GisFormat format, const ExportSheet& sheet, const GisGeometry& geometry,
                  CoordSystem system, const ExportRowFeed& rows)
{
    // Written whole or not at all: an existing file stays until the new one is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FileErrors::writeFailure(file, path);
    const Outcome written = write(&file, format, sheet, geometry, system, rows);
    if (!written)
        return written;
    // commit moves the finished file into place; a failure here is reported like a failed open.
    if (!file.commit())
        return FileErrors::writeFailure(file, path);
    return {};
}

} // namespace GisExport
