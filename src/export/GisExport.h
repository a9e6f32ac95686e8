#pragma once

// Result grids as GIS files: GeoJSON (RFC 7946) and KML 2.2, both UTF-8 as the
// formats require. One feature per row: a point from the row's coordinate
// columns (lookups and places), or a line from the start point to the point
// (distances); the grid's visible columns, with their titles, are the
// feature's properties. The coordinates are written as stored (the service's
// BD-09) or converted offline to WGS-84, where GPS data and other maps sit. A
// row without readable coordinates keeps its properties and has no geometry,
// so no row of the grid is lost.

#include "ExportSheet.h"
#include "convert/CoordTransform.h"

#include <QStringList>

#include <optional>

class QIODevice;

enum class GisFormat { GeoJson, Kml };

struct GisGeometry
{
    enum class Kind { Point, Line };
    Kind kind = Kind::Point;
    // Point: {lng, lat} or {"lng,lat" in one column}; Line: {start lng, start lat, lng, lat}.
    QStringList fields;
};

namespace GisExport {

// Where a result table keeps its points; nothing for a table without any.
std::optional<GisGeometry> geometryOf(const QString& table);

// The sheet's columns are the properties; each row handed to the sink holds the
// property cells followed by the geometry's cells (GisGeometry::fields).
Outcome write(QIODevice* out, GisFormat format, const ExportSheet& sheet, const GisGeometry& geometry,
              CoordSystem system, const ExportRowFeed& rows);
Outcome writeFile(const QString& path, GisFormat format, const ExportSheet& sheet, const GisGeometry& geometry,
                  CoordSystem system, const ExportRowFeed& rows);

} // namespace GisExport
