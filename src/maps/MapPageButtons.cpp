#include "MapPageButtons.h"

#include "MapFolder.h"
#include "MapPage.h"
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

    auto* job = new RowJob(this);
    const MapRun run = m_run;
    job->start(rows.size(), [run, rows, fields, builder, folder, named, started](RowJob::Chunk& chunk) {
        Outcome written;
        // A few rows are read at a time; the chunk ends when its time is up.
        while (written && chunk.more()) {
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
                    if (const std::optional<MapPage> page = builder->build(cells, i, now))
                        written = MapPageBuilder::write(*page, folder); // no point: no page
                    if (!written) {
                        stopped = true;
                        return false;
                    }
                    chunk.advance();
                    return true;
                },
                from, end - from);
            if (!read)
                return read;
            while (!stopped && chunk.next() < end)
                chunk.advance();
        }
        // The grid shows where the run is: at the last row of the chunk.
        if (chunk.count() > 0)
            run.makeCurrent(rows, chunk.next() - 1);
        return written;
    });
    m_run.begin(job);
    connect(job, &Job::finished, this, [this, job, folder] {
        job->deleteLater();
        m_run.end();
        // A cancel keeps the pages written and opens the folder as well.
        m_run.report(job->failure() ? Outcome(*job->failure()) : Outcome(), folder);
    });
}
