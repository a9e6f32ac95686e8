#include "MapPageButtons.h"

#include "MapFolder.h"
#include "MapOverviewButton.h"
#include "MapPage.h"
#include "RunFailures.h"
#include "RunFileNames.h"
#include "core/RowJob.h"
#include "service/ServiceSession.h"
#include "widgets/ProgressPanel.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPushButton>

#include <memory>

MapPageButtons::MapPageButtons(ResultGridPanel* panel, const AppContext& context)
    : QObject(panel)
    , m_panel(panel)
    , m_context(context)
    , m_run(panel)
{
    const GridDescription& desc = panel->description();
    if (desc.mapPageButton.isEmpty() || !MapPageBuilder::tabOfTable(desc.table))
        return;
    m_button = new QPushButton(QStringLiteral("动态地图"), panel);
    m_button->setObjectName(desc.mapPageButton);
    m_button->setToolTip(QStringLiteral("生成单点动态地图"));
    m_run.addButton(m_button);
    connect(m_button, &QAbstractButton::clicked, this, &MapPageButtons::mapPageClick);
    // "总览地图" right after it, where the grid's rows have a precision to colour by.
    new MapOverviewButton(panel, context);

    if (QMenu* menu = panel->menu()) {
        QAction* item = new QAction(QStringLiteral("生成动态地图"), menu);
        connect(item, &QAction::triggered, this, [this] {
            m_panel->grid()->setEnabled(false);
            m_button->click();
            m_panel->grid()->setEnabled(true);
        });
        menu->insertAction(panel->columnsAction(), item);
        menu->insertSeparator(panel->columnsAction());
    }
}

void MapPageButtons::mapPageClick()
{
    if (m_run.blocked())
        return;
    const MapPageTab tab = *MapPageBuilder::tabOfTable(m_panel->description().table);
    const MapPageLook look = MapPageLook::load(m_context.dataDir);
    const QString folder = MapFolder::settle(look.mapPaths, m_context.dataDir);
    const auto builder =
        std::make_shared<const MapPageBuilder>(tab, look, MapPageSources::from(m_context.session->settings()));

    // The rows as they are at the click, each written once, whatever a pass stores meanwhile.
    const Result<TakenRows> taken = m_run.takeSelection();
    if (!taken) {
        m_run.report(taken.outcome(), QString());
        return;
    }
    if ((*taken).isEmpty())
        return;
    // The job keeps its own copy of the rows taken at the click.
    const TakenRows& rows = *taken;
    const QStringList fields = MapPageBuilder::fields(tab);
    const bool named = look.names == QLatin1String("time");
    const QDateTime started = QDateTime::currentDateTime();
    // Every row its own page: a name given before in the run gets " (2)"…; a
    // name by the time stands for a new page, so one already there is kept.
    const auto names = std::make_shared<RunFileNames>(folder, QStringList{MapPageBuilder::fileOf(QString())}, named);
    // A page that cannot be written is passed over and said at the end.
    const auto failures = std::make_shared<RunFailures>();

    auto* job = new RowJob(this);
    const MapRun run = m_run;
    job->start(rows.size(),
               [run, rows, fields, builder, folder, named, started, names, failures](RowJob::Chunk& chunk) {
                   // A few rows are read at a time; the chunk ends when its time is up.
                   while (chunk.more()) {
                       const qsizetype from = chunk.next();
                       const qsizetype end = qMin<qsizetype>(from + 32, rows.size());
                       bool stopped = false;
                       const Outcome read = run.read(
                           rows, fields,
                           [&](qsizetype i, const QStringList& cells) {
                               while (chunk.next() < i)
                                   chunk.advance(); // deleted since the click: nothing to write
                               if (!chunk.more()) {
                                   stopped = true;
                                   return false;
                               }
                               // "time" names each page by the moment it is written.
                               const QDateTime now = named ? QDateTime::currentDateTime() : started;
                               if (std::optional<MapPage> page = builder->build(cells, i, now)) { // no point: no page
                                   page->baseName = names->claim(page->baseName);
                                   if (const Outcome written = MapPageBuilder::write(*page, folder); !written)
                                       failures->unwritten(written.failure());
                               }
                               chunk.advance();
                               return true;
                           },
                           from, end - from);
                       if (!read)
                           return read;
                       while (!stopped && chunk.next() < end)
                           chunk.advance();
                       if (stopped)
                           break;
                   }
                   // The grid shows where the run is: at the last row of the chunk.
                   if (chunk.count() > 0)
                       run.makeCurrent(rows, chunk.next() - 1);
                   return Outcome();
               });
    m_run.begin(job);
    connect(job, &Job::finished, this, [this, job, folder, failures] {
        job->deleteLater();
        m_run.end();
        // A cancel keeps the pages written and opens the folder as well; pages
        // that could not be written are said after it.
        const Outcome outcome = job->failure() ? Outcome(*job->failure()) : Outcome();
        m_run.report(outcome, folder);
        if (outcome && !failures->isEmpty())
            m_run.report(failures->outcome(), QString());
    });
}
