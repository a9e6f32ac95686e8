#include "ReplyStatus.h"

#include "MapServiceClient.h"

ReplyStatus ReplyStatus::of(const std::optional<QJsonObject>& reply)
{
    ReplyStatus s;
    s.status = MapServiceClient::memberText(reply, QStringLiteral("status")).value_or(QString());
    s.message = MapServiceClient::memberText(reply, QStringLiteral("msg"))
                    .value_or(MapServiceClient::memberText(reply, QStringLiteral("message")).value_or(QString()));
    bool isNumber = false;
    const int code = s.status.trimmed().toInt(&isNumber);
    if (!isNumber)
        return s;
    // 3-5: permission / quota / key checks; 101-302: key, service, whitelist,
    // permission and quota refusals; 1001: no permission. 401/402: too many
    // concurrent requests, which passes after a moment.
    if (code == 401 || code == 402)
        s.verdict = Verdict::Busy;
    else if ((code >= 3 && code <= 5) || (code >= 101 && code <= 302) || code == 1001)
        s.verdict = Verdict::Refused;
    return s;
}

QString ReplyStatus::describe() const
{
    QString text = QStringLiteral("地图服务拒绝了请求（状态 %1）").arg(status);
    if (!message.isEmpty())
        text += QStringLiteral("：") + message;
    return text;
}

bool ReplyStatus::spendsQuota() const
{
    // 4: the quota check failed; 301: quota spent for good; 302: today's quota spent.
    const QString code = status.trimmed();
    return verdict == Verdict::Refused
           && (code == QLatin1String("4") || code == QLatin1String("301") || code == QLatin1String("302"));
}

bool ReplyStatus::isDefinite() const
{
    if (verdict != Verdict::Answer)
        return false;
    const QString code = status.trimmed();
    if (code.isEmpty() || code == QLatin1String("0"))
        return true;
    // The address lookup's "nothing found" comes as status 1 with this message.
    return code == QLatin1String("1") && message.contains(QStringLiteral("无相关结果"));
}
