/*
 * Turns a travel mode and points into a route-matrix request, and the reply back into t_rm rows.
 * requestUrl sends one origin against several destinations. routesOf returns one Route per
 * expected destination, in order, each holding either distance and duration texts and values or a
 * failure text. rowOf then builds the stored row from the two ends, the route and a Measure naming
 * the mode and the driving preference. Coordinate texts are split by twoParts, which accepts an
 * ASCII or a full-width comma.
 */
#include "RouteMatrix.h"

#include "core/StoreColumns.h"
#include "service/MapServiceClient.h"
#include "service/ReplyStatus.h"
#include "service/RequestBuilder.h"

#include <QJsonArray>
#include <QJsonObject>

namespace Col = StoreColumns::Route;

namespace RouteMatrix {

QString modeName(Mode mode)
{
    // Driving is also what any value outside the listed cases falls through to.
    switch (mode) {
    case Mode::Riding:
        return QStringLiteral("riding");
    case Mode::Walking:
        return QStringLiteral("walking");
    case Mode::Driving:
        break;
    }
    return QStringLiteral("driving");
}

QString modeCaption(Mode mode)
{
    switch (mode) {
    case Mode::Riding:
        return QStringLiteral("骑行");
    case Mode::Walking:
        return QStringLiteral("步行");
    case Mode::Driving:
        break;
    }
    return QStringLiteral("驾车");
}

QVector<Tactic> drivingTactics()
{
    // The service's default is 13; the others take live traffic into the duration.
    return {
        {QStringLiteral("距离较短（不考虑路况）"), 13},
        {QStringLiteral("常规路线"), 11},
        {QStringLiteral("距离较短（考虑路况）"), 12},
        {QStringLiteral("不走高速"), 10},
    };
}

namespace {
// Splits "a,b" at the one comma (or a full-width one); nothing when there are not two parts.
bool twoParts(const QString& text, QString* first, QString* second)
{
    QString t = text;
    // The full-width comma is turned into an ASCII one before splitting.
    t.replace(QChar(0xFF0C), QLatin1Char(','));
    const QStringList parts = t.split(QLatin1Char(','));
    // A text such as "1,2,3", or one with no comma, fails and leaves the outputs untouched.
    if (parts.size() != 2)
        return false;
    *first = parts.at(0).trimmed();
    *second = parts.at(1).trimmed();
    return true;
}
} // namespace

QString latitudeFirst(const QString& lngLat)
{
    QString lng, lat;
    // "116.4,39.9" becomes "39.9,116.4". A text that does not split into two parts comes back
    // unchanged.
    if (!twoParts(lngLat, &lng, &lat))
        return lngLat;
    return lat + QLatin1Char(',') + lng;
}

QString requestUrl(const ServiceEndpoint& service, Mode mode, const QString& origin, const QStringList& destinations,
                   const QString& key, int tactic)
{
    RequestBuilder request(service.baseUrl, QStringLiteral("/routematrix/v2/") + modeName(mode));
    request.raw(QStringLiteral("origins"), origin)
        .raw(QStringLiteral("destinations"), destinations.join(QLatin1Char('|')))
        .raw(QStringLiteral("ak"), key)
        .raw(QStringLiteral("output"), QStringLiteral("json"));
    // Only driving requests carry the tactic, so riding and walking ignore it.
    if (mode == Mode::Driving)
        request.raw(QStringLiteral("tactics"), QString::number(tactic));
    return request.url(service.securityKey);
}

bool hasPoint(const QString& lngLat)
{
    QString lng, lat;
    if (!twoParts(lngLat, &lng, &lat))
        return false;
    bool lngOk = false;
    bool latOk = false;
    // Both parts must parse as numbers, so "abc,39.9" fails.
    lng.toDouble(&lngOk);
    lat.toDouble(&latOk);
    return lngOk && latOk;
}

Route Route::failedBecause(const QString& why)
{
    Route route;
    route.failure = QStringLiteral("未测：") + why;
    return route;
}

QVector<Route> routesOf(const QString& replyText, int count)
{
    // One slot per expected destination, with a negative count giving none. Every failure path
    // still returns this many routes, so callers can index by pair.
    QVector<Route> routes(qMax(count, 0));
    const auto reply = MapServiceClient::parse(replyText);
    if (!reply) {
        routes.fill(Route::failedBecause(QStringLiteral("地图服务的回复无法读取")));
        return routes;
    }
    const ReplyStatus status = ReplyStatus::of(reply);
    // Any status other than "0" fails every pair with the status's description.
    if (status.status.trimmed() != QLatin1String("0")) {
        routes.fill(Route::failedBecause(status.describe()));
        return routes;
    }
    const QJsonArray result = reply->value(QStringLiteral("result")).toArray();
    for (int i = 0; i < routes.size(); ++i) {
        // A short result array or a non-object element fails only that pair, and the others keep
        // their routes.
        if (i >= result.size() || !result.at(i).isObject()) {
            routes[i] = Route::failedBecause(QStringLiteral("地图服务的回复中没有这一对的路线"));
            continue;
        }
        const QJsonObject element = result.at(i).toObject();
        const QJsonObject distance = element.value(QStringLiteral("distance")).toObject();
        const QJsonObject duration = element.value(QStringLiteral("duration")).toObject();
        const auto text = [](const QJsonObject& o, const char* name) {
            const QJsonValue v = o.value(QLatin1String(name));
            // A missing member gives an empty text instead of failing the pair.
            return v.isUndefined() ? QString() : MapServiceClient::valueText(v);
        };
        // A route read from the reply gets an empty failure text.
        routes[i] = {text(distance, "text"), text(distance, "value"), text(duration, "text"), text(duration, "value"),
                     QString()};
    }
    return routes;
}

Measure Measure::of(Mode mode, int tactic)
{
    Measure measure{modeCaption(mode), QString()};
    if (mode != Mode::Driving)
        return measure;
    // A tactic not in the list leaves the preference empty. The loop runs to the end, so a value
    // listed twice would take the later caption.
    for (const Tactic& t : drivingTactics()) {
        if (t.value == tactic)
            measure.preference = t.caption;
    }
    return measure;
}

StoreRow rowOf(const End& origin, const End& destination, const Route& route, const Measure& measure)
{
    QString lng, lat, sLng, sLat;
    // Coordinates that do not split leave the separate longitude and latitude columns empty, while
    // the combined columns keep the texts as given.
    twoParts(origin.lngLat, &lng, &lat);
    twoParts(destination.lngLat, &sLng, &sLat);
    return {
        {Col::Address, origin.name},
        {Col::SecondAddress, destination.name},
        // A pair without a route says why where its distance would be.
        {Col::DistanceText, route.failed() ? route.failure : route.distanceText},
        {Col::DistanceValue, route.distanceValue},
        {Col::DurationText, route.durationText},
        {Col::DurationValue, route.durationValue},
        {Col::Longitude, lng},
        {Col::Latitude, lat},
        {Col::LngLat, origin.lngLat},
        {Col::SecondLongitude, sLng},
        {Col::SecondLatitude, sLat},
        {Col::SecondLngLat, destination.lngLat},
        {Col::TravelMode, measure.mode},
        {Col::RoutePreference, measure.preference},
    };
}

} // namespace RouteMatrix
