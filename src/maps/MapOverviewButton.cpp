/*
 * Wires the "总览地图" button to a run that takes the selected rows, reads them in chunks into a
 * shared MapOverview on a RowJob, and on completion writes the page into the map folder. The
 * MapRun member refuses a click while another job runs, owns the selection and reports outcomes.
 * The job's reader and the finish handler hold the same overview through a shared pointer, so it
 * lives until both are done.
 */
#include "MapOverviewButton.h"

#include "MapFolder.h"
#include "MapOverview.h"
#include "MapPage.h"
#include "RunFileNames.h"
#include "core/RowJob.h"
#include "service/ServiceSession.h"
#include "widgets/ResultGridPanel.h"

#include <QAbstractButton>
#include <QDir>
#include <QPushButton>

#include <memory>

MapOverviewButton::MapOverviewButton(ResultGridPanel* panel, const AppContext& context)
    : QObject(panel)
    , m_panel(panel)
    , m_context(context)
    , m_run(panel)
{
    const std::optional<MapPageTab> tab = MapPageBuilder::tabOfTable(panel->description().table);
    // Only tables with overview fields get the button, so the places table and unknown tables get
    // none; overviewClick relies on this when it assumes a known tab.
    if (!tab || MapOverview::fields(*tab).isEmpty())
        return;
    auto* button = new QPushButton(QStringLiteral("总览地图"), panel);
    button->setObjectName(QStringLiteral("overviewMapButton"));
    button->setToolTip(QStringLiteral("在一张地图上显示所选各行的点"));
    m_run.addButton(button);
    connect(button, &QAbstractButton::clicked, this, &MapOverviewButton::overviewClick);
}

void MapOverviewButton::overviewClick()
{
    if (m_run.blocked())
        return;
    // Dereferenced without a check because the button exists only when the constructor found a
    // tab.
    const MapPageTab tab = *MapPageBuilder::tabOfTable(m_panel->description().table);
    const MapPageLook look = MapPageLook::load(m_context.dataDir);
    const QString folder = MapFolder::settle(look.mapPaths, m_context.dataDir);
    const Result<TakenRows> taken = m_run.takeSelection();
    if (!taken) {
        m_run.report(taken.outcome(), QString());
        return;
    }
    // An empty selection ends the click without a message.
    if ((*taken).isEmpty())
        return;
    const TakenRows& rows = *taken;
    const QStringList fields = MapOverview::fields(tab);
    const ServiceConfig& settings = m_context.session->settings();
    const auto overview =
        std::make_shared<MapOverview>(settings.jsApi, m_context.session->key(settings.keys).trimmed());

    auto* job = new RowJob(this);
    // The job's lambda takes its own copy of the run rather than the member.
    const MapRun run = m_run;
    job->start(rows.size(), [run, rows, fields, overview](RowJob::Chunk& chunk) {
        // Rows are read a few hundred at a time; the chunk ends when its time is up.
        while (chunk.more()) {
            // Worked case with 600 rows: the first pass reads rows 0 to 255, the inner loop
            // advances next to 256, and passes continue until the chunk's time is up or the rows
            // run out.
            const qsizetype from = chunk.next();
            const qsizetype end = qMin<qsizetype>(from + 256, rows.size());
            const Outcome read = run.read(
                rows, fields,
                [&](qsizetype, const QStringList& cells) {
                    overview->add(cells);
                    return true;
                },
                from, end - from);
            if (!read)
                return read;
            // Rows deleted since the click are passed over with the rest.
            while (chunk.next() < end)
                chunk.advance();
        }
        // Only when the chunk covered rows does the row just before next() become current.
        if (chunk.count() > 0)
            run.makeCurrent(rows, chunk.next() - 1);
        return Outcome();
    });
    m_run.begin(job);
    connect(job, &Job::finished, this, [this, job, folder, overview](Job::State state) {
        // deleteLater, not delete, because the job is still emitting this signal.
        job->deleteLater();
        m_run.end();
        if (job->failure()) {
            m_run.report(Outcome(*job->failure()), QString());
            return;
        }
        if (state != Job::State::Done)
            return; // cancelled: no page
        // The folder is made only here, after success, so a cancelled run creates nothing on disk.
        if (!QDir().mkpath(folder)) {
            m_run.report(Failure{FailureKind::FileCreate,
                                 QDir::toNativeSeparators(folder) + QStringLiteral("：无法创建地图文件夹")},
                         QString());
            return;
        }
        // A page named by the time stands for a new page: one already there is kept.
        RunFileNames names(folder, {QStringLiteral(".html")}, true);
        // The claimed base name plus ".html" is the path; MapOverview::write still refuses a file
        // that already exists.
        const QString path = MapFolder::file(folder, names.claim(MapOverview::baseName(QDateTime::currentDateTime()))
                                                         + QStringLiteral(".html"));
        m_run.report(MapOverview::write(overview->page(), path), path);
    });
}
