/*
 * Reads and writes one day's per-key request counts through the store's writeAside calls. Each
 * call first creates t_keyuse if it is missing, so a fresh database works.
 */
#include "KeyUseTable.h"

#include "ResultStore.h"

#include <QSqlError>
#include <QSqlQuery>

namespace KeyUseTable {

namespace {

Failure statementFailure(const QSqlQuery& q)
{
    return {FailureKind::Statement, QStringLiteral("密钥用量（表 t_keyuse）：") + q.lastError().text()};
}

Outcome ensureTable(QSqlDatabase& db)
{
    QSqlQuery q(db);
    // The (key, day) primary key gives one row per key and day, which lets save's "insert or
    // replace" overwrite a count instead of adding a second row.
    if (!q.exec(QStringLiteral("create table if not exists t_keyuse "
                               "(key text, day integer, used integer, primary key (key, day))")))
        return statementFailure(q);
    return {};
}

} // namespace

Result<QHash<QString, qint64>> load(ResultStore* store, qint64 day)
{
    QHash<QString, qint64> counts;
    const Outcome read = store->writeAside([&counts, day](QSqlDatabase& db) -> Outcome {
        if (const Outcome ready = ensureTable(db); !ready)
            return ready;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select key, used from t_keyuse where day = ?"));
        q.addBindValue(day);
        if (!q.exec())
            return statementFailure(q);
        while (q.next())
            counts.insert(q.value(0).toString(), q.value(1).toLongLong());
        return {};
    });
    if (!read)
        return read.failure();
    return counts;
}

Outcome save(ResultStore* store, qint64 day, const QHash<QString, qint64>& counts)
{
    // An empty hash writes nothing, not even the table.
    if (counts.isEmpty())
        return {};
    if (const Outcome ready = store->writeAside([](QSqlDatabase& db) { return ensureTable(db); }); !ready)
        return ready;
    // The key list is taken once, so index i names the same key for every bound value of row i.
    const QStringList keys = counts.keys();
    return store->writeAsideRows(
        QStringLiteral("insert or replace into t_keyuse (key, day, used) values (?, ?, ?)"), keys.size(),
        [&](QSqlQuery& q, qsizetype i) {
            q.bindValue(0, keys.at(i));
            q.bindValue(1, day);
            q.bindValue(2, counts.value(keys.at(i)));
        },
        QStringLiteral("密钥用量（表 t_keyuse）"));
}

} // namespace KeyUseTable
