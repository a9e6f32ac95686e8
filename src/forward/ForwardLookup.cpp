#include "ForwardLookup.h"

#include "service/MapServiceClient.h"
#include "service/ServiceSession.h"

namespace ForwardLookup {

using MapServiceClient::memberText;
using MapServiceClient::parse;

QString addressLookupUrl(const ServiceEndpoint& service, const QString& queryText, const QString& key)
{
    return service.addressLookupUrl(queryText, key);
}

QString pointLookupUrl(const ServiceEndpoint& service, const QString& lat, const QString& lng, const QString& key)
{
    return service.pointLookupUrl(lat, lng, key);
}

QString precisionLabel(const QString& confidence)
{
    bool ok = false;
    int value = confidence.trimmed().toInt(&ok);
    if (!ok)
        value = 0;
    if (value >= 80)
        return QStringLiteral("高");
    if (value >= 50)
        return QStringLiteral("中");
    return QStringLiteral("低");
}

ForwardAnswer readAddressReply(const QString& replyText)
{
    ForwardAnswer answer;
    answer.reply = LookupReply::fromText(replyText);
    const auto result = MapServiceClient::resultOf(replyText);
    if (!result)
        return answer;
    const auto precise = memberText(result, QStringLiteral("precise"));
    const auto confidence = memberText(result, QStringLiteral("confidence"));
    const auto level = memberText(result, QStringLiteral("level"));
    const auto locationText = memberText(result, QStringLiteral("location"));
    if (!precise || !confidence || !level || !locationText)
        return answer;
    const auto location = parse(*locationText);
    const auto lng = memberText(location, QStringLiteral("lng"));
    const auto lat = memberText(location, QStringLiteral("lat"));
    if (!lng || !lat)
        return answer;

    answer.found = true;
    answer.lng = *lng;
    answer.lat = *lat;
    answer.confidence = *confidence;
    answer.level = *level;
    return answer;
}

QString readPointReply(const QString& replyText)
{
    const auto result = MapServiceClient::resultOf(replyText);
    if (!result)
        return QStringLiteral("无");
    return memberText(result, QStringLiteral("formatted_address")).value_or(QString());
}

namespace {
// The point lookup of a found address. It follows the same rule as the address
// lookup: a refusal or no answer leaves the item unsettled (it is kept, and the
// pass stops or tries it again); "无" only when the service answered without an
// address. A rejected point lookup keeps the row, its formatted address empty.
void lookUpPoint(ServiceSession& session, const ServiceEndpoint& service, const QString& key, QObject* context,
                 ForwardAnswer found, std::function<void(const ForwardAnswer&)> done)
{
    const QString url = pointLookupUrl(service, found.lat, found.lng, key);
    LookupReply::sendKept(session, url, MapServiceClient::LookupTimeoutMs, context,
                          [service, answer = std::move(found), done = std::move(done)](LookupReply point) mutable {
                              // The address counts as answered without a request when both lookups were.
                              answer.reply.saved = answer.reply.saved && point.saved;
                              if (point.kind == LookupReply::Answer) {
                                  answer.formattedAddress = readPointReply(point.text);
                              } else if (!point.settlesItem()) {
                                  service.explainRefusal(point);
                                  answer.reply = point;
                              }
                              done(answer);
                          });
}
} // namespace

void resolve(ServiceSession& session, const QString& queryText, const QString& key, QObject* context,
             std::function<void(const ForwardAnswer&)> done)
{
    // Both lookups of one address go to the same service, however the settings change meanwhile.
    const ServiceEndpoint service = session.endpoint();
    const QString url = addressLookupUrl(service, queryText, key);
    LookupReply::sendKeptFor<ForwardAnswer>(
        session, url, MapServiceClient::LookupTimeoutMs, context, readAddressReply,
        [&session, service, key, context, done = std::move(done)](ForwardAnswer found) {
            if (found.found) {
                lookUpPoint(session, service, key, context, found, done);
                return;
            }
            service.explainRefusal(found.reply);
            done(found);
        });
}

} // namespace ForwardLookup
