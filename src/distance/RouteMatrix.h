#pragma once

// The road distance and travel time between points, from the service's route
// matrix (routematrix/v2/driving, riding or walking): one request carries one
// origin and one or more destinations, all latitude first, and the reply's
// "result" holds one element per origin × destination, origin-major, each with
// distance {text, value} and duration {text, value}. The service answers at most
// MaxElements elements per request. Each pair becomes one t_rm row.

#include "core/ResultStore.h"
#include "service/ServiceEndpoint.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace RouteMatrix {

enum class Mode { Driving, Riding, Walking };

// Origins × destinations the service answers in one request.
constexpr int MaxElements = 50;

// "driving", "riding", "walking": the last part of the path.
QString modeName(Mode mode);
// "驾车", "骑行", "步行".
QString modeCaption(Mode mode);

// The service's route preferences of driving (tactics), caption and value, the default first.
struct Tactic
{
    QString caption;
    int value;
};
QVector<Tactic> drivingTactics();

// "lng,lat" (a stored coordinate text) -> "lat,lng", as the route matrix wants
// it; a text without two parts is sent as it stands.
QString latitudeFirst(const QString& lngLat);

// base + "/routematrix/v2/" mode "?origins=" origin "&destinations=" d1|d2|…
// "&ak=" key "&output=json", and for driving "&tactics=" tactic.
// Signed with the endpoint's security key.
QString requestUrl(const ServiceEndpoint& service, Mode mode, const QString& origin, const QStringList& destinations,
                   const QString& key, int tactic);

// A coordinate text that names a point: two numbers, longitude first. A point
// without one is never sent: its pair is stored as a failure.
bool hasPoint(const QString& lngLat);

// One element of the reply; empty texts where the reply has none. A pair
// without a route carries why instead.
struct Route
{
    QString distanceText;
    QString distanceValue;
    QString durationText;
    QString durationValue;
    QString failure; // why the pair has no route; empty when it was measured

    bool failed() const { return !failure.isEmpty(); }
    // "未测：" and the reason.
    static Route failedBecause(const QString& why);
};

// The elements of the reply's "result", in order; `count` elements always, so
// each asked pair gets its row. A reply whose status is not 0 fails every pair
// with the service's status and message; a pair the reply holds no element for
// fails too.
QVector<Route> routesOf(const QString& replyText, int count);

// How the pairs were measured, as their rows keep it: the travel mode's
// caption, and for driving the route preference's caption (empty otherwise).
struct Measure
{
    QString mode;
    QString preference;

    static Measure of(Mode mode, int tactic);
};

// One end of a pair: its name and its coordinate text, longitude first.
struct End
{
    QString name;
    QString lngLat;
};

// The row of t_rm (without its id).
StoreRow rowOf(const End& origin, const End& destination, const Route& route, const Measure& measure);

inline QString table()
{
    return QStringLiteral("t_rm");
}

} // namespace RouteMatrix
