#pragma once

// Points between the three coordinate systems users meet: WGS-84 (satellite
// receivers), GCJ-02 (the national survey system other maps use) and BD-09
// (this service's own). The public formulas need no key, no network and no
// quota. The GCJ-02 offset applies only inside the box that covers China; the
// BD-09 shift applies everywhere. The ways back (GCJ-02 to WGS-84, BD-09 to
// GCJ-02) are solved by iteration until the way there agrees to 1e-9 degrees,
// not by the one-step approximation, so a round trip returns the point; the
// way back to WGS-84 asks whether the solved point lies in the box (the given
// one may lie on the other side of an edge), and leaves a point outside China
// as it is.

#include <QString>

#include <optional>

enum class CoordSystem { Wgs84, Gcj02, Bd09 };

struct GeoPoint
{
    double lng = 0;
    double lat = 0;
};

namespace CoordTransform {

bool insideChina(GeoPoint p);

GeoPoint wgsToGcj(GeoPoint p);
// `outside`, when given, says whether the point lies outside China (and was left as it is).
GeoPoint gcjToWgs(GeoPoint p, bool* outside = nullptr);
GeoPoint gcjToBd(GeoPoint p);
GeoPoint bdToGcj(GeoPoint p);

// Any of the six directions; the same system gives the point back. `outside`,
// when given, says whether the national offset had a part in the way and left
// the point as it is, being outside China (between WGS-84 and the others).
GeoPoint convert(GeoPoint p, CoordSystem from, CoordSystem to, bool* outside = nullptr);

// Six decimals (about 0.1 m), the precision the service answers with.
QString text(double degrees);

} // namespace CoordTransform
