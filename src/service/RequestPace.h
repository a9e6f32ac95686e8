#pragma once

// The pace of the requests to the service, shared by every pass and job of one
// service session. A key allows so many requests a second per service (the address
// lookup, the point lookup, the place search … each count on their own), and
// the service refuses what goes above it. With a pace set (db/service.ini
// "qps"), the requests of one service leave at most that many a second, in
// the order they were sent; without one (the default) every request leaves at
// once. A reply that says the key is too busy (401, 402) halves the pace of
// that service for the next ten seconds.
//
// The service counts the requests of any one second, so the pace does too: at
// most `rate` requests leave in any 1.05 s (for a rate under one, one request
// in 1/rate seconds and 50 ms), counted at the moment each really left. The
// 50 ms let requests that travel at different speeds never make one second
// too many at the service, and a program held up for a moment (a slow disk)
// sends what it owes only as the window allows.
//
// The pace goes by the clock it is given (the session's system clock; a
// test's clock that moves only when the test moves it).

#include "core/PassClock.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class RequestPace
{
public:
    explicit RequestPace(PassClock& clock);
    ~RequestPace();
    RequestPace(const RequestPace&) = delete;
    RequestPace& operator=(const RequestPace&) = delete;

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
    struct Waiting
    {
        QPointer<QObject> context;
        std::function<void()> go;
    };
    // One service's requests: when the last ones left, and those waiting.
    struct Lane
    {
        QList<qint64> sentMs; // within the window, oldest first
        qint64 slowUntilMs = -1;
        std::unique_ptr<PassTimer> wakeUp; // armed while requests wait for the window
        QList<Waiting> waiting;
        bool armed() const { return wakeUp && wakeUp->isActive(); }
    };
    qint64 nowMs() const { return m_clock.nowMs(); }
    Lane& lane(const QString& service);
    // How many requests may leave within a window, and how long the window is.
    int allowed(const Lane& lane, qint64 now) const;
    double windowMs() const;
    // Forgets the requests that left before the window.
    void age(Lane& lane, qint64 now) const;
    // Sends what the bucket allows, and wakes up when the next one may go.
    void drain(const QString& service);
    PassClock& m_clock;
    std::map<QString, Lane> m_lanes; // a lane stays where it is while others are added
    double m_rate = 0;
};
