#include "ListConversion.h"

#include "ConvertRequest.h"
#include "reverse/ReverseLookup.h"
#include "service/MapServiceClient.h"

#include <QTimer>

QString ConvertedPoint::text(bool latFirst) const
{
    switch (state) {
    case State::Converted: {
        const QString lng = CoordTransform::text(point.lng);
        const QString lat = CoordTransform::text(point.lat);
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

ListConversion::ListConversion(QObject* parent)
    : QObject(parent)
{
}

CoordSystem ListConversion::systemOf(int serviceSource)
{
    return serviceSource == ConvertRequest::FromOtherMaps ? CoordSystem::Gcj02 : CoordSystem::Wgs84;
}

void ListConversion::start(const QStringList& lines, const Settings& settings)
{
    if (m_running)
        return;
    m_settings = settings;
    m_lines = lines;
    m_results = QVector<ConvertedPoint>(lines.size());
    m_next = 0;
    m_converted = 0;
    m_failed = 0;
    m_stopping = false;
    m_running = true;
    if (settings.method == ConvertMethod::Offline) {
        const CoordSystem from = systemOf(settings.serviceSource);
        for (int i = 0; i < m_lines.size(); ++i) {
            ConvertedPoint result;
            const auto parts = ReverseLookup::parseLine(m_lines.at(i), settings.latFirst);
            if (parts) {
                result.state = ConvertedPoint::State::Converted;
                result.point = CoordTransform::convert({parts->lngValue, parts->latValue}, from, CoordSystem::Bd09);
            } else {
                result = notAPoint();
            }
            m_results[i] = result;
            result.state == ConvertedPoint::State::Converted ? ++m_converted : ++m_failed;
        }
        m_next = m_lines.size();
        // Told from the event loop, like the service method, so callers have one order of events.
        QTimer::singleShot(0, this, [this] {
            m_running = false;
            emit progress(m_next, m_lines.size());
            emit finished(false);
        });
        return;
    }
    QTimer::singleShot(0, this, &ListConversion::next);
}

void ListConversion::clear()
{
    if (m_running)
        return;
    m_lines.clear();
    m_results.clear();
    m_next = m_converted = m_failed = 0;
}

void ListConversion::stop()
{
    if (m_running)
        m_stopping = true;
}

void ListConversion::next()
{
    if (m_stopping || m_next >= m_lines.size()) {
        const bool stopped = m_next < m_lines.size();
        m_running = false;
        m_stopping = false;
        emit finished(stopped);
        return;
    }
    if (m_settings.service.api == ApiGeneration::V3) {
        nextBatch();
        return;
    }
    const int index = m_next++;
    const auto parts = ReverseLookup::parseLine(m_lines.at(index), m_settings.latFirst);
    if (!parts) {
        settle(index, notAPoint());
        return;
    }
    const QString url = ConvertRequest::url(m_settings.service.baseUrl, m_settings.serviceSource, parts->lng.trimmed(),
                                            parts->lat.trimmed());
    m_request = MapServiceClient::getBytes(
        *m_settings.session, url, ConvertRequest::TimeoutMs, this,
        [this, index](const ServiceReply& reply) {
            const ConvertRequest::Answer answer = ConvertRequest::read(reply);
            ConvertedPoint result;
            result.state = answer.converted ? ConvertedPoint::State::Converted : ConvertedPoint::State::Failed;
            result.point = answer.point;
            result.note = answer.converted ? QString() : QStringLiteral("转换失败：") + answer.failure;
            settle(index, result);
        },
        MapServiceClient::formContentType());
}

void ListConversion::record(int index, ConvertedPoint result)
{
    result.state == ConvertedPoint::State::Converted ? ++m_converted : ++m_failed;
    m_results[index] = std::move(result);
    emit pointDone(index);
}

void ListConversion::settle(int index, ConvertedPoint result)
{
    record(index, std::move(result));
    emit progress(m_next, m_lines.size());
    QTimer::singleShot(0, this, &ListConversion::next);
}

void ListConversion::nextBatch()
{
    // The next up to 100 points in one request; lines that are not points
    // are settled on the way and take no place in it.
    QVector<int> indices;
    QStringList coords;
    while (m_next < m_lines.size() && indices.size() < ConvertRequest::BatchSize) {
        const int index = m_next++;
        const auto parts = ReverseLookup::parseLine(m_lines.at(index), m_settings.latFirst);
        if (!parts) {
            record(index, notAPoint());
            continue;
        }
        indices.append(index);
        coords.append(parts->lng.trimmed() + QLatin1Char(',') + parts->lat.trimmed());
    }
    if (indices.isEmpty()) {
        emit progress(m_next, m_lines.size());
        QTimer::singleShot(0, this, &ListConversion::next);
        return;
    }
    const QString url = ConvertRequest::batchUrl(
        m_settings.service, ConvertRequest::batchSource(m_settings.serviceSource), coords, m_settings.key);
    m_request = MapServiceClient::getBytes(
        *m_settings.session, url, ConvertRequest::TimeoutMs, this, [this, indices](const ServiceReply& reply) {
            const QVector<ConvertRequest::Answer> answers = ConvertRequest::readBatch(reply, int(indices.size()));
            for (int k = 0; k < indices.size(); ++k) {
                ConvertedPoint result;
                result.state =
                    answers.at(k).converted ? ConvertedPoint::State::Converted : ConvertedPoint::State::Failed;
                result.point = answers.at(k).point;
                result.note =
                    answers.at(k).converted ? QString() : QStringLiteral("转换失败：") + answers.at(k).failure;
                record(indices.at(k), result);
            }
            emit progress(m_next, m_lines.size());
            QTimer::singleShot(0, this, &ListConversion::next);
        });
}
