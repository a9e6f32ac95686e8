#pragma once

// One lookup request of a pass, sent and classified by the rule every pass
// shares: no answer at all (keep the item, try again), too many concurrent
// requests (keep it, try again), a refusal of the key, permission or quota (keep
// it, stop the pass and say why), or an answer about the item itself, with or
// without a result, which the pass stores.

#include "ReplyStatus.h"
#include "core/PassStep.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;
class ServiceRequest;

struct LookupReply
{
    enum Kind { Answer, TransportFailure, Busy, Refused };

    Kind kind = TransportFailure;
    QString text;        // the decoded reply (Answer only)
    QString errorString; // why no answer came (TransportFailure only)
    ReplyStatus status;

    // Classifies a decoded reply text that arrived.
    static LookupReply fromText(const QString& text);
    // Sends the request; `done` gets what came back, classified. The request
    // belongs to `context` (see ServiceRequest).
    static ServiceRequest* send(const QString& url, int timeoutMs, QObject* context,
                                std::function<void(const LookupReply&)> done);

    // Sends the request; `done` gets the lookup's answer: read from the reply
    // text by `read` when the reply answers about the item, else empty with
    // only its `reply` set. `Answer` has a member `LookupReply reply`.
    template <typename Answer>
    static ServiceRequest* sendFor(const QString& url, int timeoutMs, QObject* context,
                                   std::function<Answer(const QString& text)> read,
                                   std::function<void(const Answer&)> done)
    {
        return send(url, timeoutMs, context, [read = std::move(read), done = std::move(done)](const LookupReply& r) {
            if (r.kind == LookupReply::Answer) {
                done(read(r.text));
                return;
            }
            Answer unanswered;
            unanswered.reply = r;
            done(unanswered);
        });
    }

    // What a pass step does when the lookup got no answer about the item: try
    // the item again at the next tick (no answer, or too many concurrent
    // requests), or stop with the service's refusal. Nothing when the reply
    // answers the item.
    std::optional<PassStep> unansweredStep() const;
};
