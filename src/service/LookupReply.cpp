#include "LookupReply.h"

#include "MapServiceClient.h"

LookupReply LookupReply::fromText(const QString& text)
{
    LookupReply reply;
    reply.text = text;
    reply.status = ReplyStatus::of(MapServiceClient::parse(text));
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

ServiceRequest* LookupReply::send(const QString& url, int timeoutMs, QObject* context,
                                  std::function<void(const LookupReply&)> done)
{
    return MapServiceClient::getText(url, timeoutMs, context, [done = std::move(done)](const ServiceReply& sent) {
        if (!sent.ok) {
            LookupReply reply;
            reply.kind = TransportFailure;
            reply.errorString = sent.errorString;
            done(reply);
            return;
        }
        done(fromText(sent.text));
    });
}

std::optional<PassStep> LookupReply::unansweredStep() const
{
    switch (kind) {
    case TransportFailure:
    case Busy:
        return PassStep::next();
    case Refused:
        return PassStep::stopped(status.describe());
    case Answer:
        break;
    }
    return std::nullopt;
}
