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

// One element of the reply; empty texts where the reply has none.
struct Route
{
    QString distanceText;
    QString distanceValue;
    QString durationText;
    QString durationValue;
};

// The elements of the reply's "result", in order; `count` elements always
// (missing ones empty), so each asked pair gets its row.
QVector<Route> routesOf(const QString& replyText, int count);

// One end of a pair: its name and its coordinate text, longitude first.
struct End
{
    QString name;
    QString lngLat;
};

// The row of t_rm (without its id).
StoreRow rowOf(const End& origin, const End& destination, const Route& route);

inline QString table()
{
    return QStringLiteral("t_rm");
}

} // namespace RouteMatrix
