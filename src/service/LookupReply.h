#pragma once

// One lookup request of a pass, sent and classified by the rule every pass
// shares: no readable answer at all (keep the item, try again after a pause),
// too many concurrent requests (keep it, try again), a refusal of the key,
// permission or quota (keep it, stop the pass and say why), a request the
// service rejects as malformed, which no retry can mend (HTTP 400, 404, 413,
// 414: the item is stored as a failure row), or an answer about the item
// itself, with or without a result, which the pass stores.

#include "ReplyStatus.h"
#include "core/PassStep.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;
class ServiceRequest;
class ServiceSession;

struct LookupReply
{
    enum Kind { Answer, TransportFailure, Busy, Refused, Rejected };

    Kind kind = TransportFailure;
    QString text;        // the decoded reply (Answer only)
    QString errorString; // why no answer came, for the user (TransportFailure, Rejected)
    ReplyStatus status;
    QString hint;       // a line added to a refusal: what the user can do about it
    QString key;        // the access key the request went out with
    bool saved = false; // answered without a request of its own: from the kept answers, or shared

    // Classifies a decoded reply text that arrived: a text that is not a JSON
    // object (cut off, say) is no answer.
    static LookupReply fromText(const QString& text);
    // HTTP statuses that say the request itself is wrong (bad, unknown path,
    // too large, address too long): sending it again gives the same.
    static bool isRejection(int httpStatus);
    // Sends the request in `session`; `done` gets what came back, classified.
    // A reply that says the key is too busy slows the session's pace of that
    // service. The request belongs to `context` (see ServiceRequest).
    // `contentType`, when not empty, is sent as the Content-Type header.
    static ServiceRequest* send(ServiceSession& session, const QString& url, int timeoutMs, QObject* context,
                                std::function<void(const LookupReply&)> done, const QString& contentType = QString());
    // The same for a lookup whose answer may be kept (the forward and reverse
    // lookups): when the session keeps answers, one given before is handed over
    // without a request (from the event loop), and items that ask for the same
    // while the first is still out share its reply. Returns no request then.
    static ServiceRequest* sendKept(ServiceSession& session, const QString& url, int timeoutMs, QObject* context,
                                    std::function<void(const LookupReply&)> done);

    // Sends the request; `done` gets the lookup's answer: read from the reply
    // text by `read` when the reply answers about the item, else empty with
    // only its `reply` set. `Answer` has a member `LookupReply reply`.
    template <typename Answer>
    static ServiceRequest* sendFor(ServiceSession& session, const QString& url, int timeoutMs, QObject* context,
                                   std::function<Answer(const QString& text)> read,
                                   std::function<void(const Answer&)> done, const QString& contentType = QString())
    {
        return send(session, url, timeoutMs, context, answerHandler(std::move(read), std::move(done)), contentType);
    }
    template <typename Answer>
    static ServiceRequest* sendKeptFor(ServiceSession& session, const QString& url, int timeoutMs, QObject* context,
                                       std::function<Answer(const QString& text)> read,
                                       std::function<void(const Answer&)> done)
    {
        return sendKept(session, url, timeoutMs, context, answerHandler(std::move(read), std::move(done)));
    }
    // The reply read into an Answer, which keeps the reply (with its key and
    // whether it was saved) whatever it says.
    template <typename Answer>
    static std::function<void(const LookupReply&)> answerHandler(std::function<Answer(const QString& text)> read,
                                                                 std::function<void(const Answer&)> done)
    {
        return [read = std::move(read), done = std::move(done)](const LookupReply& r) {
            Answer answer;
            if (r.kind == LookupReply::Answer) {
                answer = read(r.text);
                answer.reply.key = r.key;
                answer.reply.saved = r.saved;
            } else {
                answer.reply = r;
            }
            done(answer);
        };
    }

    // The item is settled by this reply: an answer about it, or a rejection
    // that no retry can mend. Either way the pass stores its row.
    bool settlesItem() const { return kind == Answer || kind == Rejected; }

    // What a pass step does when the reply does not settle the item: try the
    // item again after a pause (no answer, or too many concurrent requests),
    // or stop with the service's refusal. Nothing when it settles the item.
    std::optional<PassStep> unansweredStep() const;
};
