#include "CoordTransform.h"

#include <charconv>
#include <cmath>

namespace {

constexpr double kPi = 3.1415926535897932384626;
constexpr double kA = 6378245.0;               // the ellipsoid's major axis
constexpr double kEe = 0.00669342162296594323; // its eccentricity squared
constexpr double kXPi = kPi * 3000.0 / 180.0;
constexpr double kAgreement = 1e-9; // degrees
constexpr int kMaxSteps = 40;

double offsetLat(double x, double y)
{
    double r = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x));
    r += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
    r += (20.0 * std::sin(y * kPi) + 40.0 * std::sin(y / 3.0 * kPi)) * 2.0 / 3.0;
    r += (160.0 * std::sin(y / 12.0 * kPi) + 320.0 * std::sin(y * kPi / 30.0)) * 2.0 / 3.0;
    return r;
}

double offsetLng(double x, double y)
{
    double r = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x));
    r += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
    r += (20.0 * std::sin(x * kPi) + 40.0 * std::sin(x / 3.0 * kPi)) * 2.0 / 3.0;
    r += (150.0 * std::sin(x / 12.0 * kPi) + 300.0 * std::sin(x / 30.0 * kPi)) * 2.0 / 3.0;
    return r;
}

// The national offset by its formula, wherever the point is.
GeoPoint offsetPoint(GeoPoint p)
{
    double dLat = offsetLat(p.lng - 105.0, p.lat - 35.0);
    double dLng = offsetLng(p.lng - 105.0, p.lat - 35.0);
    const double radLat = p.lat / 180.0 * kPi;
    double magic = std::sin(radLat);
    magic = 1 - kEe * magic * magic;
    const double sqrtMagic = std::sqrt(magic);
    dLat = (dLat * 180.0) / ((kA * (1 - kEe)) / (magic * sqrtMagic) * kPi);
    dLng = (dLng * 180.0) / (kA / sqrtMagic * std::cos(radLat) * kPi);
    return {p.lng + dLng, p.lat + dLat};
}

// The point p whose image under `forward` is `target`: start from the target,
// move by what the way there misses, until it misses by less than 1e-9 degrees.
template <typename Forward> GeoPoint solve(GeoPoint target, Forward forward)
{
    GeoPoint p = target;
    for (int step = 0; step < kMaxSteps; ++step) {
        const GeoPoint image = forward(p);
        const double dLng = target.lng - image.lng;
        const double dLat = target.lat - image.lat;
        p.lng += dLng;
        p.lat += dLat;
        if (std::fabs(dLng) < kAgreement && std::fabs(dLat) < kAgreement)
            break;
    }
    return p;
}

} // namespace

namespace CoordTransform {

bool insideChina(GeoPoint p)
{
    return p.lng >= 73.66 && p.lng <= 135.05 && p.lat >= 3.86 && p.lat <= 53.55;
}

GeoPoint wgsToGcj(GeoPoint p)
{
    return insideChina(p) ? offsetPoint(p) : p;
}

GeoPoint gcjToWgs(GeoPoint p, bool* outside)
{
    // The offset moves a point by up to a kilometre, across the edges of the
    // box as well: whether it was applied is a question about the point it was
    // applied to, the solved one, not about the point given.
    const GeoPoint solved = solve(p, offsetPoint);
    const bool out = !insideChina(solved);
    if (outside)
        *outside = out;
    return out ? p : solved;
}

GeoPoint gcjToBd(GeoPoint p)
{
    const double z = std::sqrt(p.lng * p.lng + p.lat * p.lat) + 0.00002 * std::sin(p.lat * kXPi);
    const double theta = std::atan2(p.lat, p.lng) + 0.000003 * std::cos(p.lng * kXPi);
    return {z * std::cos(theta) + 0.0065, z * std::sin(theta) + 0.006};
}

GeoPoint bdToGcj(GeoPoint p)
{
    return solve(p, gcjToBd);
}

GeoPoint convert(GeoPoint p, CoordSystem from, CoordSystem to, bool* outside)
{
    if (outside)
        *outside = false;
    if (from == to)
        return p;
    // Through GCJ-02, which both others are defined from.
    GeoPoint gcj = p;
    if (from == CoordSystem::Wgs84) {
        gcj = wgsToGcj(p);
        if (outside)
            *outside = !insideChina(p);
    } else if (from == CoordSystem::Bd09) {
        gcj = bdToGcj(p);
    }
    if (to == CoordSystem::Wgs84)
        return gcjToWgs(gcj, outside);
    if (to == CoordSystem::Bd09)
        return gcjToBd(gcj);
    return gcj;
}

QString text(double degrees)
{
    char digits[48];
    const auto end = std::to_chars(digits, digits + sizeof digits, degrees, std::chars_format::fixed, 6).ptr;
    return QString::fromLatin1(digits, end - digits);
}

} // namespace CoordTransform
