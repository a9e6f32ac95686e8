#pragma once

// A waiting list file with a journal of its finished leading lines. A pass
// takes lines from the front of a list, one at a time; rewriting a list of a
// million lines after each one costs 150 ms. Instead, the journal beside the
// list (address.txt → address.done) records how many leading lines of the
// list file are done, and the file itself is rewritten only now and then.
//
// The journal names the size of the list file it belongs to; a journal whose
// size does not match (the list was rewritten by an older copy of the program,
// or by hand) is ignored. A whole rewrite removes the journal before it
// replaces the list, so a kill at any moment can repeat lines but never lose
// one. Older copies read the list file alone: they see the done lines again.

#include "Failure.h"
#include "TextList.h"

#include <QString>
#include <QStringList>

class QFile;

namespace ListJournal {

// address.txt → address.done
QString journalPath(const QString& listPath);

// The list without its done lines; `*fileLines` is the number of lines in the file.
Outcome load(const QString& path, QStringList* items, qint64* fileLines);
// Replaces the list file and drops its journal.
Outcome saveWhole(const QString& path, const QStringList& items);
Outcome saveWhole(const QString& path, const TextList::LineSource& lines);
// The first `done` lines of the list file are done. `journal`, when given,
// stays open between calls (a pass writes it once per item).
Outcome markDone(const QString& path, qint64 done, QFile* journal = nullptr);

} // namespace ListJournal
