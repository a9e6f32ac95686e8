/*
 * Adds two buttons to a result panel's strip; a click loads the grid's selected rows as points
 * into a distance window. The click turns the selection, in grid order, into rowids through the
 * view's query. It then reads address, longitude, latitude and id for those rowids from the store,
 * loads the window with the source flag and shows it application-modal.
 */
#include "DistanceButtons.h"

#include "DistancePointsWindow.h"
#include "core/ResultStore.h"
#include "core/StoreColumns.h"
#include "core/StoreViewModel.h"
#include "widgets/MessageBox.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"

#include <QHBoxLayout>
#include <QPushButton>

// The points come from forward or reverse rows; both tables name these columns alike.
namespace Source = StoreColumns::Geocoding;

DistanceButtons::DistanceButtons(ResultGridPanel* panel, const DistanceButtonNames& names,
                                 DistancePointsWindow* straight, DistancePointsWindow* driving)
    : QObject(panel)
    , m_panel(panel)
    , m_sourceFlag(names.sourceFlag)
{
    QHBoxLayout* strip = panel->strip();
    auto add = [&](const QString& name, const QString& caption, const QString& hint, DistancePointsWindow* window) {
        auto* button = new QPushButton(caption, panel);
        button->setObjectName(name);
        button->setToolTip(hint);
        // As narrow as the caption allows: the strip already sets the window's width.
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(caption) + 24);
        // Each call inserts before the last item, so the driving button, added second, sits to the
        // right of the straight one.
        strip->insertWidget(strip->count() - 1, button); // before the closing stretch
        connect(button, &QAbstractButton::clicked, this, [this, window] { open(window); });
    };
    add(names.straight, QStringLiteral("测距"), names.straightHint, straight);
    add(names.driving, QStringLiteral("行驶测距"), QStringLiteral("行驶距离和耗时"), driving);
}

void DistanceButtons::open(DistancePointsWindow* window)
{
    ResultGrid* grid = m_panel->grid();
    const StoreViewModel* model = grid->viewModel();
    const RowRanges ranges = grid->selectedRanges(ResultGrid::RangeOrder::Grid);
    qint64 n = 0;
    // Sums the rows of every range: for example, ranges (2,4) and (7,7) give 3 + 1 = 4.
    for (const auto& [first, last] : ranges)
        n += last - first + 1;
    if (n < 2 || !model->isOpen()) {
        MessageBox::information(m_panel, m_panel->window()->windowTitle(), QStringLiteral("请至少选择两行记录"));
        return;
    }
    // The rows as they are at the click, read by their rowids.
    const Result<QVector<qint64>> ids = model->query().rowIds(ranges);
    if (!MessageBox::failure(m_panel, ids.outcome()))
        return;
    const QStringList fields{Source::Address, Source::Longitude, Source::Latitude, Source::Id};
    QVector<ChosenPoint> points;
    const Outcome read = m_panel->store()->readRows(
        m_panel->description().table, fields, *ids, [&](qsizetype, const QVector<QVariant>& values) {
            // A field missing from a row reads as an empty QVariant, so it gives empty text rather
            // than failing.
            points.append({values.value(0).toString(),
                           values.value(1).toString() + QLatin1Char(',') + values.value(2).toString(),
                           values.value(3).toString()});
            return true;
        });
    if (!MessageBox::failure(m_panel, read))
        return;
    window->load(points, m_sourceFlag);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->raise();
    window->activateWindow();
}
