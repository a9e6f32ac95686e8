#pragma once

// The pace of the requests to the service, shared by every pass and job of the
// program. A key allows so many requests a second per service (the address
// lookup, the point lookup, the place search … each count on their own), and
// the service refuses what goes above it. With a pace set (db/service.ini
// "qps"), the requests of one service leave at most that many a second, in
// the order they were sent; without one (the default) every request leaves at
// once. A reply that says the key is too busy (401, 402) halves the pace of
// that service for the next ten seconds.

#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <functional>

class QObject;

class RequestPace
{
public:
    static RequestPace& instance();

    // Requests a second per service; 0 or less: no pace.
    void setRate(double perSecond);
    double rate() const { return m_rate; }

    // Runs `go` when the service of `url` takes the next request: at once, or
    // later from the event loop (not at all when `context` has gone by then).
    void schedule(const QString& url, QObject* context, std::function<void()> go);
    // The service of `url` said the key is too busy.
    void slowDown(const QString& url);

    // The service a request goes to: the first part of its path ("geocoding").
    static QString serviceOf(const QString& url);

    static constexpr qint64 SlowMs = 10000;

private:
    RequestPace();

    struct Lane
    {
        double nextFreeMs = 0;
        double slowUntilMs = -1;
    };
    QElapsedTimer m_clock;
    QHash<QString, Lane> m_lanes;
    double m_rate = 0;
};
