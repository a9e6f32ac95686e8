#include "DistanceRows.h"

#include "service/MapServiceClient.h"
#include "service/RequestBuilder.h"

#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

DistancePoint DistancePoint::centre(const QString& name, const QString& longitude, const QString& latitude)
{
    DistancePoint p;
    p.address = name;
    p.longitude = longitude;
    p.latitude = latitude;
    p.lnglat = longitude + QLatin1Char(',') + latitude;
    return p;
}

Result<DistancePoint> DistancePoint::fromRow(ResultStore* store, const QString& table, const QString& id,
                                             bool withOtherInfo)
{
    if (!store || !store->isOpen())
        return Failure{FailureKind::Connection, QStringLiteral("数据库未连接")};
    QSqlQuery q(store->database());
    q.setForwardOnly(true);
    // Ids are not unique: the first row with the id stands for the point.
    if (!q.prepare(QStringLiteral("select * from %1 where id=:id order by rowid limit 1").arg(table)))
        return Failure{FailureKind::Statement, table + QStringLiteral("：") + storeErrorReason(q.lastError())};
    q.bindValue(QStringLiteral(":id"), id.trimmed());
    if (!q.exec())
        return Failure{storeFailureKind(q.lastError()), table + QStringLiteral("：") + storeErrorReason(q.lastError())};
    DistancePoint p;
    if (!q.next())
        return p;
    const QSqlRecord r = q.record();
    const auto text = [&r](const char* column) { return r.value(QLatin1String(column)).toString(); };
    p.address = text("baiduaddress");
    p.longitude = text("baiduLongitude");
    p.latitude = text("baiduLatitude");
    p.lnglat = text("baidulnglat");
    p.map = text("baidumap");
    p.panorama = text("baidupanorama");
    if (withOtherInfo)
        p.otherInfo = text("baiduelseinfo");
    return p;
}

namespace DistanceRows {

QString sourceTable(const QString& sourceFlag)
{
    return sourceFlag == QLatin1String("0") ? QStringLiteral("t_geocoding") : QStringLiteral("t_ingeocoding");
}

QString requestUrl(const ServiceEndpoint& service, const QString& first, const QString& second, const QString& key)
{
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
    text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    return text;
}

StoreRow of(const DistancePoint& first, const DistancePoint& second, const QString& distance)
{
    return {
        {QStringLiteral("baiduaddress"), first.address},
        {QStringLiteral("baiduLongitude"), first.longitude},
        {QStringLiteral("baiduLatitude"), first.latitude},
        {QStringLiteral("baidulnglat"), first.lnglat},
        {QStringLiteral("baidumap"), first.map},
        {QStringLiteral("baiduelseinfo"), first.otherInfo},
        {QStringLiteral("baidupanorama"), first.panorama},
        {QStringLiteral("s_baiduaddress"), second.address},
        {QStringLiteral("s_baiduLongitude"), second.longitude},
        {QStringLiteral("s_baiduLatitude"), second.latitude},
        {QStringLiteral("s_baidulnglat"), second.lnglat},
        {QStringLiteral("s_baidumap"), second.map},
        {QStringLiteral("s_baiduelseinfo"), second.otherInfo},
        {QStringLiteral("s_baidupanorama"), second.panorama},
        {QStringLiteral("baidudistance"), distance},
    };
}

} // namespace DistanceRows
