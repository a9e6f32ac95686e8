/*
 * Gathers what one straight-line distance measurement needs: points read back from the geocoding
 * tables, the request address, the distance or failure text parsed from the reply, and the
 * t_distance row. A point comes from DistancePoint::fromRow, or from DistancePoint::centre for a
 * fixed centre. Two points' coordinate texts go into requestUrl. The reply yields either
 * distanceOf's number text or failureOf's reason, and of() puts the points and that text into one
 * row.
 */
#include "DistanceRows.h"

#include "core/StoreColumns.h"
#include "service/MapServiceClient.h"
#include "service/RequestBuilder.h"

#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Col = StoreColumns::Distance;
// A point comes from a forward or a reverse row; both tables name these columns alike.
namespace Source = StoreColumns::Geocoding;

DistancePoint DistancePoint::centre(const QString& name, const QString& longitude, const QString& latitude)
{
    DistancePoint p;
    p.address = name;
    p.longitude = longitude;
    p.latitude = latitude;
    // The combined text follows the lists' convention, longitude first.
    p.lnglat = longitude + QLatin1Char(',') + latitude;
    return p;
}

Result<DistancePoint> DistancePoint::fromRow(ResultStore* store, const QString& table, const QString& id,
                                             bool withOtherInfo)
{
    // A missing or closed store fails as a connection failure before any statement is built.
    if (!store || !store->isOpen())
        return Failure{FailureKind::Connection, QStringLiteral("数据库未连接")};
    QSqlQuery q(store->database());
    q.setForwardOnly(true);
    // Ids are not unique: the first row with the id stands for the point.
    if (!q.prepare(QStringLiteral("select * from %1 where id=:id order by rowid limit 1").arg(table)))
        return Failure{FailureKind::Statement, table + QStringLiteral("：") + storeErrorReason(q.lastError())};
    // The id is trimmed before binding, so blanks around the list text do not miss the row.
    q.bindValue(QStringLiteral(":id"), id.trimmed());
    if (!q.exec())
        return Failure{storeFailureKind(q.lastError()), table + QStringLiteral("：") + storeErrorReason(q.lastError())};
    DistancePoint p;
    // A missing row is not a failure: an empty point comes back, and its columns in the stored row
    // stay empty.
    if (!q.next())
        return p;
    const QSqlRecord r = q.record();
    const auto text = [&r](QLatin1String column) { return r.value(column).toString(); };
    p.address = text(Source::Address);
    p.longitude = text(Source::Longitude);
    p.latitude = text(Source::Latitude);
    p.lnglat = text(Source::LngLat);
    p.map = text(Source::Map);
    p.panorama = text(Source::Panorama);
    if (withOtherInfo)
        p.otherInfo = text(Source::OtherInfo);
    return p;
}

namespace DistanceRows {

QString sourceTable(const QString& sourceFlag)
{
    // Only the exact text "0" selects the forward table. "1", an empty text or anything else
    // selects the reverse table.
    return sourceFlag == QLatin1String("0") ? QString(Source::Table) : QString(StoreColumns::ReverseGeocoding::Table);
}

QString requestUrl(const ServiceEndpoint& service, const QString& first, const QString& second, const QString& key)
{
    // The two coordinate texts are joined with ';' into one waypoints value, and the address is
    // signed with the endpoint's security key.
    return RequestBuilder(service.baseUrl, QStringLiteral("/telematics/v3/distance"))
        .raw(QStringLiteral("waypoints"), first + QLatin1Char(';') + second)
        .raw(QStringLiteral("output"), QStringLiteral("json"))
        .raw(QStringLiteral("ak"), key)
        .url(service.securityKey);
}

QString distanceOf(const QString& replyText)
{
    const auto reply = MapServiceClient::parse(replyText);
    if (!reply)
        return {};
    // "results" may be an array, whose first element is taken, or a single value. A missing member
    // leaves the text empty.
    const QJsonValue results = reply->value(QStringLiteral("results"));
    QString text;
    if (results.isArray()) {
        const QJsonArray list = results.toArray();
        if (list.isEmpty())
            return {};
        text = MapServiceClient::valueText(list.first());
    } else if (!results.isUndefined()) {
        text = MapServiceClient::valueText(results);
    }
    // Brackets are stripped wherever they occur, so a text "[1234.5]" becomes "1234.5".
    text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    return text;
}

QString failureOf(const QString& replyText)
{
    const auto reply = MapServiceClient::parse(replyText);
    if (!reply)
        return QStringLiteral("未测：地图服务的回复无法读取");
    // "message" is preferred, and "msg" is read only when "message" is absent.
    const QString message =
        MapServiceClient::memberText(reply, QStringLiteral("message"))
            .value_or(MapServiceClient::memberText(reply, QStringLiteral("msg")).value_or(QString()));
    // With neither member, or with an empty one, the text carries no reason.
    if (message.isEmpty())
        return QStringLiteral("未测：地图服务没有给出距离");
    return QStringLiteral("未测：地图服务没有给出距离（%1）").arg(message);
}

StoreRow of(const DistancePoint& first, const DistancePoint& second, const QString& distance)
{
    return {
        {Col::Address, first.address},
        {Col::Longitude, first.longitude},
        {Col::Latitude, first.latitude},
        {Col::LngLat, first.lnglat},
        {Col::Map, first.map},
        {Col::OtherInfo, first.otherInfo},
        {Col::Panorama, first.panorama},
        {Col::SecondAddress, second.address},
        {Col::SecondLongitude, second.longitude},
        {Col::SecondLatitude, second.latitude},
        {Col::SecondLngLat, second.lnglat},
        {Col::SecondMap, second.map},
        {Col::SecondOtherInfo, second.otherInfo},
        {Col::SecondPanorama, second.panorama},
        {Col::Metres, distance},
    };
}

} // namespace DistanceRows
