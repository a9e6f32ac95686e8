#pragma once

// One lookup request of a pass, sent and classified by the rule every pass
// shares: no answer at all (keep the item, try again), too many concurrent
// requests (keep it, try again), a refusal of the key, permission or quota (keep
// it, stop the pass and say why), or an answer about the item itself, with or
// without a result, which the pass stores.

#include "ReplyStatus.h"

#include <QString>

struct LookupReply
{
    enum Kind { Answer, TransportFailure, Busy, Refused };

    Kind kind = TransportFailure;
    QString text;          // the decoded reply (Answer only)
    QString errorString;   // why no answer came (TransportFailure only)
    ReplyStatus status;

    // Classifies a decoded reply text that arrived.
    static LookupReply fromText(const QString& text);
    // Sends the request and classifies what came back.
    static LookupReply fetch(const QString& url, int timeoutMs);
};
