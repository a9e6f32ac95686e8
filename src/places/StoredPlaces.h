#pragma once

// Which places of a search the store already holds, so that a search that is
// run again or goes on after a stop does not store a place twice. A place is
// known by its uid, or, without one, by its name and point; a search by its
// keyword and its area (the circle's centre and radius, the rectangle, or the
// city), as its rows carry them.

#include "PlaceSearch.h"
#include "core/Failure.h"
#include "core/ResultStore.h"

#include <QSet>
#include <QString>
#include <QVector>

namespace StoredPlaces {

// What tells a place row from another of the same search.
QString keyOf(const StoreRow& row);

// The keys of the rows of t_place stored for `search`.
Result<QSet<QString>> keysOf(ResultStore* store, const PlaceSearchColumns& search);

// `rows` without those whose key is in `known` or comes earlier in `rows`.
QVector<StoreRow> newRows(const QVector<StoreRow>& rows, const QSet<QString>& known);

} // namespace StoredPlaces
