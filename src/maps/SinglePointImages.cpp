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
    // Names by the time stand for new files: one that is there already is not replaced.
    m_names = RunFileNames(m_folder, {MapImages::imageFile(QString()), MapImages::panoramaFile(QString())},
                           m_naming == NamingMode::Time);
    m_failures = RunFailures();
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
        const QString base = m_names.claim(MapImages::baseName(m_naming, m_row, i, now));
        const QString image = MapFolder::file(m_folder, MapImages::imageFile(base));
        m_panoramaFile = MapFolder::file(m_folder, MapImages::panoramaFile(base));
        const QString url = m_row.mapAddress.trimmed();
        const QString sent = m_session->signStored(url);
        MapServiceClient::getBytes(*m_session, sent, TimeoutMs, this, [this, image, url](const ServiceReply& reply) {
            if (!reply.ok)
                m_failures.missing(url, reply.errorString);
            else if (const std::optional<QString> refused = MapImages::notAPicture(reply.body))
                m_failures.missing(url, *refused);
            else if (const Outcome written = MapImages::writePicture(image, reply.body); !written)
                m_failures.unwritten(written.failure());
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
            m_failures.missing(url, reply.errorString);
        else
            panoramaArrived(url, reply);
        rowDone();
    });
}

void SinglePointImages::panoramaArrived(const QString& url, const ServiceReply& reply)
{
    // A short body is the service saying it has no panorama here: the placeholder
    // instead. A longer one that is no picture is a failure of its own, and the
    // placeholder stands in for it too.
    QByteArray bytes = MapImages::panoramaBytes(reply.body, m_placeholder);
    if (bytes == reply.body) {
        if (const std::optional<QString> refused = MapImages::notAPicture(reply.body)) {
            m_failures.missing(url, *refused);
            bytes = m_placeholder;
        }
    }
    if (const Outcome written = MapImages::writePicture(m_panoramaFile, bytes); !written)
        m_failures.unwritten(written.failure());
}

void SinglePointImages::rowDone()
{
    // A row without a picture is no step: the gauge counts the pictures fetched.
    m_job->setDone(++m_fetched);
    nextRow();
}

void SinglePointImages::finish(const Outcome& outcome)
{
    Job* job = m_job;
    m_job = nullptr;
    m_rows = TakenRows();
    job->finish(outcome);
    job->deleteLater();
    m_run.end();
    // A failure that ended the run is said and the folder stays shut; pictures
    // and files that failed on single rows are said after the folder with the
    // others opened.
    m_run.report(outcome, m_folder);
    if (outcome && !m_failures.isEmpty())
        m_run.report(m_failures.outcome(), QString());
    emit finished();
}
