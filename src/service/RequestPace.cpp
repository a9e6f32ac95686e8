#include "RequestPace.h"

#include <QObject>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <utility>

RequestPace::RequestPace()
{
    m_clock.start();
}

void RequestPace::setRate(double perSecond)
{
    m_rate = perSecond > 0 ? perSecond : 0;
    // Requests already waiting keep their places; they go at the new pace (at
    // once without one).
    const QStringList services = m_lanes.keys();
    for (const QString& service : services) {
        Lane& lane = m_lanes[service];
        lane.slowUntilMs = -1;
        lane.sentMs.clear();
        drain(service);
    }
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

int RequestPace::allowed(const Lane& lane, double now) const
{
    const int perWindow = qMax(1, int(std::floor(m_rate + 1e-9)));
    return now < lane.slowUntilMs ? qMax(1, perWindow / 2) : perWindow;
}

void RequestPace::age(Lane& lane, double now) const
{
    const double window = windowMs();
    while (!lane.sentMs.isEmpty() && lane.sentMs.first() <= now - window)
        lane.sentMs.removeFirst();
}

void RequestPace::schedule(const QString& url, QObject* context, std::function<void()> go)
{
    if (m_rate <= 0) {
        go();
        return;
    }
    const QString service = serviceOf(url);
    Lane& lane = m_lanes[service];
    if (lane.waiting.isEmpty() && !lane.armed) {
        const double now = nowMs();
        age(lane, now);
        if (lane.sentMs.size() < allowed(lane, now)) {
            lane.sentMs.append(now);
            go();
            return;
        }
    }
    lane.waiting.append({context, std::move(go)});
    drain(service);
}

void RequestPace::drain(const QString& service)
{
    Lane& lane = m_lanes[service];
    if (lane.armed)
        return; // the wake-up to come sends them
    if (m_rate <= 0) {
        const QList<Waiting> waiting = std::exchange(lane.waiting, {});
        for (const Waiting& w : waiting)
            if (w.context)
                w.go();
        return;
    }
    const double now = nowMs();
    age(lane, now);
    // The lane is looked up again after each request: sending may add lanes.
    while (!m_lanes[service].waiting.isEmpty()) {
        Lane& current = m_lanes[service];
        // A request whose context has gone (a stop, a closed window) takes no turn.
        if (!current.waiting.first().context) {
            current.waiting.removeFirst();
            continue;
        }
        if (current.sentMs.size() >= allowed(current, now))
            break;
        current.sentMs.append(now);
        const std::function<void()> go = current.waiting.takeFirst().go;
        go();
    }
    Lane& after = m_lanes[service];
    if (after.waiting.isEmpty())
        return;
    after.armed = true;
    // The next one leaves when the oldest in the window ages out of it.
    const int index = qMax(0, int(after.sentMs.size()) - allowed(after, now));
    const double freeAt = after.sentMs.isEmpty() ? now : after.sentMs.at(index) + windowMs();
    const int waitMs = qMax(1, int(std::ceil(freeAt - now)));
    QTimer::singleShot(waitMs, Qt::PreciseTimer, &m_wakeUps, [this, service] {
        m_lanes[service].armed = false;
        drain(service);
    });
}

void RequestPace::slowDown(const QString& url)
{
    if (m_rate <= 0)
        return;
    m_lanes[serviceOf(url)].slowUntilMs = nowMs() + SlowMs;
}
