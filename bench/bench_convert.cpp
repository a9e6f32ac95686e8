// Offline conversion of a list of 1,000,000 points from a satellite receiver
// (WGS-84) into the service's system:
//  - the formulas alone, point by point,
//  - the list job as the conversion window runs it: each line read as the
//    reverse list reads it, converted, and its result text made.
//
// Usage: bench_convert [points]

#include "BenchData.h"
#include "convert/CoordTransform.h"
#include "convert/ListConversion.h"
#include "reverse/ReverseLookup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int points = argc > 1 ? atoi(argv[1]) : 1000000;

    // Points spread over the country, with six to fourteen decimals as receivers and lists give them.
    QStringList lines;
    lines.reserve(points);
    QVector<GeoPoint> wgs;
    wgs.reserve(points);
    for (int i = 0; i < points; ++i) {
        const GeoPoint p{75.0 + (i % 6000) * 0.01 + i * 1e-9, 18.0 + (i / 6000 % 3400) * 0.01 + i * 1e-9};
        wgs.append(p);
        lines.append(QString::number(p.lng, 'f', 6 + i % 9) + QLatin1Char(',')
                     + QString::number(p.lat, 'f', 6 + i % 9));
    }

    QElapsedTimer t;
    t.start();
    double sink = 0;
    for (const GeoPoint& p : wgs) {
        const GeoPoint bd = CoordTransform::convert(p, CoordSystem::Wgs84, CoordSystem::Bd09);
        sink += bd.lng + bd.lat;
    }
    const double formulasMs = t.nsecsElapsed() / 1e6;

    t.restart();
    double backSink = 0;
    for (const GeoPoint& p : wgs) {
        const GeoPoint back = CoordTransform::convert(p, CoordSystem::Bd09, CoordSystem::Wgs84);
        backSink += back.lng + back.lat;
    }
    const double backMs = t.nsecsElapsed() / 1e6;

    t.restart();
    int readable = 0;
    for (const QString& line : lines)
        readable += ReverseLookup::parseLine(line, false).has_value();
    const double parseMs = t.nsecsElapsed() / 1e6;

    ListConversion job;
    QEventLoop loop;
    QObject::connect(&job, &ListConversion::finished, &loop, &QEventLoop::quit);
    t.restart();
    ListConversion::Settings settings;
    settings.method = ConvertMethod::Offline;
    job.start(lines, settings);
    loop.exec();
    QStringList texts;
    texts.reserve(points);
    for (const ConvertedPoint& p : job.results())
        texts.append(p.text(false));
    const double listMs = t.nsecsElapsed() / 1e6;

    std::printf("offline conversion of %d points (WGS-84 to BD-09)\n", points);
    std::printf("  formulas alone:               %8.1f ms  (%.3f us per point)\n", formulasMs,
                formulasMs * 1000 / points);
    std::printf("  BD-09 to WGS-84 (solved):     %8.1f ms\n", backMs);
    std::printf("  reading the lines alone:      %8.1f ms  (%d points)\n", parseMs, readable);
    std::printf("  list job with lines and texts: %8.1f ms  (converted %d, goal <= 1000 ms)\n", listMs,
                job.converted());
    std::printf("  peak memory: %ld MB  (checksum %.3f %.3f)\n", BenchData::peakRssKb() / 1024, sink, backSink);
    return 0;
}
