#pragma once

// The access keys of a session and what each has spent today. The key
// selector may hold several keys separated by commas; a request goes out with
// the first key whose daily quota the service has not yet called spent. A
// key's quota returns at midnight, Beijing time (the service's day), when
// every key counts as fresh again. Requests are counted per key and day, for
// the user to see what is left.

#include <QHash>
#include <QString>
#include <QStringList>

class PassClock;

class KeyRing
{
public:
    explicit KeyRing(PassClock& clock);

    // The keys of a selector text: split at commas (also "，", ";"), blanks
    // trimmed, empty and repeated ones left out.
    static QStringList keysOf(const QString& selectorText);
    // The key the next request of `selectorText` goes out with: the first one
    // not spent today; the first one when all are spent; empty without keys.
    QString pick(const QString& selectorText) const;
    // The service said `key`'s quota is spent (its status and message): true
    // the first time today.
    bool spend(const QString& key, const QString& status = QStringLiteral("302"), const QString& message = QString());
    // The service's refusal of a key spent today (a JSON reply body), empty
    // when the key is not spent.
    QByteArray refusalOf(const QString& key) const;
    bool isSpent(const QString& key) const;
    // Every key counts as not spent again (a pass the user starts tries them anew).
    void forgetSpent() { m_spent.clear(); }
    // The service answered a request with `key` today: it is known to work, so
    // a pass may keep several items in flight with it. Until then one request
    // finds out, so that a spent key costs one refused request, not one per
    // item in flight.
    void prove(const QString& key);
    bool isProven(const QString& key) const;
    // Every key of `selectorText` is spent today (false without keys).
    bool allSpent(const QString& selectorText) const;

    // One request went out with `key`.
    void count(const QString& key);
    // Requests with `key` today.
    qint64 usedToday(const QString& key) const;
    // Counts of days gone by are dropped; `counts` (key -> requests) are today's
    // as stored, added to what this run has counted.
    void loadToday(const QHash<QString, qint64>& counts);
    // Today's counts changed since the last call: the keys and their counts now.
    QHash<QString, qint64> takeChanged();

    // The service's day (Beijing time, UTC+8) of a moment, as a day number.
    static qint64 dayOf(qint64 epochMs);
    qint64 today() const;
    // Milliseconds until the next day begins (midnight, Beijing time).
    qint64 msUntilNextDay() const;
    // The key a request address carries ("ak="), empty when none.
    static QString keyInUrl(const QString& url);
    // "abcd…": enough of a key to tell which one is meant, not enough to use it.
    static QString shortName(const QString& key);

private:
    void rollOver() const;

    PassClock& m_clock;
    mutable qint64 m_day = -1;
    struct Spent
    {
        qint64 day = -1;
        QByteArray refusal; // the service's reply that said so
    };
    mutable QHash<QString, Spent> m_spent; // key -> when the service called it spent, and how
    mutable QHash<QString, qint64> m_used; // key -> requests today
    mutable QStringList m_changed;
    mutable QHash<QString, qint64> m_proven; // key -> the day it was last answered
};
