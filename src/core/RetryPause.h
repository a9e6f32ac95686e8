#pragma once

// How long a pass waits before it tries an item again that got no answer: the
// pause doubles with every failed try in a row (1 s, 2 s, 4 s, ...) up to 30 s,
// so a service that is down or refuses for a while is not hammered, and a
// short hiccup costs only a second. An answered item starts the count afresh.

#include <QString>

namespace RetryPause {

constexpr int DefaultBaseMs = 1000;
constexpr int MaxMs = 30000;

// The pause after `attempts` (1 or more) failed tries in a row.
int after(int attempts, int baseMs = DefaultBaseMs);

// What the busy label says while the pass waits to try again:
// "正在查询中....第 3 次未成功：地图服务没有回答（HTTP 500），4 秒后重试".
QString describe(const QString& reason, int attempts, int pauseMs);

} // namespace RetryPause
