#pragma once

// The tables of the result store, as the program ships them (resources/schema.sql,
// built into the program): the one description from which a fresh store is made
// and against which an existing one is checked.

#include "Failure.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace StoreSchema {

// The statements of the schema, in order.
QStringList statements();

// Creates a store with every table at `path` (written beside it and renamed
// into place, so a failure leaves no half-made file behind). An existing file
// is replaced.
Outcome create(const QString& path);

// The file needs a fresh store: it is missing or has no byte at all.
bool needsCreating(const QString& path);

// Adds to an existing store the columns that later versions of the program
// added to its tables (ALTER TABLE … ADD COLUMN, so every row is kept and the
// new cells are empty). A column already there is left alone; a table that is
// missing is left to check() to name. A failure names the table and why.
Outcome upgrade(const QSqlDatabase& db);

// Every table of the schema exists in `db` with at least its columns (names
// compared without regard to letter case). A failure names what is missing.
Outcome check(const QSqlDatabase& db);

} // namespace StoreSchema
