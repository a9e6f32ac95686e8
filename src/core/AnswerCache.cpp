/*
 * Caches service answers under keyOf's request text. keep() holds new answers in memory, and
 * find() reads those first and then table t_cache. flush() writes the held answers in one batch
 * through the store and clears them only when that write succeeds. The table is created when first
 * needed and is marked ready once creation works. clear() and size() cover both the held answers
 * and the table.
 */
#include "AnswerCache.h"

#include "ResultStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

namespace {
constexpr qint64 DayMs = 24 * 3600 * 1000;

Failure statementFailure(const QSqlQuery& q)
{
    return {FailureKind::Statement, QStringLiteral("答案缓存（表 t_cache）：") + q.lastError().text()};
}
} // namespace

AnswerCache::AnswerCache(ResultStore* store)
    : m_store(store)
{
}

QString AnswerCache::keyOf(const QString& url)
{
    // The address as sent, parameters kept in their order and spelling; only
    // the ones that name or sign the key go.
    const qsizetype mark = url.indexOf(QLatin1Char('?'));
    if (mark < 0)
        return url;
    QStringList kept;
    const QStringList parts = url.mid(mark + 1).split(QLatin1Char('&'));
    for (const QString& part : parts) {
        const QString name = part.section(QLatin1Char('='), 0, 0);
        if (name == QLatin1String("ak") || name == QLatin1String("sn") || name == QLatin1String("timestamp"))
            continue;
        kept.append(part);
    }
    return url.left(mark + 1) + kept.join(QLatin1Char('&'));
}

Outcome AnswerCache::ensureTable()
{
    if (m_tableReady)
        return {};
    const Outcome made = m_store->writeAside([](QSqlDatabase& db) -> Outcome {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("create table if not exists t_cache "
                                   "(request text primary key, answer text, stored integer)")))
            return statementFailure(q);
        return {};
    });
    // Set only on success, so a failed creation is tried again at the next call.
    m_tableReady = made.ok();
    return made;
}

std::optional<QString> AnswerCache::find(const QString& request, qint64 nowEpochMs, int maxAgeDays)
{
    // Cut-off in epoch ms: with maxAgeDays 30, answers stored more than 30 × 86 400 000 = 2 592
    // 000 000 ms before now are misses.
    const qint64 oldest = nowEpochMs - qint64(maxAgeDays) * DayMs;
    // An answer held in memory decides alone: if it is too old, the table is not asked either.
    if (const auto kept = m_unwritten.constFind(request); kept != m_unwritten.cend())
        return kept->epochMs >= oldest ? std::optional<QString>(kept->answer) : std::nullopt;
    if (!m_store->isOpen() || !ensureTable())
        return std::nullopt;
    QSqlQuery q(m_store->database());
    q.prepare(QStringLiteral("select answer, stored from t_cache where request = ?"));
    q.addBindValue(request);
    // A failed query counts as a miss, just like an absent row.
    if (!q.exec() || !q.next())
        return std::nullopt;
    if (q.value(1).toLongLong() < oldest)
        return std::nullopt;
    return q.value(0).toString();
}

void AnswerCache::keep(const QString& request, const QString& answer, qint64 nowEpochMs)
{
    m_unwritten.insert(request, Kept{answer, nowEpochMs});
}

Outcome AnswerCache::flush()
{
    if (m_unwritten.isEmpty())
        return {};
    if (const Outcome ready = ensureTable(); !ready)
        return ready;
    // Copied into a vector so the row binder can reach each entry by index i.
    QVector<QPair<QString, Kept>> rows;
    rows.reserve(m_unwritten.size());
    for (auto it = m_unwritten.cbegin(); it != m_unwritten.cend(); ++it)
        rows.append({it.key(), *it});
    const Outcome written = m_store->writeAsideRows(
        QStringLiteral("insert or replace into t_cache (request, answer, stored) values (?, ?, ?)"), rows.size(),
        [&rows](QSqlQuery& q, qsizetype i) {
            q.bindValue(0, rows.at(i).first);
            q.bindValue(1, rows.at(i).second.answer);
            q.bindValue(2, rows.at(i).second.epochMs);
        },
        QStringLiteral("答案缓存（表 t_cache）"));
    // On failure the held answers stay for the next flush.
    if (written)
        m_unwritten.clear();
    return written;
}

Outcome AnswerCache::clear()
{
    m_unwritten.clear();
    // A closed store only loses the held answers, and that still counts as success.
    if (!m_store->isOpen())
        return {};
    if (const Outcome ready = ensureTable(); !ready)
        return ready;
    return m_store->writeAside([](QSqlDatabase& db) -> Outcome {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("delete from t_cache")))
            return statementFailure(q);
        return {};
    });
}

Result<qint64> AnswerCache::size()
{
    qint64 stored = 0;
    if (m_store->isOpen()) {
        if (const Outcome ready = ensureTable(); !ready)
            return ready.failure();
        QSqlQuery q(m_store->database());
        if (!q.exec(QStringLiteral("select count(*) from t_cache")) || !q.next())
            return statementFailure(q);
        stored = q.value(0).toLongLong();
    }
    // The sum of table rows and held answers; with the store closed, only the held answers.
    return stored + m_unwritten.size();
}
