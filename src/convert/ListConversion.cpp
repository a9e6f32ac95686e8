/*
 * Converts a list of coordinate lines into BD-09 points and stores one ConvertedPoint per line in
 * m_results, at the line's own index. It works either all at once with the local formulas or one
 * request or batch at a time through the map service. start resets the state and hands control to
 * the pass engine, which calls step. Each step ends through endStep, which reports progress and
 * tells the run whether another step follows. Service answers arrive in callbacks that record the
 * results and only then end the step. The engine's becameIdle signal becomes finished, with
 * stopped true when some lines were never taken.
 */
#include "ListConversion.h"

#include "ConvertRequest.h"
#include "reverse/ReverseLookup.h"
#include "service/MapServiceClient.h"

// Waiting gives an empty string, so a line still waiting for its answer shows blank. Failed and
// NotAPoint show the note; the return after the switch covers a state value outside the enum.
QString ConvertedPoint::text(bool latFirst) const
{
    switch (state) {
    case State::Converted: {
        const QString lng = CoordTransform::text(point.lng);
        const QString lat = CoordTransform::text(point.lat);
        // For example, lng 116.404 and lat 39.915 with latFirst give "39.915000,116.404000", each
        // value written with six decimals.
        return latFirst ? lat + QLatin1Char(',') + lng : lng + QLatin1Char(',') + lat;
    }
    case State::Waiting:
        return QString();
    case State::Failed:
    case State::NotAPoint:
        return note;
    }
    return QString();
}

namespace {
// A line that does not hold a point keeps its place with this reason.
ConvertedPoint notAPoint()
{
    ConvertedPoint result;
    result.state = ConvertedPoint::State::NotAPoint;
    result.note = QStringLiteral("不是经纬度");
    return result;
}
} // namespace

// m_ownClock is declared before m_engine, so it is built first and its pointer is valid when the
// engine receives it. With a caller's clock, m_ownClock stays null.
ListConversion::ListConversion(QObject* parent, PassClock* clock)
    : QObject(parent)
    , m_ownClock(clock ? nullptr : std::make_unique<SystemPassClock>())
    , m_engine(std::make_unique<PassEngine>(clock ? clock : m_ownClock.get()))
{
    // The step callback captures this. That holds because this owns the engine, and the engine is
    // destroyed before m_ownClock, in reverse declaration order.
    m_engine->setStep([this](PassRun* run) { step(run); });
    // However the engine ends (the list done, a stop, an exception), the window hears once.
    connect(m_engine.get(), &PassEngine::becameIdle, this, [this] { emit finished(m_next < m_lines.size()); });
}

// Only FromOtherMaps means GCJ-02. Every other code, including an unknown one, is read as WGS-84.
CoordSystem ListConversion::systemOf(int serviceSource)
{
    return serviceSource == ConvertRequest::FromOtherMaps ? CoordSystem::Gcj02 : CoordSystem::Wgs84;
}

void ListConversion::start(const QStringList& lines, const Settings& settings)
{
    // A second start while a run is under way is ignored, so the list and results of that run are
    // not replaced mid-way.
    if (isRunning())
        return;
    m_settings = settings;
    m_lines = lines;
    // Sized up front with every entry Waiting, so record can write by index and results().size()
    // equals the line count at once.
    m_results = QVector<ConvertedPoint>(lines.size());
    // The counters restart, so converted() plus failed() counts only this run's lines.
    m_next = 0;
    m_converted = 0;
    m_failed = 0;
    m_outsideChina = 0;
    // The first step comes from the event loop, so callers have one order of events.
    m_engine->start();
}

void ListConversion::clear()
{
    // Refused while running, because pending answers still write m_results by index and would find
    // the vector emptied.
    if (isRunning())
        return;
    m_lines.clear();
    m_results.clear();
    // The chained assignment zeroes the position and all three counters.
    m_next = m_converted = m_failed = m_outsideChina = 0;
}

void ListConversion::stop()
{
    // Only passes the request on to the engine. A step already waiting for its answer still
    // records it.
    m_engine->stop();
}

void ListConversion::step(PassRun* run)
{
    // Checked first, so a list with no lines finishes on its first step without converting
    // anything.
    if (m_next >= m_lines.size()) {
        run->finish(PassStep::finished());
        return;
    }
    // Offline converts every remaining line in this one step. It emits a single progress signal
    // and no pointDone, so the window rebuilds its whole list when finished arrives.
    if (m_settings.method == ConvertMethod::Offline) {
        convertOffline();
        endStep(run);
        return;
    }
    // The V3 generation sends batches; every other generation sends one point per request.
    if (m_settings.service.api == ApiGeneration::V3)
        nextBatch(run);
    else
        nextPoint(run);
}

void ListConversion::endStep(PassRun* run)
{
    emit progress(m_next, m_lines.size());
    // The run finishes once the last line has been taken. The progress signal reports lines taken
    // (m_next), not answers received.
    PassStep step = m_next >= m_lines.size() ? PassStep::finished() : PassStep::next();
    step.soon = true;
    run->finish(step);
}

void ListConversion::convertOffline()
{
    // The source system is fixed for the whole run, and the target is always BD-09.
    const CoordSystem from = systemOf(m_settings.serviceSource);
    for (int i = m_next; i < m_lines.size(); ++i) {
        ConvertedPoint result;
        const auto parts = ReverseLookup::parseLine(m_lines.at(i), m_settings.latFirst);
        if (parts) {
            result.state = ConvertedPoint::State::Converted;
            bool outside = false;
            // The parsed numeric values are converted. outside can be set only when the national
            // offset is part of the way, so a GCJ-02 list leaves m_outsideChina at zero.
            result.point =
                CoordTransform::convert({parts->lngValue, parts->latValue}, from, CoordSystem::Bd09, &outside);
            m_outsideChina += outside ? 1 : 0;
        } else {
            result = notAPoint();
        }
        m_results[i] = result;
        // Counted here rather than through record, so no pointDone is emitted per line.
        result.state == ConvertedPoint::State::Converted ? ++m_converted : ++m_failed;
    }
    // Marks every line as taken, so endStep reports finished and finished() says the run was not
    // stopped.
    m_next = int(m_lines.size());
}

void ListConversion::nextPoint(PassRun* run)
{
    // m_next advances before the request goes out, so the stopped test already counts this line as
    // taken while its answer is pending.
    const int index = m_next++;
    const auto parts = ReverseLookup::parseLine(m_lines.at(index), m_settings.latFirst);
    // A line that cannot be parsed is settled without a request, and the step ends at once.
    if (!parts) {
        record(index, notAPoint());
        endStep(run);
        return;
    }
    // The trimmed text is sent rather than the parsed doubles, so the service gets the digits as
    // they were written.
    const QString url = ConvertRequest::url(m_settings.service.baseUrl, m_settings.serviceSource, parts->lng.trimmed(),
                                            parts->lat.trimmed());
    MapServiceClient::getBytes(
        *m_settings.session, url, ConvertRequest::TimeoutMs, run,
        run->guard([this, run, index](const ServiceReply& reply) {
            const ConvertRequest::Answer answer = ConvertRequest::read(reply);
            ConvertedPoint result;
            // A failure keeps the service's reason after a fixed prefix in the note. A success
            // leaves the note empty.
            result.state = answer.converted ? ConvertedPoint::State::Converted : ConvertedPoint::State::Failed;
            result.point = answer.point;
            result.note = answer.converted ? QString() : QStringLiteral("转换失败：") + answer.failure;
            record(index, result);
            // The step ends only after the answer is recorded, so the next request never starts
            // before this one is settled.
            endStep(run);
        }),
        MapServiceClient::formContentType());
}

// Counts the result, stores it at its line's index and emits pointDone, so the window can fill
// that one row.
void ListConversion::record(int index, ConvertedPoint result)
{
    result.state == ConvertedPoint::State::Converted ? ++m_converted : ++m_failed;
    m_results[index] = std::move(result);
    emit pointDone(index);
}

void ListConversion::nextBatch(PassRun* run)
{
    // The next up to 100 points in one request; lines that are not points
    // are settled on the way and take no place in it.
    QVector<int> indices;
    QStringList coords;
    // Non-point lines do not count toward the batch size, so a batch can take more than BatchSize
    // lines.
    while (m_next < m_lines.size() && indices.size() < ConvertRequest::BatchSize) {
        const int index = m_next++;
        const auto parts = ReverseLookup::parseLine(m_lines.at(index), m_settings.latFirst);
        if (!parts) {
            record(index, notAPoint());
            continue;
        }
        indices.append(index);
        // Batch coordinates are always written longitude first, whatever latFirst says about how
        // the lines are read.
        coords.append(parts->lng.trimmed() + QLatin1Char(',') + parts->lat.trimmed());
    }
    // If every line taken was a non-point, no request is sent and the step ends with those lines
    // already recorded.
    if (indices.isEmpty()) {
        endStep(run);
        return;
    }
    // The source code is translated for the batch request, which also carries the access key.
    const QString url = ConvertRequest::batchUrl(
        m_settings.service, ConvertRequest::batchSource(m_settings.serviceSource), coords, m_settings.key);
    MapServiceClient::getBytes(*m_settings.session, url, ConvertRequest::TimeoutMs, run,
                               run->guard([this, run, indices](const ServiceReply& reply) {
                                   // readBatch is told how many points were sent. Answer k belongs
                                   // to the line at indices[k].
                                   const QVector<ConvertRequest::Answer> answers =
                                       ConvertRequest::readBatch(reply, int(indices.size()));
                                   for (int k = 0; k < indices.size(); ++k) {
                                       ConvertedPoint result;
                                       result.state = answers.at(k).converted ? ConvertedPoint::State::Converted
                                                                              : ConvertedPoint::State::Failed;
                                       result.point = answers.at(k).point;
                                       result.note = answers.at(k).converted
                                                         ? QString()
                                                         : QStringLiteral("转换失败：") + answers.at(k).failure;
                                       record(indices.at(k), result);
                                   }
                                   // endStep runs once per batch, so progress moves by every line
                                   // the batch took.
                                   endStep(run);
                               }));
}
