/*
 * Handles one coordinate line of the reverse lookup. parseLine splits the line into two numeric
 * parts; requestUrl builds the point query; readReply turns the reply text into a ReverseAnswer.
 * resolve ties them together: it sends the request through LookupReply::sendKeptFor with readReply
 * as the reader, has the endpoint explain any refusal, then hands the answer to `done`. Only a
 * line that parseLine accepts can be resolved.
 */
#include "ReverseLookup.h"

#include "service/MapServiceClient.h"
#include "service/ServiceSession.h"

#include <QtNumeric>

#include <charconv>

namespace ReverseLookup {

using MapServiceClient::memberText;
using MapServiceClient::parse;

namespace {
std::optional<double> numberOf(QStringView part)
{
    part = part.trimmed();
    // Plain decimal text, by far the most common, is read without Qt's locale
    // machinery; anything else ("+1.5", words) by Qt's reader, which decides.
    char plain[64];
    if (part.size() < qsizetype(sizeof plain)) {
        qsizetype n = 0;
        while (n < part.size() && part.at(n).unicode() < 0x80) {
            plain[n] = char(part.at(n).unicode());
            ++n;
        }
        double value = 0;
        const auto [end, error] = std::from_chars(plain, plain + n, value);
        // Accepted only if every character was ASCII and from_chars consumed all of them. A value
        // from_chars reads as infinite returns empty here without asking Qt.
        if (n == part.size() && error == std::errc() && end == plain + n)
            return qIsFinite(value) ? std::optional<double>(value) : std::nullopt;
    }
    bool ok = false;
    const double value = part.toDouble(&ok);
    return ok && qIsFinite(value) ? std::optional<double>(value) : std::nullopt;
}

bool isComma(QChar c)
{
    // The full-width comma U+FF0C splits a line just like ",".
    return c == QLatin1Char(',') || c == QChar(0xFF0C); // "，" reads as ","
}
} // namespace

std::optional<CoordinateParts> parseLine(const QString& line, bool latFirst)
{
    // Views into the line, no copies: a list of a million lines is read at once.
    const QStringView text = QStringView(line).trimmed();
    qsizetype firstEnd = 0;
    while (firstEnd < text.size() && !isComma(text.at(firstEnd)))
        ++firstEnd;
    // A line with no comma cannot hold two parts.
    if (firstEnd == text.size())
        return std::nullopt;
    // The second part ends at the next comma or the line's end. In "39.9,116.4,x" the parts are
    // "39.9" and "116.4" and "x" is ignored.
    qsizetype secondEnd = firstEnd + 1;
    while (secondEnd < text.size() && !isComma(text.at(secondEnd)))
        ++secondEnd;
    // The parts keep their blanks; numberOf trims only to read the value. " 116.4" is stored with
    // its space.
    const QStringView first = text.first(firstEnd);
    const QStringView second = text.sliced(firstEnd + 1, secondEnd - firstEnd - 1);
    const std::optional<double> firstValue = numberOf(first);
    const std::optional<double> secondValue = numberOf(second);
    if (!firstValue || !secondValue)
        return std::nullopt;
    // With latFirst false, "116.4,39.9" gives lat "39.9" and lng "116.4".
    return latFirst ? CoordinateParts{first.toString(), second.toString(), *firstValue, *secondValue}
                    : CoordinateParts{second.toString(), first.toString(), *secondValue, *firstValue};
}

QString entryHint(bool latFirst)
{
    return latFirst ? QStringLiteral("格式：纬度值,经度值") : QStringLiteral("格式：经度值,纬度值");
}

QString requestUrl(const ServiceEndpoint& service, const CoordinateParts& point, const QString& key)
{
    // The text parts are sent, not the parsed numbers, so the request carries the line's digits as
    // written.
    return service.pointLookupUrl(point.lat, point.lng, key);
}

ReverseAnswer readReply(const QString& replyText)
{
    ReverseAnswer answer;
    // The reply is kept even when nothing is found, so the caller can still report a refusal.
    answer.reply = LookupReply::fromText(replyText);
    const auto result = MapServiceClient::resultOf(replyText);
    if (!result)
        return answer;
    const auto formatted = memberText(result, QStringLiteral("formatted_address"));
    const auto business = memberText(result, QStringLiteral("business"));
    const auto cityCode = memberText(result, QStringLiteral("cityCode"));
    const auto componentsText = memberText(result, QStringLiteral("addressComponent"));
    // All-or-nothing: one missing member leaves found false. addressComponent arrives as text and
    // is parsed again for its parts.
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

void resolve(ServiceSession& session, const CoordinateParts& point, const QString& key, QObject* context,
             std::function<void(const ReverseAnswer&)> done)
{
    // The endpoint is copied once, so explainRefusal runs on the same endpoint the request went
    // to.
    const ServiceEndpoint service = session.endpoint();
    LookupReply::sendKeptFor<ReverseAnswer>(session, requestUrl(service, point, key), MapServiceClient::LookupTimeoutMs,
                                            context, readReply,
                                            [service, done = std::move(done)](ReverseAnswer answer) {
                                                // The refusal is explained before `done` runs.
                                                service.explainRefusal(answer.reply);
                                                done(answer);
                                            });
}

} // namespace ReverseLookup
