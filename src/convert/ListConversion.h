#pragma once

// A whole list of points converted into the service's system, one result per
// line, in the list's order. Offline, every point is converted at once by the
// public formulas. Through the service, one request per point (or per hundred
// points, for the current generation) goes out at a time, the next on the
// event loop's next turn, so the window stays usable and a stop is seen
// between points. The conversion runs as the steps of a pass engine, whose
// state a window shows. A line that is not a point, or a point the
// service refused or could not answer, keeps its place with the reason; no line
// is ever dropped.

#include "CoordTransform.h"
#include "core/PassClock.h"
#include "core/PassEngine.h"
#include "service/ServiceEndpoint.h"

#include <QObject>
#include <QStringList>
#include <QVector>

class ServiceSession;

#include <memory>

enum class ConvertMethod { Service, Offline };

struct ConvertedPoint
{
    enum class State { Waiting, Converted, Failed, NotAPoint };
    State state = State::Waiting;
    GeoPoint point;
    QString note; // why a point has no result

    // The result as the list shows it: the point in the order lines are read
    // ("lng,lat", or "lat,lng" when latitude comes first), or the reason.
    QString text(bool latFirst) const;
};

class ListConversion : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        ConvertMethod method = ConvertMethod::Service;
        int serviceSource = 0;             // 0 receiver (WGS-84), 2 other maps (GCJ-02)
        ServiceSession* session = nullptr; // the requests go out in it (the service method)
        ServiceEndpoint service;           // the current generation converts 100 points per request
        bool latFirst = false;             // how the lines are read
        QString key;                       // the access key (the current generation needs one)
    };

    // `clock`, when given, must outlive the conversion; else it keeps the system's.
    explicit ListConversion(QObject* parent = nullptr, PassClock* clock = nullptr);

    PassEngine* engine() { return m_engine.get(); }

    // Starts converting `lines`; results() holds one entry per line from now on.
    void start(const QStringList& lines, const Settings& settings);
    // The point under way still gets its answer; none after it is asked.
    void stop();
    bool isRunning() const { return !m_engine->isIdle(); }
    // Forgets the results of the last run (not while one runs).
    void clear();

    const QVector<ConvertedPoint>& results() const { return m_results; }
    int converted() const { return m_converted; }
    int failed() const { return m_failed; }
    // Points the offline formulas left without the national offset, being
    // outside China (the service decides that for itself).
    int outsideChina() const { return m_outsideChina; }

    // The system a service source code converts from.
    static CoordSystem systemOf(int serviceSource);

signals:
    void pointDone(int index);
    void progress(int done, int total);
    void finished(bool stopped);

private:
    // One step: the whole list offline, else the next point or batch.
    void step(PassRun* run);
    void convertOffline();
    void nextPoint(PassRun* run);
    void nextBatch(PassRun* run);
    void record(int index, ConvertedPoint result);
    // The step ends: the next one at once, or the end of the list.
    void endStep(PassRun* run);

    Settings m_settings;
    QStringList m_lines;
    QVector<ConvertedPoint> m_results;
    int m_next = 0;
    int m_converted = 0;
    int m_failed = 0;
    int m_outsideChina = 0;
    std::unique_ptr<PassClock> m_ownClock;
    std::unique_ptr<PassEngine> m_engine;
};
