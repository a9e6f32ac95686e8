#include "LookupReply.h"

#include "KeyRing.h"
#include "MapServiceClient.h"
#include "RequestPace.h"
#include "ServiceSession.h"
#include "core/AnswerCache.h"

#include <QPointer>
#include <QTimer>

#include <utility>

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
                reply.key = KeyRing::keyInUrl(url);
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
            LookupReply reply = fromText(sent.text);
            reply.key = KeyRing::keyInUrl(url);
            if (reply.kind == Answer || reply.kind == Busy)
                session.keys().prove(reply.key); // the key works: several items may go with it
            if (reply.kind == Busy)
                session.pace().slowDown(url); // the key's quota: the service's pace halves for a while
            done(reply);
        },
        contentType);
}

// One lookup on its way whose reply several items wait for: the first item
// that asked, and those that asked the same while it was out. The request
// belongs to it, not to an item, so an item dropped meanwhile (a stop) takes
// nothing from the others; when every item waiting has gone, it goes too, and
// its request is aborted.
class SharedAnswer : public QObject
{
public:
    SharedAnswer(ServiceSession& session, const QString& request)
        : QObject(session.requestsOwner())
        , m_session(session)
        , m_request(request)
    {
        m_session.setSharedAnswer(m_request, this);
    }
    ~SharedAnswer() override { m_session.dropSharedAnswer(m_request, this); }

    void wait(QObject* context, std::function<void(const LookupReply&)> done)
    {
        m_waiting.append(Waiting{context, std::move(done)});
        connect(context, &QObject::destroyed, this, [this] {
            // Called as the context goes: its QPointer is already empty.
            for (const Waiting& waiting : std::as_const(m_waiting))
                if (waiting.context)
                    return;
            m_session.dropSharedAnswer(m_request, this);
            deleteLater();
        });
    }

    void deliver(const LookupReply& reply)
    {
        m_session.dropSharedAnswer(m_request, this);
        const QList<Waiting> waiting = std::exchange(m_waiting, {});
        bool first = true;
        for (const Waiting& each : waiting) {
            if (!each.context)
                continue;
            LookupReply given = reply;
            given.saved = !first; // the first one's own request; the others saved theirs
            first = false;
            each.done(given);
        }
        deleteLater();
    }

private:
    struct Waiting
    {
        QPointer<QObject> context;
        std::function<void(const LookupReply&)> done;
    };
    ServiceSession& m_session;
    QString m_request;
    QList<Waiting> m_waiting;
};

ServiceRequest* LookupReply::sendKept(ServiceSession& session, const QString& url, int timeoutMs, QObject* context,
                                      std::function<void(const LookupReply&)> done)
{
    AnswerCache* cache = session.cache();
    if (!cache)
        return send(session, url, timeoutMs, context, std::move(done));
    const QString request = AnswerCache::keyOf(url);
    if (const auto kept = cache->find(request, session.clock().epochMs(), session.settings().cacheDays)) {
        LookupReply reply = fromText(*kept);
        reply.key = KeyRing::keyInUrl(url);
        reply.saved = true;
        // Like every outcome, from the event loop, after the call has returned.
        QTimer::singleShot(0, context, [reply, done = std::move(done)] { done(reply); });
        return nullptr;
    }
    SharedAnswer* shared = session.sharedAnswer(request);
    if (!shared) {
        shared = new SharedAnswer(session, request);
        send(session, url, timeoutMs, shared, [&session, request, shared](const LookupReply& reply) {
            if (reply.kind == Answer && reply.status.isDefinite()) {
                if (AnswerCache* keeping = session.cache())
                    keeping->keep(request, reply.text, session.clock().epochMs());
            }
            shared->deliver(reply);
        });
    }
    shared->wait(context, std::move(done));
    return nullptr;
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
