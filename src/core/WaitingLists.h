#pragma once

// The waiting lists of a lookup tab and the files that keep them across a
// restart: the forward tab's addresses and other-info lines (paired line by
// line, see PairedLists), the reverse tab's coordinate lines. It loads them,
// makes the paired edits, and keeps the files up to date:
//
// - a short while after every change (a few hundred milliseconds, up to a few
//   seconds while a list of a million lines keeps changing; changes in between
//   written together), so typed and pasted lines survive a crash;
// - at save(), which a pass calls around every step and the window at close:
//   lines gone from the front are only journalled, anything else rewrites the
//   list (see ListJournal); save(true) rewrites every list;
// - never before load(): a list not yet loaded would wipe its file.
//
// The lists are written as one group, so that after a kill at any moment each
// line is still in its file (or was taken by a pass, which stores its row
// before the line leaves) and the lists still line up. A prompt write that
// fails says so through writeFailed() and is tried again at the next change.

#include "Failure.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QFile;
class QTimer;
class TextListModel;

class WaitingLists : public QObject
{
    Q_OBJECT

public:
    // `paths`: the list files, the waiting list's first (its journal holds the
    // record of the whole group), then its partners'.
    explicit WaitingLists(const QStringList& paths, QObject* parent = nullptr);
    ~WaitingLists() override;

    int size() const { return int(m_lists.size()); }
    // The waiting list is list 0.
    TextListModel* list(int i = 0) const { return m_lists.at(i); }
    QVector<TextListModel*> partners() const { return m_lists.mid(1); }
    QString path(int i = 0) const { return m_paths.at(i); }
    // Whether the lists are paired while no partner holds a line (the
    // addresses and their other info: always; a list whose only partner is
    // kept off screen: only while that partner is in use, so that a sorted
    // list without links keeps adding at its sorted places).
    void setPairedWhenUnused(bool paired);

    // The lines from their files (a missing file is an empty list). The first
    // failure stops; after a load without failure every change is written.
    Outcome load();
    bool isLoaded() const { return m_loaded; }
    // Brings the files up to date now (nothing before load()). The first
    // failure stops and is returned, not signalled: the caller reports it.
    // `whole`: every file rewritten; else lines gone from the front since the
    // last write are only journalled.
    Outcome save(bool whole = false);
    // A prompt write is waiting for its moment.
    bool writePending() const;

    // The paired edits (see PairedLists).
    void add(const QString& line);
    // Pasted text: one line of the lists per line of the text (a break at the
    // very end starts none), joined as an import's block (PairedLists::appendLines)
    // and written like one. Returns the number of lines.
    int paste(const QString& text);
    void deduplicate();
    void removeRows(const QList<int>& rows);
    void clear();
    // An import's staged lines join the ends of the first `lists` lists
    // together, the partners first filled up to the waiting list.
    void appendStaged(int lists);
    // Lines put back at the end, one row per line pair (see PairedLists::putBack);
    // returns what takes them out again.
    std::function<void()> putBack(const QVector<QStringList>& rows);

signals:
    // A prompt write failed: `path` is the list file it failed on (never a
    // file the program keeps beside it), the failure names it and the reason.
    // The changes are kept and written again at the next change.
    void writeFailed(const QString& path, const Failure& failure);
    // `path` holds its list as of now (after a prompt write or save()).
    void written(const QString& path);

private:
    void rowsRemoved(int list, int first, int last);
    void listChanged(int list);
    void scheduleWrite(int list);
    // The lists are paired while they always are or a partner holds a line.
    void updatePairing();
    // The prompt write: every list changed since its last write.
    void writeChanged();
    // Brings the list files up to date, in one step a kill cannot split: a
    // journal entry for a list whose lines have only left its front since its
    // file was written, else its whole file. On failure `*failedList` is the
    // list it is about.
    Outcome writeLists(bool whole, int* failedList);

    QStringList m_paths;
    QVector<TextListModel*> m_lists;
    bool m_loaded = false;
    // Per list, how its file stands (see ListJournal).
    struct FileState
    {
        bool onDisk = false;     // the file holds the list as of its last write
        bool rewrite = true;     // changed in any other way than lines leaving its front
        qint64 fileLines = 0;    // lines in the file
        qint64 done = 0;         // leading lines of the file the journal marks done
        qint64 frontRemoved = 0; // lines gone from the front since the last write
        qint64 bytes = -1;       // the file's size after the last write
        // kept open between items; the first list's is the record of all
        std::shared_ptr<QFile> journal;
    };
    QVector<FileState> m_files;
    QVector<bool> m_changed; // per list: changed since its file was last written
    bool m_pairedWhenUnused = true;
    QTimer* m_writeTimer = nullptr;
};
