#include "RequestPace.h"

#include <QUrl>

#include <cmath>
#include <utility>

RequestPace::RequestPace(PassClock& clock)
    : m_clock(clock)
{
}

RequestPace::~RequestPace() = default;

RequestPace::Lane& RequestPace::lane(const QString& service)
{
    Lane& lane = m_lanes[service];
    if (!lane.wakeUp) {
        lane.wakeUp = m_clock.timer();
        lane.wakeUp->setTimeout([this, service] { drain(service); });
    }
    return lane;
}

void RequestPace::setRate(double perSecond)
{
    m_rate = perSecond > 0 ? perSecond : 0;
    // Requests already waiting keep their places; they go at the new pace (at
    // once without one).
    for (auto& [service, lane] : m_lanes) {
        lane.slowUntilMs = -1;
        lane.sentMs.clear();
        lane.wakeUp->stop();
    }
    QStringList services;
    for (const auto& entry : m_lanes)
        services.append(entry.first);
    for (const QString& service : std::as_const(services))
        drain(service);
}

QString RequestPace::serviceOf(const QString& url)
{
    const QString path = QUrl(url, QUrl::TolerantMode).path();
    return path.section(QLatin1Char('/'), 0, 0, QString::SectionSkipEmpty);
}

double RequestPace::windowMs() const
{
    return (m_rate >= 1 ? 1000.0 : 1000.0 / m_rate) + 50.0;
}

int RequestPace::allowed(const Lane& lane, qint64 now) const
{
    const int perWindow = qMax(1, int(std::floor(m_rate + 1e-9)));
    return now < lane.slowUntilMs ? qMax(1, perWindow / 2) : perWindow;
}

void RequestPace::age(Lane& lane, qint64 now) const
{
    const double window = windowMs();
    while (!lane.sentMs.isEmpty() && double(lane.sentMs.first()) <= double(now) - window)
        lane.sentMs.removeFirst();
}

void RequestPace::schedule(const QString& url, QObject* context, std::function<void()> go)
{
    if (m_rate <= 0) {
        go();
        return;
    }
    const QString service = serviceOf(url);
    Lane& current = lane(service);
    if (current.waiting.isEmpty() && !current.armed()) {
        const qint64 now = nowMs();
        age(current, now);
        if (current.sentMs.size() < allowed(current, now)) {
            current.sentMs.append(now);
            go();
            return;
        }
    }
    current.waiting.append({context, std::move(go)});
    drain(service);
}

void RequestPace::drain(const QString& service)
{
    // Lanes are never removed and stay in place while others are added (a
    // request sent may schedule the next one), so the reference holds.
    Lane& current = lane(service);
    if (current.armed())
        return; // the wake-up to come sends them
    if (m_rate <= 0) {
        const QList<Waiting> waiting = std::exchange(current.waiting, {});
        for (const Waiting& w : waiting)
            if (w.context)
                w.go();
        return;
    }
    qint64 now = nowMs();
    age(current, now);
    while (!current.waiting.isEmpty()) {
        // A request whose context has gone (a stop, a closed window) takes no turn.
        if (!current.waiting.first().context) {
            current.waiting.removeFirst();
            continue;
        }
        // Counted at the moment it really leaves: a request before it may have taken a while.
        now = nowMs();
        age(current, now);
        if (current.sentMs.size() >= allowed(current, now))
            break;
        current.sentMs.append(now);
        const std::function<void()> go = current.waiting.takeFirst().go;
        go();
        if (current.armed())
            return; // the request sent scheduled another one, which armed the wake-up
    }
    if (current.waiting.isEmpty())
        return;
    // The next one leaves when the oldest in the window ages out of it.
    const int index = qMax(0, int(current.sentMs.size()) - allowed(current, now));
    double freeAt = current.sentMs.isEmpty() ? double(now) : current.sentMs.at(index) + windowMs();
    // A slow-down that ends before then lets the next ones go at its end.
    if (now < current.slowUntilMs && current.slowUntilMs < freeAt)
        freeAt = double(current.slowUntilMs);
    current.wakeUp->start(qMax(1, int(std::ceil(freeAt - double(now)))));
}

void RequestPace::slowDown(const QString& url)
{
    if (m_rate <= 0)
        return;
    lane(serviceOf(url)).slowUntilMs = nowMs() + SlowMs;
}
