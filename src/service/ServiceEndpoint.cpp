#include "ServiceEndpoint.h"

#include "LookupReply.h"
#include "RequestBuilder.h"

QString ServiceEndpoint::addressLookupPath() const
{
    return api == ApiGeneration::V3 ? QStringLiteral("/geocoding/v3/") : QStringLiteral("/geocoder/v2/");
}

QString ServiceEndpoint::pointLookupPath() const
{
    return api == ApiGeneration::V3 ? QStringLiteral("/reverse_geocoding/v3/") : QStringLiteral("/geocoder/v2/");
}

QString ServiceEndpoint::addressLookupUrl(const QString& address, const QString& key) const
{
    return RequestBuilder(baseUrl, addressLookupPath())
        .encoded(QStringLiteral("address"), address)
        .raw(QStringLiteral("output"), QStringLiteral("json"))
        .raw(QStringLiteral("ak"), key)
        .url(securityKey);
}

QString ServiceEndpoint::pointLookupUrl(const QString& lat, const QString& lng, const QString& key) const
{
    RequestBuilder request(baseUrl, pointLookupPath());
    request.encodedList(QStringLiteral("location"), {lat, lng}, QStringLiteral(","))
        .raw(QStringLiteral("output"), QStringLiteral("json"));
    // The current generation is told not to add nearby places: no pass reads them.
    if (api == ApiGeneration::V3)
        request.raw(QStringLiteral("pois"), QStringLiteral("0"));
    return request.raw(QStringLiteral("ak"), key).url(securityKey);
}

void ServiceEndpoint::explainRefusal(LookupReply& reply) const
{
    if (api != ApiGeneration::V2 || reply.kind != LookupReply::Refused)
        return;
    bool ok = false;
    const int status = reply.status.status.trimmed().toInt(&ok);
    // 200-261: the key may not use this service (disabled, not enabled, no
    // permission), except the checks of where a request comes from and of its
    // signature (IP, SN, Referer, Mcode), which a newer service would make too.
    const bool originCheck = status == 210 || status == 211 || status == 220 || status == 230;
    if (ok && status >= 200 && status <= 261 && !originCheck)
        reply.hint =
            QStringLiteral("2019年6月以后创建的密钥只能使用 v3 接口：请在“查询说明”页的“接口版本”中选择“v3”。");
}

ApiGeneration ServiceEndpoint::parse(const QString& text)
{
    return text.trimmed().compare(QLatin1String("v3"), Qt::CaseInsensitive) == 0 ? ApiGeneration::V3
                                                                                 : ApiGeneration::V2;
}

QString ServiceEndpoint::name(ApiGeneration api)
{
    return api == ApiGeneration::V3 ? QStringLiteral("v3") : QStringLiteral("v2");
}
