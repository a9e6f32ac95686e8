#pragma once

// A grid's layout file: section "txlgrid", one key per column ("DBGridEh1.baiduaddress")
// holding seven integers — display position, width, sort marker, visible,
// sort index, drop-down rows, drop-down width — and "(Default)" holding the row
// height and the lines per row. Restoring keeps a column's current value
// wherever the file has none or no number; saving rewrites these keys and keeps
// every other key of the file.

#include "core/Failure.h"

#include <QString>
#include <QVector>

class ResultGrid;

namespace GridLayout {

// The seven values of a column key; `current` supplies what is missing or not a number.
QVector<int> parseValues(const QString& text, const QVector<int>& current);

bool restore(const QString& path, ResultGrid* grid);
Outcome save(const QString& path, ResultGrid* grid);

} // namespace GridLayout
