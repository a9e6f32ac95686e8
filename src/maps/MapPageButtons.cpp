#include "MapPageButtons.h"

#include "MapFolder.h"
#include "MapPage.h"
#include "core/StoreViewModel.h"
#include "service/ServiceConfig.h"
#include "widgets/MessageBox.h"
#include "widgets/ProgressPanel.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QUrl>

MapPageButtons::MapPageButtons(ResultGridPanel* panel, const AppContext& context)
    : QObject(panel)
    , m_panel(panel)
    , m_context(context)
{
    const GridDescription& desc = panel->description();
    if (desc.mapPageButton.isEmpty() || !MapPageBuilder::tabOfTable(desc.table))
        return;
    QHBoxLayout* strip = panel->strip();
    m_button = new QPushButton(QStringLiteral("动态地图"), panel);
    m_button->setObjectName(desc.mapPageButton);
    m_button->setToolTip(QStringLiteral("生成单点动态地图"));
    strip->insertWidget(strip->count() - 1, m_button); // before the closing stretch
    connect(m_button, &QAbstractButton::clicked, this, &MapPageButtons::mapPageClick);

    // The tab's busy label may be there already (the place search says it too).
    m_busy = desc.busyLabel.isEmpty() ? nullptr : panel->findChild<QLabel*>(desc.busyLabel);
    if (!m_busy) {
        m_busy = new QLabel(desc.busyText, panel);
        m_busy->setObjectName(desc.busyLabel);
        strip->insertWidget(strip->count() - 1, m_busy);
    }
    m_busy->hide();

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
    ProgressPanel* progress = m_panel->progress();
    ResultGrid* grid = m_panel->grid();
    const StoreViewModel* model = grid->viewModel();
    if (progress->isBusy() || !model->isOpen())
        return;
    const MapPageTab tab = *MapPageBuilder::tabOfTable(m_panel->description().table);
    const MapPageLook look = MapPageLook::load(m_context.dataDir);
    const QString folder = MapFolder::settle(look.mapPaths, m_context.dataDir);
    const MapPageBuilder builder(tab, look, MapPageSources::from(ServiceConfig::load(m_context.dataDir)));

    const RowRanges ranges = grid->selectedRanges(ResultGrid::RangeOrder::Grid);
    qint64 n = 0;
    for (const auto& [first, last] : ranges)
        n += last - first + 1;
    if (n == 0)
        return;
    QVector<int> columns;
    for (const QString& field : MapPageBuilder::fields(tab))
        columns.append(model->columnOf(field));

    m_busy->show();
    progress->begin();
    qint64 i = 0; // the row's place in the selection
    qint64 left = n;
    Outcome written;
    const QDateTime started = QDateTime::currentDateTime();
    const Outcome read =
        model->query().forEachRow(ranges, columns, [&](qint64 position, const ViewQuery::Values& values) {
            grid->selectionModel()->setCurrentIndex(
                model->index(int(position - 1), qMax(0, grid->currentIndex().column())), QItemSelectionModel::NoUpdate);
            QStringList cells;
            for (const QVariant& v : values)
                cells.append(v.toString());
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
    progress->end();
    m_busy->hide();
    const Outcome failure = !written ? written : read;
    if (!failure) {
        MessageBox::failure(m_panel, failure);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
