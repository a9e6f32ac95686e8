/*
 * Tracks the service access keys of a session: it splits a selector text into keys, picks the
 * first one not spent, remembers the service's refusal per key and day, and counts requests per
 * key and day. Spent and proven marks carry their day number, so they lapse when today() moves on,
 * without being cleared. Request counts are cleared instead by rollOver, which every counting call
 * runs first. takeChanged hands over the keys counted since its last call, so the caller can store
 * only those.
 */
#include "KeyRing.h"

#include "core/PassClock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
constexpr qint64 DayMs = 24 * 3600 * 1000;
constexpr qint64 BeijingOffsetMs = 8 * 3600 * 1000;
} // namespace

KeyRing::KeyRing(PassClock& clock)
    : m_clock(clock)
{
}

QStringList KeyRing::keysOf(const QString& selectorText)
{
    // Full-width comma and semicolon separate keys as well.
    static const QRegularExpression separators(QStringLiteral("[,，;；]"));
    QStringList keys;
    for (const QString& part : selectorText.split(separators)) {
        const QString key = part.trimmed();
        if (!key.isEmpty() && !keys.contains(key))
            keys.append(key);
    }
    return keys;
}

qint64 KeyRing::dayOf(qint64 epochMs)
{
    const qint64 local = epochMs + BeijingOffsetMs;
    // Floor division, so moments before the epoch fall on the day before: local -1 gives (-1 -
    // DayMs + 1) / DayMs = -1, where plain division would give 0.
    return local >= 0 ? local / DayMs : (local - DayMs + 1) / DayMs;
}

qint64 KeyRing::today() const
{
    return dayOf(m_clock.epochMs());
}

qint64 KeyRing::msUntilNextDay() const
{
    const qint64 now = m_clock.epochMs();
    // The next Beijing midnight is converted back to epoch time: at Beijing 23:00, (day + 1) *
    // DayMs - offset - now is 3600000.
    return (dayOf(now) + 1) * DayMs - BeijingOffsetMs - now;
}

void KeyRing::rollOver() const
{
    const qint64 day = today();
    if (day == m_day)
        return;
    // On the first call m_day is still -1 and nothing counted belongs to an earlier day, so only
    // the day is set.
    if (m_day >= 0) {
        // A new day: every quota is back and the counts start again.
        m_used.clear();
        m_changed.clear();
    }
    m_day = day;
}

QString KeyRing::pick(const QString& selectorText) const
{
    const QStringList keys = keysOf(selectorText);
    for (const QString& key : keys)
        if (!isSpent(key))
            return key;
    // When every key is spent, the first key is still returned.
    return keys.isEmpty() ? QString() : keys.first();
}

bool KeyRing::spend(const QString& key, const QString& status, const QString& message)
{
    if (isSpent(key))
        return false;
    QJsonObject refusal;
    bool isNumber = false;
    const int code = status.toInt(&isNumber);
    // A numeric status such as "302" is stored as the number 302; any other text stays a string.
    refusal.insert(QStringLiteral("status"), isNumber ? QJsonValue(code) : QJsonValue(status));
    refusal.insert(QStringLiteral("message"), message);
    m_spent.insert(key, Spent{today(), QJsonDocument(refusal).toJson(QJsonDocument::Compact)});
    return true;
}

bool KeyRing::isSpent(const QString& key) const
{
    const auto it = m_spent.constFind(key);
    // Entries from earlier days stay in the map but count as not spent.
    return it != m_spent.cend() && it->day == today();
}

QByteArray KeyRing::refusalOf(const QString& key) const
{
    return !key.isEmpty() && isSpent(key) ? m_spent.value(key).refusal : QByteArray();
}

void KeyRing::prove(const QString& key)
{
    m_proven.insert(key, today());
}

bool KeyRing::isProven(const QString& key) const
{
    return m_proven.value(key, -1) == today() && !isSpent(key);
}

bool KeyRing::allSpent(const QString& selectorText) const
{
    const QStringList keys = keysOf(selectorText);
    for (const QString& key : keys)
        if (!isSpent(key))
            return false;
    // Without keys the answer is false.
    return !keys.isEmpty();
}

void KeyRing::count(const QString& key)
{
    rollOver();
    ++m_used[key];
    if (!m_changed.contains(key))
        m_changed.append(key);
}

qint64 KeyRing::usedToday(const QString& key) const
{
    rollOver();
    return m_used.value(key);
}

void KeyRing::loadToday(const QHash<QString, qint64>& counts)
{
    rollOver();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        m_used[it.key()] += it.value();
}

QHash<QString, qint64> KeyRing::takeChanged()
{
    rollOver();
    QHash<QString, qint64> changed;
    for (const QString& key : std::as_const(m_changed))
        changed.insert(key, m_used.value(key));
    m_changed.clear();
    return changed;
}

QString KeyRing::shortName(const QString& key)
{
    // A key shorter than four characters is shown whole, with the ellipsis.
    return key.left(4) + QStringLiteral("…");
}

QString KeyRing::keyInUrl(const QString& url)
{
    const qsizetype mark = url.indexOf(QLatin1Char('?'));
    if (mark < 0)
        return {};
    // Only the query part is searched. The first "ak=" found wins, and its value is returned
    // without percent-decoding: "…?x=1&ak=abc" gives "abc".
    for (const QStringView part : QStringView(url).mid(mark + 1).split(QLatin1Char('&')))
        if (part.startsWith(QLatin1String("ak=")))
            return part.mid(3).toString();
    return {};
}
