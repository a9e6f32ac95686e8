#pragma once

// Writes the program makes on its own (a waiting list after an edit, an entry
// history, a settings or layout file) fail without anyone watching. Each such
// failure is said once: the first failure of a file in this session shows the
// failure (its path and the reason) as a warning; later failures of the same
// file are silent until the file has been written successfully again, after
// which a new failure is said again. A successful write passed in here is what
// re-arms its file.

#include "core/Failure.h"

#include <QString>

class QWidget;

namespace WriteFailures {

// Reports the outcome of writing `path` as above. Returns whether it succeeded.
bool report(QWidget* parent, const QString& path, const Outcome& outcome);

// Test support: every file counts as never failed.
void reset();

} // namespace WriteFailures
