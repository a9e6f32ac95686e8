#include "MapRun.h"

#include "core/StoreViewModel.h"
#include "widgets/MessageBox.h"
#include "widgets/ProgressPanel.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

MapRun::MapRun(ResultGridPanel* panel)
    : m_panel(panel)
{
    const GridDescription& desc = panel->description();
    // The tab's busy label may be there already (the place search says it too).
    if (desc.busyLabel.isEmpty())
        return; // a grid without map jobs
    m_busy = panel->findChild<QLabel*>(desc.busyLabel);
    if (!m_busy) {
        m_busy = new QLabel(desc.busyText, panel);
        m_busy->setObjectName(desc.busyLabel);
        QHBoxLayout* strip = panel->strip();
        strip->insertWidget(strip->count() - 1, m_busy); // before the closing stretch
        m_busy->hide();
    }
}

void MapRun::addButton(QPushButton* button) const
{
    QHBoxLayout* strip = m_panel->strip();
    const int at = m_busy ? strip->indexOf(m_busy) : -1;
    strip->insertWidget(at >= 0 ? at : strip->count() - 1, button);
}

bool MapRun::blocked() const
{
    return m_panel->progress()->isBusy() || !m_panel->viewModel()->isOpen();
}

RowRanges MapRun::selection() const
{
    return m_panel->grid()->selectedRanges(ResultGrid::RangeOrder::Grid);
}

qint64 MapRun::count(const RowRanges& ranges)
{
    qint64 n = 0;
    for (const auto& [first, last] : ranges)
        n += last - first + 1;
    return n;
}

Outcome MapRun::read(const RowRanges& ranges, const QStringList& fields,
                     const std::function<bool(qint64 position, const QStringList& values)>& sink) const
{
    const StoreViewModel* model = m_panel->viewModel();
    QVector<int> columns;
    for (const QString& field : fields)
        columns.append(model->columnOf(field));
    return model->query().forEachRow(ranges, columns, [&](qint64 position, const ViewQuery::Values& values) {
        QStringList cells;
        cells.reserve(values.size());
        for (const QVariant& v : values)
            cells.append(v.toString());
        return sink(position, cells);
    });
}

void MapRun::makeCurrent(qint64 position) const
{
    ResultGrid* grid = m_panel->grid();
    const StoreViewModel* model = m_panel->viewModel();
    if (position < 1 || position > model->rowCount())
        return;
    grid->selectionModel()->setCurrentIndex(model->index(int(position - 1), qMax(0, grid->currentIndex().column())),
                                            QItemSelectionModel::NoUpdate);
}

void MapRun::begin() const
{
    if (m_busy)
        m_busy->show();
    m_panel->progress()->begin();
}

void MapRun::end() const
{
    m_panel->progress()->end();
    if (m_busy)
        m_busy->hide();
}

void MapRun::report(const Outcome& outcome, const QString& folder) const
{
    if (!outcome) {
        MessageBox::failure(m_panel, outcome);
        return;
    }
    openFolder(folder);
}

void MapRun::openFolder(const QString& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
