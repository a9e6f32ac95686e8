#include "SinglePointImages.h"

#include "MapFolder.h"
#include "StaticMapSettings.h"
#include "service/MapServiceClient.h"
#include "service/ServiceSession.h"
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
    if (m_job || m_run.blocked())
        return;
    const StaticMapSettings settings = StaticMapSettings::load(m_dataDir, StaticMapSettings::readerDefaults(m_dataDir));
    const Result<TakenRows> taken = m_run.takeSelection();
    if (!taken) {
        m_run.report(taken.outcome(), QString());
        return;
    }
    if ((*taken).isEmpty())
        return;
    m_rows = *taken;
    m_naming = Naming::parse(settings.names);
    m_panorama = settings.panorama;
    m_folder = MapFolder::settle(settings.mapPaths, m_dataDir);
    m_placeholder = m_panorama ? MapImages::placeholderPicture() : QByteArray();
    m_next = 0;
    m_fetched = 0;
    m_missing = 0;
    m_firstMissing.clear();
    m_job = new Job(this);
    m_job->begin(m_rows.size());
    m_run.begin(m_job);
    nextRow();
}

void SinglePointImages::nextRow()
{
    while (m_next < m_rows.size()) {
        // The cancel click is seen here, between rows.
        if (m_job->cancelRequested()) {
            finish(Outcome());
            return;
        }
        const qsizetype i = m_next++;
        bool found = false;
        const Outcome read = m_run.read(
            m_rows, m_columns.fields(),
            [this, &found](qsizetype, const QStringList& values) {
                m_row = MapImageRow::from(m_columns, values);
                found = true;
                return true;
            },
            i, 1);
        if (!read) {
            finish(read);
            return;
        }
        // Deleted since the click, or no address stored: no picture.
        if (!found || m_row.mapAddress.trimmed().isEmpty())
            continue;
        m_run.makeCurrent(m_rows, i);
        const QDateTime now = QDateTime::currentDateTime();
        const QString image = MapFolder::file(m_folder, MapImages::imageFile(m_naming, m_row, i, now));
        m_panoramaFile = MapFolder::file(m_folder, MapImages::panoramaFile(m_naming, m_row, i, now));
        const QString url = m_row.mapAddress.trimmed();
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
    const QString url = m_row.panoramaAddress.trimmed();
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
        if (m_job)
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
    // A row without a picture is no step: the gauge counts the pictures fetched.
    m_job->setDone(++m_fetched);
    nextRow();
}

void SinglePointImages::missing(const QString& url, const QString& reason)
{
    if (m_missing++ == 0)
        m_firstMissing = MapImages::withoutQuery(url) + QStringLiteral("：") + reason;
}

void SinglePointImages::finish(const Outcome& outcome)
{
    Job* job = m_job;
    m_job = nullptr;
    m_rows = TakenRows();
    job->finish(outcome);
    job->deleteLater();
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
