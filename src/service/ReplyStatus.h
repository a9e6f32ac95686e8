#pragma once

// What a lookup reply's "status" says about the request, shared by every pass:
// an answer about the item itself (stored, with or without a result), a refusal
// of the key, permission or quota (the pass stops and tells the user, the item
// stays), or a concurrency refusal (the item stays and is tried again).

#include <QJsonObject>
#include <QString>

#include <optional>

struct ReplyStatus
{
    enum class Verdict { Answer, Refused, Busy };

    Verdict verdict = Verdict::Answer;
    QString status;  // the status as the service sent it, empty when absent
    QString message; // the service's "msg" or "message"

    // "地图服务拒绝了请求（状态 5）：APP 不存在..." for the user.
    QString describe() const;
    // A refusal because the key's quota is spent (today's, or for good): another
    // key may still be served, and the day's quota returns at midnight.
    bool spendsQuota() const;
    // An answer that stays the same when asked again: a result, or the
    // service's "no such place"; never a failure or a refusal.
    bool isDefinite() const;

    static ReplyStatus of(const std::optional<QJsonObject>& reply);
};
