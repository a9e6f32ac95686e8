#include "SinglePointImages.h"

#include "MapFolder.h"
#include "StaticMapSettings.h"
#include "service/MapServiceClient.h"
#include "service/ServiceSession.h"
#include "widgets/ProgressPanel.h"
#include "widgets/ResultGridPanel.h"

SinglePointImages::SinglePointImages(const MapRun& run, const MapImageColumns& columns, const DataDir& dataDir,
                                     ServiceSession* session, QObject* parent)
    : QObject(parent)
    , m_run(run)
    , m_columns(columns)
    , m_dataDir(dataDir)
    , m_session(session)
{
}

void SinglePointImages::start()
{
    if (m_running || m_run.blocked())
        return;
    const StaticMapSettings settings = StaticMapSettings::load(m_dataDir, StaticMapSettings::readerDefaults(m_dataDir));
    const RowRanges ranges = m_run.selection();
    if (MapRun::count(ranges) == 0)
        return;

    m_rows.clear();
    const Outcome read = m_run.read(ranges, m_columns.fields(), [this](qint64 position, const QStringList& values) {
        m_rows.append({position, MapImageRow::from(m_columns, values)});
        return true;
    });
    if (!read) {
        m_run.report(read, QString());
        return;
    }
    m_naming = Naming::parse(settings.names);
    m_panorama = settings.panorama;
    m_folder = MapFolder::settle(settings.mapPaths, m_dataDir);
    m_placeholder = m_panorama ? MapImages::placeholderPicture() : QByteArray();
    m_next = 0;
    m_steps = m_rows.size();
    m_left = m_steps;
    m_missing = 0;
    m_firstMissing.clear();
    m_running = true;
    m_run.begin();
    nextRow();
}

void SinglePointImages::nextRow()
{
    while (m_next < m_rows.size()) {
        const qint64 i = m_next++;
        const Row& row = m_rows.at(i);
        m_run.makeCurrent(row.viewPosition);
        // No address stored: no picture, no step.
        if (row.values.mapAddress.trimmed().isEmpty())
            continue;
        const QDateTime now = QDateTime::currentDateTime();
        const QString image = MapFolder::file(m_folder, MapImages::imageFile(m_naming, row.values, i, now));
        m_panoramaFile = MapFolder::file(m_folder, MapImages::panoramaFile(m_naming, row.values, i, now));
        const QString url = row.values.mapAddress.trimmed();
        const QString sent = m_session->signStored(url);
        MapServiceClient::getBytes(*m_session, sent, TimeoutMs, this, [this, image, url](const ServiceReply& reply) {
            if (!reply.ok) {
                missing(url, reply.errorString);
            } else if (const Outcome written = MapImages::writePicture(image, reply.body); !written) {
                finish(written);
                return;
            }
            afterImage();
        });
        return;
    }
    finish(Outcome());
}

void SinglePointImages::afterImage()
{
    const Row& row = m_rows.at(m_next - 1);
    const QString url = row.values.panoramaAddress.trimmed();
    if (!m_panorama || url.isEmpty()) {
        rowDone();
        return;
    }
    const QString sent = m_session->signStored(url); // a stored address carries no signature
    MapServiceClient::getBytes(*m_session, sent, TimeoutMs, this, [this, url](const ServiceReply& reply) {
        if (!reply.ok)
            missing(url, reply.errorString);
        else
            panoramaArrived(reply);
        if (m_running)
            rowDone();
    });
}

void SinglePointImages::panoramaArrived(const ServiceReply& reply)
{
    // A short body is the service saying it has no panorama here: the placeholder instead.
    const Outcome written =
        MapImages::writePicture(m_panoramaFile, MapImages::panoramaBytes(reply.body, m_placeholder));
    if (!written)
        finish(written);
}

void SinglePointImages::rowDone()
{
    // The cancel click is seen here, between rows.
    if (!m_run.panel()->progress()->mark(m_steps - m_left--, m_steps)) {
        finish(Outcome());
        return;
    }
    nextRow();
}

void SinglePointImages::missing(const QString& url, const QString& reason)
{
    if (m_missing++ == 0)
        m_firstMissing = MapImages::withoutQuery(url) + QStringLiteral("：") + reason;
}

void SinglePointImages::finish(const Outcome& outcome)
{
    m_running = false;
    m_rows.clear();
    m_run.end();
    // A file that cannot be written is said and the folder stays shut; pictures
    // the service did not deliver are said after the folder with the others opened.
    m_run.report(outcome, m_folder);
    if (outcome && m_missing > 0)
        m_run.report(Outcome(FailureKind::Network,
                             QStringLiteral("%1 张图片未能获取，第一张：%2").arg(m_missing).arg(m_firstMissing)),
                     QString());
    emit finished();
}
