#pragma once

// Requests per access key and day, kept in the store (table t_keyuse of
// db.dat, which no grid shows), so that what a key has used today survives a
// restart.

#include "Failure.h"

#include <QHash>
#include <QString>

class ResultStore;

namespace KeyUseTable {

// key -> requests on `day` (a day number of the service's calendar).
Result<QHash<QString, qint64>> load(ResultStore* store, qint64 day);
// Writes the counts of `day` as they stand now.
Outcome save(ResultStore* store, qint64 day, const QHash<QString, qint64>& counts);

} // namespace KeyUseTable
