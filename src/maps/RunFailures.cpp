/*
 * Counts the per-row failures of a map run and keeps only the first of each kind, for one combined
 * report at the end.
 */
#include "RunFailures.h"

#include "MapImages.h"

#include <QStringList>

void RunFailures::missing(const QString& url, const QString& reason)
{
    // The post-increment means only the first call stores its text; later calls only count.
    if (m_missing++ == 0)
        m_firstMissing = MapImages::withoutQuery(url) + QStringLiteral("：") + reason;
}

void RunFailures::unwritten(const Failure& failure)
{
    if (m_unwritten++ == 0)
        m_firstUnwritten = failure.message;
}

Outcome RunFailures::outcome() const
{
    if (isEmpty())
        return {};
    QStringList lines;
    if (m_unwritten > 0)
        lines << QStringLiteral("%1 个文件未能写入，第一个：%2").arg(m_unwritten).arg(m_firstUnwritten);
    if (m_missing > 0)
        lines << QStringLiteral("%1 张图片未能获取，第一张：%2").arg(m_missing).arg(m_firstMissing);
    // Unwritten files decide the kind whenever there are any, and their line comes first.
    return Outcome(m_unwritten > 0 ? FailureKind::FileCreate : FailureKind::Network, lines.join(QLatin1Char('\n')));
}
