#pragma once

// The service's coordinate conversion: "/ag/coord/convert?from=F&to=4&x=LNG&y=LAT"
// without a key, answered with the converted point as base64 texts
// {"error":0,"x":"…","y":"…"}. Source 0 is a satellite receiver's point
// (WGS-84), 2 a point from other maps (GCJ-02); target 4 is the service's own.

#include "CoordTransform.h"
#include "service/ServiceEndpoint.h"

#include <QString>
#include <QStringList>
#include <QVector>

struct ServiceReply;

namespace ConvertRequest {

constexpr int FromReceiver = 0;
constexpr int FromOtherMaps = 2;
constexpr int TimeoutMs = 30000;

// The point the window asks about when it has no list of its own.
inline QString fixedX()
{
    return QStringLiteral("114.324821");
}
inline QString fixedY()
{
    return QStringLiteral("22.605812");
}

// base + "/ag/coord/convert?from=" F "&to=4&x=" x "&y=" y; x and y percent-encoded.
QString url(const QString& baseUrl, int from, const QString& x, const QString& y);

struct Answer
{
    bool converted = false;
    GeoPoint point;
    QString failure; // why not: "HTTP 500", "error 1：invalid x or y", "回复无法读取"
};

// Reads a reply: the transport's failure, the service's refusal (a non-zero
// "error"), or the point decoded from base64.
Answer read(const ServiceReply& reply);

// The current generation converts up to 100 points in one request:
// base "/geoconv/v1/?coords=" lng "," lat (";" between points) "&from=" F
// "&to=5&ak=" key, where F is 1 for a receiver's points and 3 for other maps'.
constexpr int BatchSize = 100;
// Each point percent-encoded; signed with the endpoint's security key.
QString batchUrl(const ServiceEndpoint& service, int from, const QStringList& coords, const QString& key);
// The batch's source code for a source of the single request (0 or 2).
int batchSource(int from);
// One answer per point of the batch, in order: the converted points, or the
// same failure for each ("status 24：…", "HTTP 500", "回复无法读取").
QVector<Answer> readBatch(const ServiceReply& reply, int count);

} // namespace ConvertRequest
