#include "ReverseLookup.h"

#include "service/MapServiceClient.h"

namespace ReverseLookup {

using MapServiceClient::memberText;
using MapServiceClient::parse;

std::optional<CoordinateParts> parseLine(const QString& line, bool latFirst)
{
    QString text = line.trimmed();
    text.replace(QStringLiteral("，"), QStringLiteral(","));
    if (!text.contains(QLatin1Char(',')))
        return std::nullopt;
    const QStringList parts = text.split(QLatin1Char(','));
    const QString first = parts.at(0);
    const QString second = parts.value(1);
    return latFirst ? CoordinateParts{first, second} : CoordinateParts{second, first};
}

QString requestUrl(const QString& baseUrl, const CoordinateParts& point, const QString& key)
{
    return baseUrl + QStringLiteral("/geocoder/v2/?location=") + point.lat + QLatin1Char(',') + point.lng
           + QStringLiteral("&output=json&ak=") + key;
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
