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

LookupReply LookupReply::fetch(const QString& url, int timeoutMs)
{
    const ServiceReply sent = MapServiceClient::fetchReply(url, timeoutMs);
    if (!sent.ok) {
        LookupReply reply;
        reply.kind = TransportFailure;
        reply.errorString = sent.errorString;
        return reply;
    }
    return fromText(sent.text);
}
