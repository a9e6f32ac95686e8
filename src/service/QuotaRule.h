#pragma once

// What a lookup pass does with a reply, the daily quota of its keys in mind.
// A key whose quota the service calls spent is set aside for the rest of the
// service's day and the item goes again at once with the next key (the user
// is told once which key is spent); with every key spent the pass stops with
// the service's message, or, when the settings say so, waits for the next day
// (midnight, Beijing time) and goes on by itself. Other replies that do not
// settle the item follow the shared rule (LookupReply::unansweredStep).

#include "core/PassStep.h"

#include <QString>

#include <optional>

class PassEngine;
class ServiceSession;
struct LookupReply;

namespace QuotaRule {

struct Verdict
{
    enum Kind {
        Settled,   // the reply settles the item: store its row
        SendAgain, // send the item again now: the next key takes it
        Step,      // end the item with `step`
    };
    Kind kind = Settled;
    PassStep step;
    QString notice; // a key set aside, said once to the user; empty otherwise
};

// `selectorText`: the key selector's text (one key, or several separated by commas).
Verdict after(const LookupReply& reply, ServiceSession& session, const QString& selectorText);

// For a pass that sends one request per step (distances, place pages): the
// step to end with when the reply does not settle it, nothing when it does.
// A key set aside gives way to the next at once (the step runs again); its
// notice goes to `engine`.
std::optional<PassStep> stepAfter(const LookupReply& reply, ServiceSession& session, const QString& selectorText,
                                  PassEngine* engine);

// The wait after every key is spent goes a little past midnight, for the
// service's own clock.
constexpr qint64 MarginMs = 60 * 1000;

} // namespace QuotaRule
