/*
 * Turns a lookup reply into what the pass does next. after() decides, and stepAfter() maps that
 * decision to an optional PassStep and passes any notice to the engine. A quota refusal that names
 * a key marks the key spent in the session's KeyRing. The item is then sent again with the next
 * key, or, once every key is spent, ends with the shared step or a wait until the next day.
 */
#include "QuotaRule.h"

#include "LookupReply.h"
#include "ServiceSession.h"
#include "core/PassEngine.h"

namespace QuotaRule {

Verdict after(const LookupReply& reply, ServiceSession& session, const QString& selectorText)
{
    Verdict verdict;
    if (reply.settlesItem())
        return verdict;
    verdict.kind = Verdict::Step;
    // unansweredStep() is dereferenced without a check, so it must hold a step whenever
    // settlesItem() is false; the quota branches below only replace or keep it.
    verdict.step = *reply.unansweredStep();
    if (reply.kind != LookupReply::Refused || !reply.status.spendsQuota() || reply.key.isEmpty())
        return verdict;

    KeyRing& keys = session.keys();
    // A notice is set only when spend() returns true, so a key refused again adds no notice.
    const bool first = keys.spend(reply.key, reply.status.status, reply.status.message);
    const QString spent = QStringLiteral("密钥 %1 今日配额已用完").arg(KeyRing::shortName(reply.key));
    // While a key is left for this selector, the item goes again at once instead of ending.
    if (!keys.allSpent(selectorText)) {
        verdict.kind = Verdict::SendAgain;
        if (first)
            verdict.notice = spent + QStringLiteral("，已改用下一个密钥");
        return verdict;
    }
    if (first)
        verdict.notice = spent;
    // Every key is spent: without waitquota the shared step stands; with it, a wait until the next
    // day plus MarginMs replaces it.
    if (session.settings().waitForQuota) {
        verdict.step = PassStep::waitFor(
            QStringLiteral("所有密钥今日配额已用完（%1），北京时间次日 0 点").arg(reply.status.describe()),
            keys.msUntilNextDay() + MarginMs);
    }
    return verdict;
}

std::optional<PassStep> stepAfter(const LookupReply& reply, ServiceSession& session, const QString& selectorText,
                                  PassEngine* engine)
{
    const Verdict verdict = after(reply, session, selectorText);
    if (!verdict.notice.isEmpty() && engine)
        engine->notice(verdict.notice);
    switch (verdict.kind) {
    case Verdict::Settled:
        return std::nullopt;
    case Verdict::SendAgain:
        return PassStep::again();
    case Verdict::Step:
        break;
    }
    return verdict.step;
}

} // namespace QuotaRule
