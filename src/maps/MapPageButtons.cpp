#include "MapPageButtons.h"

#include "MapFolder.h"
#include "MapPage.h"
#include "service/ServiceSession.h"
#include "widgets/ProgressPanel.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPushButton>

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
    ProgressPanel* progress = m_panel->progress();
    const MapPageTab tab = *MapPageBuilder::tabOfTable(m_panel->description().table);
    const MapPageLook look = MapPageLook::load(m_context.dataDir);
    const QString folder = MapFolder::settle(look.mapPaths, m_context.dataDir);
    const MapPageBuilder builder(tab, look, MapPageSources::from(m_context.session->settings()));

    const RowRanges ranges = m_run.selection();
    const qint64 n = MapRun::count(ranges);
    if (n == 0)
        return;

    m_run.begin();
    qint64 i = 0; // the row's place in the selection
    qint64 left = n;
    Outcome written;
    const QDateTime started = QDateTime::currentDateTime();
    const Outcome read =
        m_run.read(ranges, MapPageBuilder::fields(tab), [&](qint64 position, const QStringList& cells) {
            m_run.makeCurrent(position);
            // "time" names each page by the moment it is written.
            const QDateTime now = look.names == QLatin1String("time") ? QDateTime::currentDateTime() : started;
            const std::optional<MapPage> page = builder.build(cells, i++, now);
            if (!page)
                return true; // no point: no page, no step
            written = MapPageBuilder::write(*page, folder);
            if (!written)
                return false;
            return progress->step(n - left--, n);
        });
    m_run.end();
    m_run.report(!written ? written : read, folder);
}
