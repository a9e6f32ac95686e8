/*
 * MapRun holds a result panel and its optional busy label, and offers the steps a map job runs in
 * order: takeSelection freezes the chosen rows as rowids with their view positions, read fetches
 * slices of them by rowid, makeCurrent follows progress in the grid, begin and end bracket the
 * job, and report closes the run.
 */
#include "MapRun.h"

#include "core/ResultStore.h"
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
    // Reusing a label found by name lets several map jobs of one panel share a single busy label.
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
    // Buttons go just before the busy label, so successive calls keep their order; without the
    // label they go before the strip's last item.
    const int at = m_busy ? strip->indexOf(m_busy) : -1;
    strip->insertWidget(at >= 0 ? at : strip->count() - 1, button);
}

bool MapRun::blocked() const
{
    return m_panel->progress()->isBusy() || !m_panel->viewModel()->isOpen();
}

Result<TakenRows> MapRun::takeSelection() const
{
    const StoreViewModel* model = m_panel->viewModel();
    const RowRanges ranges = m_panel->grid()->selectedRanges(ResultGrid::RangeOrder::Grid);
    const Result<QVector<qint64>> ids = model->query().rowIds(ranges);
    if (!ids)
        return ids.failure();
    TakenRows rows;
    rows.ids = *ids;
    // Positions are 1-based from each range in turn, capped at the id count; ranges (3,4) and
    // (9,9) with three ids give 4, 5 and 10.
    for (const auto& [first, last] : ranges)
        for (qint64 p = first; p <= last && rows.positions.size() < rows.ids.size(); ++p)
            rows.positions.append(p + 1);
    // Padding with zeros when the ranges cover fewer rows than ids makes makeCurrent search such
    // rows from the top.
    rows.positions.resize(rows.ids.size());
    return rows;
}

Outcome MapRun::read(const TakenRows& rows, const QStringList& fields,
                     const std::function<bool(qsizetype i, const QStringList& values)>& sink, qsizetype from,
                     qsizetype count) const
{
    // The rowid slice is read from the store, so rows stored or reordered since the click do not
    // shift it; mid with a count of -1 takes the rest.
    const QVector<qint64> ids = rows.ids.mid(from, count);
    return m_panel->store()->readRows(m_panel->description().table, fields, ids,
                                      [&](qsizetype i, const QVector<QVariant>& values) {
                                          QStringList cells;
                                          cells.reserve(values.size());
                                          for (const QVariant& v : values)
                                              cells.append(v.toString());
                                          // Adding `from` turns the index within the slice into
                                          // the place among all taken rows.
                                          return sink(from + i, cells);
                                      });
}

void MapRun::makeCurrent(const TakenRows& rows, qsizetype i) const
{
    ResultGrid* grid = m_panel->grid();
    const StoreViewModel* model = m_panel->viewModel();
    if (i < 0 || i >= rows.size())
        return;
    // Rows stored since the click may have moved the row down; it is looked
    // for a little way from where it was, and left alone when not found there.
    constexpr int Reach = 64;
    const qint64 id = rows.ids.at(i);
    const qint64 was = rows.positions.at(i) - 1;
    // The window is clipped to the view: position 100 with 130 rows searches rows 99 to 129, so
    // only rows that stayed or moved down are found.
    for (qint64 row = qMax<qint64>(0, was); row < qMin<qint64>(model->rowCount(), was + Reach); ++row) {
        if (model->rowIdAt(int(row)) != id)
            continue;
        // NoUpdate moves the current index without touching the selection; column 0 is used when
        // nothing is current.
        grid->selectionModel()->setCurrentIndex(model->index(int(row), qMax(0, grid->currentIndex().column())),
                                                QItemSelectionModel::NoUpdate);
        return;
    }
}

void MapRun::begin(Job* job) const
{
    if (m_busy)
        m_busy->show();
    m_panel->progress()->show(job);
}

void MapRun::end() const
{
    if (m_busy)
        m_busy->hide();
}

void MapRun::report(const Outcome& outcome, const QString& folder) const
{
    // A failure shows the message and opens no folder.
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
