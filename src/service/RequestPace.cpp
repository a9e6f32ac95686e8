#include "RequestPace.h"

#include <QObject>
#include <QTimer>
#include <QUrl>

#include <cmath>

RequestPace::RequestPace()
{
    m_clock.start();
}

RequestPace& RequestPace::instance()
{
    static RequestPace pace;
    return pace;
}

void RequestPace::setRate(double perSecond)
{
    m_rate = perSecond > 0 ? perSecond : 0;
    m_lanes.clear();
}

QString RequestPace::serviceOf(const QString& url)
{
    const QString path = QUrl(url, QUrl::TolerantMode).path();
    return path.section(QLatin1Char('/'), 0, 0, QString::SectionSkipEmpty);
}

void RequestPace::schedule(const QString& url, QObject* context, std::function<void()> go)
{
    if (m_rate <= 0) {
        go();
        return;
    }
    Lane& lane = m_lanes[serviceOf(url)];
    const double now = m_clock.nsecsElapsed() / 1e6;
    const double perSecond = now < lane.slowUntilMs ? m_rate / 2 : m_rate;
    // A little slower than the rate, so that a request delayed on its way and
    // the next one sent on time never fall into the same second at the service.
    // Fractions of a millisecond count: at 1,000 a second they are the pace.
    const double interval = 1000.0 / perSecond * 1.02;
    const double slot = qMax(now, lane.nextFreeMs);
    lane.nextFreeMs = slot + interval;
    if (slot - now < 0.5) {
        go();
        return;
    }
    QTimer::singleShot(int(std::ceil(slot - now)), Qt::PreciseTimer, context, std::move(go));
}

void RequestPace::slowDown(const QString& url)
{
    if (m_rate <= 0)
        return;
    m_lanes[serviceOf(url)].slowUntilMs = m_clock.nsecsElapsed() / 1e6 + SlowMs;
}
