#pragma once

// The straight-line distance of a pair of points: the request address, the
// distance read from the reply, and the t_distance row that holds both points
// and their distance.
//
// A point is read back by its id from the table its row came from
// (t_geocoding for forward rows, t_ingeocoding for reverse rows), so the row
// carries the point's map and panorama addresses and, for forward rows, its
// other-info line; a point whose row is gone leaves its columns empty. A
// fixed centre is a point of its own with only a name and coordinates.

#include "core/Failure.h"
#include "core/ResultStore.h"
#include "service/ServiceEndpoint.h"

#include <QString>

struct DistancePoint
{
    QString address;
    QString longitude;
    QString latitude;
    QString lnglat;
    QString map;
    QString otherInfo;
    QString panorama;

    // The centre from the detail boxes: name, longitude, latitude.
    static DistancePoint centre(const QString& name, const QString& longitude, const QString& latitude);
    // The row with this id in `table`; empty when there is none. Forward rows
    // (`withOtherInfo`) give their other-info line, reverse rows have none.
    static Result<DistancePoint> fromRow(ResultStore* store, const QString& table, const QString& id,
                                         bool withOtherInfo);
};

namespace DistanceRows {

inline QString table()
{
    return QStringLiteral("t_distance");
}
// The source table of the points: "0" the forward results, anything else the reverse results.
QString sourceTable(const QString& sourceFlag);

// base + "/telematics/v3/distance?waypoints=" first ";" second "&output=json&ak=" key;
// the points are coordinate texts, longitude first.
// Signed with the endpoint's security key.
QString requestUrl(const ServiceEndpoint& service, const QString& first, const QString& second, const QString& key);

// The distance of a reply: the text of the first element of "results", with
// every "[" and "]" removed; empty when the reply has none.
QString distanceOf(const QString& replyText);

// Why a reply gave no distance, as a failed pair's row keeps it in place of
// the distance ("未测：" and the service's message when it sent one).
QString failureOf(const QString& replyText);

// The row of t_distance (without its id): the first point in the "baidu"
// columns, the second in the "s_baidu" columns, and the distance.
StoreRow of(const DistancePoint& first, const DistancePoint& second, const QString& distance);

} // namespace DistanceRows
