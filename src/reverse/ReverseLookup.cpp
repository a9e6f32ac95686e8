#include "ReverseLookup.h"

#include "service/MapServiceClient.h"

#include <QtNumeric>

namespace ReverseLookup {

using MapServiceClient::memberText;
using MapServiceClient::parse;

namespace {
bool isNumber(const QString& part)
{
    bool ok = false;
    const double value = part.trimmed().toDouble(&ok);
    return ok && qIsFinite(value);
}
} // namespace

std::optional<CoordinateParts> parseLine(const QString& line, bool latFirst)
{
    QString text = line.trimmed();
    text.replace(QStringLiteral("，"), QStringLiteral(","));
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 2 || !isNumber(parts.at(0)) || !isNumber(parts.at(1)))
        return std::nullopt;
    const QString first = parts.at(0);
    const QString second = parts.at(1);
    return latFirst ? CoordinateParts{first, second} : CoordinateParts{second, first};
}

QString entryHint(bool latFirst)
{
    return latFirst ? QStringLiteral("格式：纬度值,经度值") : QStringLiteral("格式：经度值,纬度值");
}

QString requestUrl(const QString& baseUrl, const CoordinateParts& point, const QString& key)
{
    // Encoded, so that no character of a part ("#", "&") can cut the query short.
    return baseUrl + QStringLiteral("/geocoder/v2/?location=") + MapServiceClient::encodeValue(point.lat)
           + QLatin1Char(',') + MapServiceClient::encodeValue(point.lng) + QStringLiteral("&output=json&ak=") + key;
}

ReverseAnswer readReply(const QString& replyText)
{
    ReverseAnswer answer;
    answer.reply = LookupReply::fromText(replyText);
    const auto result = MapServiceClient::resultOf(replyText);
    if (!result)
        return answer;
    const auto formatted = memberText(result, QStringLiteral("formatted_address"));
    const auto business = memberText(result, QStringLiteral("business"));
    const auto cityCode = memberText(result, QStringLiteral("cityCode"));
    const auto componentsText = memberText(result, QStringLiteral("addressComponent"));
    if (!formatted || !business || !cityCode || !componentsText)
        return answer;
    const auto components = parse(*componentsText);
    const auto province = memberText(components, QStringLiteral("province"));
    const auto city = memberText(components, QStringLiteral("city"));
    const auto district = memberText(components, QStringLiteral("district"));
    const auto street = memberText(components, QStringLiteral("street"));
    const auto streetNumber = memberText(components, QStringLiteral("street_number"));
    if (!province || !city || !district || !street || !streetNumber)
        return answer;

    answer.found = true;
    answer.formattedAddress = *formatted;
    answer.business = *business;
    answer.cityCode = *cityCode;
    answer.province = *province;
    answer.city = *city;
    answer.district = *district;
    answer.street = *street;
    answer.streetNumber = *streetNumber;
    return answer;
}

void resolve(const QString& baseUrl, const CoordinateParts& point, const QString& key, QObject* context,
             std::function<void(const ReverseAnswer&)> done)
{
    LookupReply::sendFor<ReverseAnswer>(requestUrl(baseUrl, point, key), MapServiceClient::LookupTimeoutMs, context,
                                        readReply, std::move(done));
}

} // namespace ReverseLookup
