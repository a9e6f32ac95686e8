#include "LookupReply.h"

#include "MapServiceClient.h"
#include "RequestPace.h"
#include "ServiceSession.h"

LookupReply LookupReply::fromText(const QString& text)
{
    LookupReply reply;
    const auto document = MapServiceClient::parse(text);
    if (!document) {
        reply.kind = TransportFailure;
        reply.errorString = QStringLiteral("地图服务的回复无法读取（不是完整的 JSON）");
        return reply;
    }
    reply.text = text;
    reply.status = ReplyStatus::of(document);
    switch (reply.status.verdict) {
    case ReplyStatus::Verdict::Refused:
        reply.kind = Refused;
        break;
    case ReplyStatus::Verdict::Busy:
        reply.kind = Busy;
        break;
    case ReplyStatus::Verdict::Answer:
        reply.kind = Answer;
        break;
    }
    return reply;
}

bool LookupReply::isRejection(int httpStatus)
{
    return httpStatus == 400 || httpStatus == 404 || httpStatus == 413 || httpStatus == 414;
}

ServiceRequest* LookupReply::send(ServiceSession& session, const QString& url, int timeoutMs, QObject* context,
                                  std::function<void(const LookupReply&)> done, const QString& contentType)
{
    return MapServiceClient::getText(
        session, url, timeoutMs, context,
        [&session, url, done = std::move(done)](const ServiceReply& sent) {
            if (!sent.ok) {
                LookupReply reply;
                if (isRejection(sent.httpStatus)) {
                    reply.kind = Rejected;
                    reply.errorString = QStringLiteral("地图服务不接受这一请求（%1）").arg(sent.errorString);
                } else {
                    reply.kind = TransportFailure;
                    reply.errorString = QStringLiteral("地图服务没有回答（%1）").arg(sent.errorString);
                }
                done(reply);
                return;
            }
            const LookupReply reply = fromText(sent.text);
            if (reply.kind == Busy)
                session.pace().slowDown(url); // the key's quota: the service's pace halves for a while
            done(reply);
        },
        contentType);
}

std::optional<PassStep> LookupReply::unansweredStep() const
{
    switch (kind) {
    case TransportFailure:
        return PassStep::retry(errorString);
    case Busy:
        return PassStep::retry(status.describe());
    case Refused:
        return PassStep::stopped(hint.isEmpty() ? status.describe() : status.describe() + QLatin1Char('\n') + hint);
    case Answer:
    case Rejected:
        break;
    }
    return std::nullopt;
}
