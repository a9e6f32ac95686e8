#pragma once

// Answers the service gave before, kept in the store (table t_cache of
// db.dat, which no grid shows, so deleting grid rows leaves it), keyed by the
// request as sent less its key and signature: the same query text, service
// address, generation and options. A lookup answered before is answered from
// here without a request, and gives the row a fresh answer would give, since
// the same reply text is read the same way. Answers are written in batches
// (flush()): the requests of a pass do not each wait for the disk; one lost in
// a crash is asked again, nothing more.

#include "Failure.h"

#include <QHash>
#include <QString>

#include <optional>

class ResultStore;

class AnswerCache
{
public:
    explicit AnswerCache(ResultStore* store);

    // The answer kept for `request`, unless it is older than `maxAgeDays`.
    std::optional<QString> find(const QString& request, qint64 nowEpochMs, int maxAgeDays);
    // Keeps `answer` for `request` (written at the next flush).
    void keep(const QString& request, const QString& answer, qint64 nowEpochMs);
    bool hasUnwritten() const { return !m_unwritten.isEmpty(); }
    // Writes the answers kept since the last flush, in one transaction.
    Outcome flush();
    // Forgets every answer.
    Outcome clear();
    Result<qint64> size();

    // The request's cache key: the address without the parameters that do not
    // change the answer (the key, its signature and time stamp).
    static QString keyOf(const QString& url);
    static QString table() { return QStringLiteral("t_cache"); }

private:
    Outcome ensureTable();

    struct Kept
    {
        QString answer;
        qint64 epochMs = 0;
    };
    ResultStore* m_store;
    QHash<QString, Kept> m_unwritten;
    bool m_tableReady = false;
};
