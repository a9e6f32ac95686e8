#include "RetryPause.h"

#include <algorithm>

namespace RetryPause {

int after(int attempts, int baseMs)
{
    qint64 pause = std::max(baseMs, 0);
    // Doubling stops at the cap, so no number of attempts can overflow.
    for (int i = 1; i < attempts && pause < MaxMs; ++i)
        pause *= 2;
    return int(std::min<qint64>(pause, MaxMs));
}

QString describe(const QString& reason, int attempts, int pauseMs)
{
    const int seconds = (pauseMs + 999) / 1000;
    return QStringLiteral("正在查询中....第 %1 次未成功：%2，%3 秒后重试").arg(attempts).arg(reason).arg(seconds);
}

} // namespace RetryPause
