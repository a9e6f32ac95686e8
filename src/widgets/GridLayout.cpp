/*
 * Reads and writes a ResultGrid's column layout in an INI file under section "txlgrid". There is
 * one key per column, the grid's object name plus "." plus the column field, holding seven
 * comma-separated integers in Value order. A further key holds the row height. currentValues
 * gathers a column's present values from header and grid, and parseValues lays the file's numbers
 * over them. restore applies widths, visibility and extras column by column, then moves sections
 * by stored position, then sets the row height. save writes every column's current values and the
 * row height.
 */
#include "GridLayout.h"

#include "ResultGrid.h"
#include "core/IniFile.h"
#include "core/StoreViewModel.h"

#include <QHeaderView>

#include <algorithm>

namespace GridLayout {

namespace {
const QString Section = QStringLiteral("txlgrid");
const QString DefaultKey = QStringLiteral("(Default)");
// ValueCount is 7, the number of integers per column key.
enum Value { Position, Width, SortMarker, Visible, SortIndex, DropDownRows, DropDownWidth, ValueCount };

QString keyOf(const ResultGrid* grid, int logical)
{
    return grid->objectName() + QLatin1Char('.') + grid->viewModel()->columns().at(logical).field;
}

QVector<int> currentValues(const ResultGrid* grid, int logical)
{
    const QHeaderView* header = grid->horizontalHeader();
    const QVector<int> extras = grid->layoutExtras(logical);
    // The extras map as index 0 SortMarker, 1 SortIndex, 2 DropDownRows and 3 DropDownWidth; a
    // missing extra reads as 0.
    return {header->visualIndex(logical),
            grid->columnWidthOf(logical),
            extras.value(0),
            grid->isColumnHidden(logical) ? 0 : 1,
            extras.value(1),
            extras.value(2),
            extras.value(3)};
}
} // namespace

QVector<int> parseValues(const QString& text, const QVector<int>& current)
{
    QVector<int> values = current;
    // The vector is padded with zeros or cut to exactly seven values.
    values.resize(ValueCount);
    const QStringList parts = text.split(QLatin1Char(','));
    // Text "3, 80,,1" over current {0,100,0,1,0,0,0} gives {3,80,0,1,0,0,0}: an empty or
    // non-numeric part keeps the current value, and parts past the seventh are ignored.
    for (int i = 0; i < ValueCount && i < parts.size(); ++i) {
        bool ok = false;
        const int v = parts.at(i).trimmed().toInt(&ok);
        if (ok)
            values[i] = v;
    }
    return values;
}

bool restore(const QString& path, ResultGrid* grid)
{
    const IniFile ini(path);
    // With no file the grid is left untouched and false is returned.
    if (!ini.exists())
        return false;
    QHeaderView* header = grid->horizontalHeader();
    const int count = header->count();
    QVector<QPair<int, int>> order; // (position, logical) of the columns the file names
    for (int logical = 0; logical < count; ++logical) {
        // Sections are only moved after this loop, so each column's current position is read
        // before any move.
        const QVector<int> now = currentValues(grid, logical);
        const QString key = keyOf(grid, logical);
        if (!ini.contains(Section, key))
            continue;
        const QVector<int> v = parseValues(ini.value(Section, key), now);
        grid->setColumnWidthOf(logical, v.at(Width));
        grid->setColumnShown(logical, v.at(Visible) != 0);
        grid->setLayoutExtras(logical, {v.at(SortMarker), v.at(SortIndex), v.at(DropDownRows), v.at(DropDownWidth)});
        order.append({v.at(Position), logical});
    }
    // Each column the file places goes to its position, lowest position first;
    // the others close up around them. A complete file gives its exact order.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Positions are clamped into the header: 99 with five columns becomes 4, and -2 becomes 0.
    // Columns with equal positions keep logical order through the stable sort.
    for (const auto& [position, logical] : order)
        header->moveSection(header->visualIndex(logical), qBound(0, position, count - 1));

    const QStringList rowDefaults = ini.value(Section, DefaultKey).split(QLatin1Char(','));
    bool ok = false;
    const int rowHeight = rowDefaults.value(0).trimmed().toInt(&ok);
    // A missing, non-numeric or non-positive height leaves the grid's row height as it is.
    if (ok && rowHeight > 0)
        grid->setUniformRowHeight(rowHeight);
    return true;
}

Outcome save(const QString& path, ResultGrid* grid)
{
    IniFile ini(path);
    // Hidden columns are written too, with visible 0.
    for (int logical = 0; logical < grid->horizontalHeader()->count(); ++logical) {
        QStringList parts;
        for (int v : currentValues(grid, logical))
            parts.append(QString::number(v));
        ini.setValue(Section, keyOf(grid, logical), parts.join(QLatin1Char(',')));
    }
    // The second number is always written as 1.
    ini.setValue(Section, DefaultKey, QString::number(grid->uniformRowHeight()) + QStringLiteral(",1"));
    return ini.save();
}

} // namespace GridLayout
