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
//
// Lists paired line by line (the addresses and their other-info lines) are a
// group: the journal of the first list holds one record for all of them (each
// list's done lines and file size), written in one write, so that a kill can
// never leave one list a line ahead of the other. A whole rewrite within a
// group first writes the new files beside the lists (address.txt.new), then a
// record that names their sizes and says they are being put in place, then
// moves them over the lists; a load that finds such a record finishes the
// move. The other lists keep their own journals as well, for older copies,
// which read those; this program reads them only where the group's record
// says nothing (a record written by an older copy).

#include "Failure.h"
#include "TextList.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QFile;

namespace ListJournal {

// address.txt → address.done
QString journalPath(const QString& listPath);

// The list without its done lines; `*fileLines` is the number of lines in the file.
Outcome load(const QString& path, QStringList* items, qint64* fileLines);
// Replaces the list file and drops its journal.
Outcome saveWhole(const QString& path, const QStringList& items);
// The first `done` lines of the list file are done. `journal`, when given,
// stays open between calls (a pass writes it once per item).
Outcome markDone(const QString& path, qint64 done, QFile* journal = nullptr);

// Where a list file of a group stands.
struct Mark
{
    qint64 lines = 0; // lines in the file
    qint64 done = 0;  // leading lines done
    qint64 bytes = 0; // the file's size
};

// One list of a group as a write hands it over.
struct GroupList
{
    QString path;
    // Rewritten whole with `lines` (`lineCount` of them); else `mark` is the
    // file as it stands with its done lines now.
    bool whole = false;
    TextList::LineSource lines;
    qint64 lineCount = 0;
    Mark mark;
    QFile* ownJournal = nullptr; // the list's own journal, kept open between items
};

// Loads a group, the first list first, and hands each list to `take` as soon
// as it is read (so that only one list at a time is held as strings): its
// index, the lines not done and the file's mark. A list whose file is missing
// is left out. The first failure stops.
using TakeList = std::function<void(int list, QStringList& lines, const Mark& mark)>;
Outcome loadGroup(const QStringList& paths, const TakeList& take);
// Writes a group: the whole rewrites and the done lines of all its lists, such
// that a kill at any moment leaves the lists lined up. `record` is the group's
// journal (the first list's), kept open between items. On success every
// list's `mark` is as the files now stand; on failure `*failedList` (when
// given) is the list the failure is about.
Outcome writeGroup(QVector<GroupList>& lists, QFile* record, int* failedList = nullptr);

// Test support: `hook` runs before every step of a write that changes a file
// (a new list file, a record, a move, a removal), so that a test can end the
// process between any two of them. Empty: none.
void setBeforeEachStep(std::function<void()> hook);

} // namespace ListJournal
