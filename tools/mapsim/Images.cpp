/*
 * Draws the map simulator's pictures into 32-bit RGB images by writing scanlines directly, then
 * encodes them as PNG or JPEG byte strings. staticMapPng paints land with a 64-pixel grid and two
 * roads, then red discs: one at the middle when there is no centre or no marker, otherwise each
 * marker placed by its Web-Mercator pixel offset from the centre. panoramaJpeg paints a sky
 * gradient above a horizon at three fifths of the height and ground below it, then a skyline drawn
 * from a generator seeded by the caller, so equal seeds give equal pictures.
 */
#include "Replies.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cmath>

// Pictures are drawn pixel by pixel: QPainter would want a GUI application for
// some operations, and the server also runs inside plain console programs.

namespace mapsim {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string encode(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes.toStdString();
}

void disc(QImage& image, double cx, double cy, double radius, QRgb fill, QRgb rim)
{
    // The box reaches one pixel past the radius, and the loops clip it to the image, so a disc
    // partly off the edge draws only its visible part.
    const int x0 = int(std::floor(cx - radius - 1)), x1 = int(std::ceil(cx + radius + 1));
    const int y0 = int(std::floor(cy - radius - 1)), y1 = int(std::ceil(cy + radius + 1));
    for (int y = std::max(0, y0); y <= std::min(image.height() - 1, y1); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = std::max(0, x0); x <= std::min(image.width() - 1, x1); ++x) {
            // Distance is measured from the pixel's centre; with radius 6, pixels up to 4.5 away
            // get the fill and those from 4.5 to 6 get the rim.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d <= radius - 1.5)
                line[x] = fill;
            else if (d <= radius)
                line[x] = rim;
        }
    }
}

// Web-Mercator pixel position at the given zoom (256-pixel tiles).
void project(const MapPoint& p, int zoom, double& x, double& y)
{
    const double scale = 256.0 * std::pow(2.0, zoom);
    // Latitude is clamped to ±85 so tan and cos stay finite near the poles.
    const double lat = std::clamp(p.lat, -85.0, 85.0) * kPi / 180;
    x = (p.lng + 180.0) / 360.0 * scale;
    // At zoom 0, the point (0, 0) gives x = 128 and y = (1 − log 1 / π) / 2 × 256 = 128, the
    // middle of the single tile.
    y = (1 - std::log(std::tan(lat) + 1 / std::cos(lat)) / kPi) / 2 * scale;
}

} // namespace

std::string staticMapPng(int width, int height, int zoom, const MapPoint* centre, const std::vector<MapPoint>& markers)
{
    QImage image(width, height, QImage::Format_RGB32);
    const QRgb land = qRgb(245, 243, 240);
    const QRgb grid = qRgb(228, 224, 218);
    const QRgb road = qRgb(255, 255, 255);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb c = land;
            if (x % 64 == 0 || y % 64 == 0)
                c = grid;
            if (std::abs(y - height / 2) <= 2 || std::abs(x - width / 3) <= 2)
                c = road;
            line[x] = c;
        }
    }
    const QRgb red = qRgb(230, 50, 40);
    const QRgb rim = qRgb(120, 20, 15);
    if (!centre || markers.empty()) {
        disc(image, width / 2.0, height / 2.0, 6, red, rim);
    } else {
        double cx = 0, cy = 0;
        project(*centre, zoom, cx, cy);
        for (const MapPoint& m : markers) {
            double mx = 0, my = 0;
            project(m, zoom, mx, my);
            // The centre's projection is subtracted, so the centre point itself would fall at the
            // image middle.
            disc(image, width / 2.0 + (mx - cx), height / 2.0 + (my - cy), 6, red, rim);
        }
    }
    return encode(image, "PNG");
}

std::string panoramaJpeg(int width, int height, unsigned seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    const int horizon = height * 3 / 5;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (y < horizon) {
                // max(1, …) avoids dividing by zero when the horizon is row 0.
                const int t = y * 255 / std::max(1, horizon);
                line[x] = qRgb(90 + t / 3, 150 + t / 5, 235 - t / 6);
            } else {
                const int t = (y - horizon) * 255 / std::max(1, height - horizon);
                line[x] = qRgb(110 - t / 4, 105 - t / 4, 95 - t / 4 + ((x / 7 + y / 5) % 3) * 4);
            }
        }
    }
    // a skyline that depends on the place, so different places look different
    unsigned s = seed | 1u;
    for (int x0 = 0; x0 < width;) {
        s = s * 1103515245u + 12345u;
        // Each step gives a building 12 to 51 pixels wide and 20% to 79% of the horizon tall.
        const int w = 12 + int((s >> 8) % 40);
        const int h = int(horizon * (0.2 + ((s >> 16) % 60) / 100.0));
        const QRgb wall = qRgb(150 + int((s >> 4) % 60), 140 + int((s >> 12) % 50), 130 + int((s >> 20) % 40));
        for (int y = std::max(0, horizon - h); y < horizon && y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            // Stopping two columns short leaves a gap between buildings.
            for (int x = x0; x < std::min(width, x0 + w - 2); ++x) {
                // Windows fill columns 3–5 of every 6 and rows 4–7 of every 8.
                const bool window = (x - x0) % 6 >= 3 && (y % 8) >= 4;
                line[x] = window ? qRgb(250, 235, 160) : wall;
            }
        }
        x0 += w;
    }
    return encode(image, "JPEG", 85);
}

} // namespace mapsim
