#include "ListJournal.h"

#include "FileErrors.h"
#include "TextList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace ListJournal {

QString journalPath(const QString& listPath)
{
    const QFileInfo info(listPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".done"));
}

namespace {

// Test support: runs before every step that changes a file.
std::function<void()> s_beforeStep;

void beforeStep()
{
    if (s_beforeStep)
        s_beforeStep();
}

// The record states of a group: settled, or new files being put in place.
constexpr char settledState = 'C';
constexpr char replacingState = 'R';

QString newFilePath(const QString& listPath)
{
    return listPath + QStringLiteral(".new");
}

QByteArray field(qint64 value)
{
    return QByteArray::number(value).rightJustified(19, '0');
}

// A journal record: "done size" per list, and for a group its state. Only the
// first line counts (a longer record written before may follow it).
struct Record
{
    QVector<QPair<qint64, qint64>> marks; // (done, size) per list
    bool replacing = false;
};

Record readRecord(const QString& journal)
{
    Record record;
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly))
        return record;
    QByteArray text = file.read(4096);
    if (const qsizetype end = text.indexOf('\n'); end >= 0)
        text.truncate(end);
    const QList<QByteArray> fields = text.trimmed().split(' ');
    for (int i = 0; i + 1 < fields.size(); i += 2) {
        bool doneOk = false;
        bool sizeOk = false;
        const qint64 done = fields.at(i).toLongLong(&doneOk);
        const qint64 size = fields.at(i + 1).toLongLong(&sizeOk);
        if (!doneOk || !sizeOk || done < 0)
            break;
        record.marks.append({done, size});
    }
    record.replacing = fields.size() == record.marks.size() * 2 + 1 && fields.last() == QByteArray(1, replacingState);
    return record;
}

// The done lines a record gives a list file of `lines` lines and `size` bytes:
// none when the record belongs to another version of the file.
qint64 doneOf(const Record& record, int list, qint64 size, qint64 lines)
{
    if (list >= record.marks.size())
        return -1;
    const auto [done, recordedSize] = record.marks.at(list);
    return recordedSize == size && done <= lines ? done : -1;
}

Failure journalFailure(const QString& path, const QFile& journal, const QString& reason)
{
    return {FailureKind::FileCreate, QDir::toNativeSeparators(path) + QStringLiteral("（完成记录 ")
                                         + QDir::toNativeSeparators(journal.fileName()) + QStringLiteral("）：")
                                         + reason};
}

// The record is written over itself in one write: a kill leaves the old record
// or the new one. It is not synced to the disk (a sync costs more than the
// whole item): what a power cut can lose is a journal entry, which repeats
// lines, never loses them.
Outcome writeRecord(const QString& path, QFile* journal, const QByteArray& record)
{
    if (!journal->isOpen()) {
        journal->setFileName(journalPath(path));
        // Not truncated on opening: until the first record is written the last one stands.
        if (!journal->open(QIODevice::ReadWrite | QIODevice::Unbuffered))
            return journalFailure(path, *journal, FileErrors::reason(*journal, journal->fileName()));
    }
    beforeStep();
    if (journal->seek(0) && journal->write(record) == record.size()
        && (journal->size() <= record.size() || journal->resize(record.size())))
        return {};
    const QString reason = FileErrors::reason(*journal, journal->fileName());
    journal->close();
    return journalFailure(path, *journal, reason);
}

// A list file that could not be written. The new file beside it is the
// program's own business: the user is told about the list.
Failure listFailure(const QString& path, const QString& reason)
{
    return {FailureKind::FileCreate, QDir::toNativeSeparators(path) + QStringLiteral("：") + reason};
}

// Removes a file left beside a list; a failure is the list's.
Outcome removeBeside(const QString& file, const QString& path)
{
    QFile stray(file);
    if (!stray.exists())
        return {};
    beforeStep();
    if (!stray.remove())
        return listFailure(path, FileErrors::reason(stray, path));
    return {};
}

// Puts a new list file in place of the old one.
Outcome moveOver(const QString& fresh, const QString& path)
{
    QFile old(path);
    if (old.exists()) {
        beforeStep();
        if (!old.remove())
            return listFailure(path, FileErrors::reason(old, path));
    }
    QFile file(fresh);
    beforeStep();
    if (!file.rename(path))
        return listFailure(path, FileErrors::reason(file, path));
    return {};
}

// Brings a group's files to the state its record names: new files whose
// record says they are being put in place are the lists now, and the record
// then says they are; any other new files are from a write that never got as
// far as its record, and go.
// `*at` is the list a failure is about.
Outcome settle(const QStringList& paths, const Record& record, QFile* journal, int* at)
{
    for (int i = 0; i < paths.size(); ++i) {
        const QString& path = paths.at(i);
        *at = i;
        const QString fresh = newFilePath(path);
        if (!QFile::exists(fresh))
            continue;
        if (record.replacing) {
            if (const Outcome moved = moveOver(fresh, path); !moved)
                return moved;
        } else {
            (void)removeBeside(fresh, path); // one that stays is removed by the next write, or said there
        }
    }
    if (!record.replacing)
        return {};
    // So that new files a later write leaves behind without a record of their
    // own are never taken for these.
    QByteArray settled;
    for (const auto& [done, size] : record.marks)
        settled += field(done) + ' ' + field(size) + ' ';
    settled += settledState;
    settled += "\r\n";
    QFile own;
    *at = 0;
    return writeRecord(paths.first(), journal ? journal : &own, settled);
}

// writeGroup(), with `*at` the list a failure is about.
Outcome writeGroupAt(QVector<GroupList>& lists, QFile* record, int* at);

} // namespace

Outcome load(const QString& path, QStringList* items, qint64* fileLines)
{
    const Outcome loaded = TextList::load(path, items);
    if (!loaded)
        return loaded;
    *fileLines = items->size();
    // A journal of another version of the file says nothing about this one.
    const qint64 done = doneOf(readRecord(journalPath(path)), 0, QFileInfo(path).size(), items->size());
    if (done > 0)
        items->remove(0, done);
    return {};
}

Outcome loadGroup(const QStringList& paths, const TakeList& take)
{
    if (paths.isEmpty())
        return {};
    const Record record = readRecord(journalPath(paths.first()));
    int at = 0;
    if (const Outcome settled = settle(paths, record, nullptr, &at); !settled)
        return settled;
    for (int i = 0; i < paths.size(); ++i) {
        const QString& path = paths.at(i);
        if (!QFile::exists(path))
            continue;
        QStringList lines;
        if (const Outcome loaded = TextList::load(path, &lines); !loaded)
            return loaded;
        const qint64 size = QFileInfo(path).size();
        qint64 done = doneOf(record, i, size, lines.size());
        // A record from an older copy covers the first list only: the others
        // have their own journals.
        if (done < 0 && i > 0)
            done = doneOf(readRecord(journalPath(path)), 0, size, lines.size());
        done = qMax<qint64>(done, 0);
        const Mark mark{lines.size(), done, size};
        lines.remove(0, done);
        take(i, lines, mark);
    }
    return {};
}

Outcome writeGroup(QVector<GroupList>& lists, QFile* record, int* failedList)
{
    int at = 0;
    const Outcome written = writeGroupAt(lists, record, &at);
    if (!written && failedList)
        *failedList = at;
    return written;
}

namespace {

Outcome writeGroupAt(QVector<GroupList>& lists, QFile* record, int* at)
{
    if (lists.isEmpty())
        return {};
    const QString& first = lists.first().path;
    auto recordOf = [&lists](char state) {
        QByteArray out;
        for (const GroupList& list : lists)
            out += field(list.mark.done) + ' ' + field(list.mark.bytes) + ' ';
        out += state;
        out += "\r\n";
        return out;
    };
    // A write that failed halfway (a new file that could not be moved) is
    // finished first: new files are written only beside a settled group.
    if (std::any_of(lists.cbegin(), lists.cend(), [](const GroupList& list) { return list.whole; })) {
        QStringList paths;
        for (const GroupList& list : lists)
            paths.append(list.path);
        if (const Outcome settled = settle(paths, readRecord(journalPath(first)), record, at); !settled)
            return settled;
    }
    bool anyWhole = false;
    for (int i = 0; i < lists.size(); ++i) {
        GroupList& list = lists[i];
        *at = i;
        const QString fresh = newFilePath(list.path);
        if (!list.whole) {
            // A new file left by a write that never got to its record must not be taken for this one's.
            if (const Outcome removed = removeBeside(fresh, list.path); !removed)
                return removed;
            continue;
        }
        anyWhole = true;
        beforeStep();
        if (const Outcome saved = TextList::save(fresh, list.lines); !saved) {
            // Said of the list: the new file's name would mean nothing to the user.
            QString message = saved.failure().message;
            message.replace(QDir::toNativeSeparators(fresh), QDir::toNativeSeparators(list.path));
            return Failure{saved.failure().kind, message};
        }
        list.mark = Mark{list.lineCount, 0, QFileInfo(fresh).size()};
    }
    if (anyWhole) {
        *at = 0;
        if (const Outcome written = writeRecord(first, record, recordOf(replacingState)); !written)
            return written;
        for (int i = 0; i < lists.size(); ++i) {
            GroupList& list = lists[i];
            if (!list.whole)
                continue;
            *at = i;
            // The list's own journal (read by older copies) belongs to the old file.
            if (i > 0) {
                if (list.ownJournal)
                    list.ownJournal->close();
                QFile own(journalPath(list.path));
                if (own.exists()) {
                    beforeStep();
                    if (!own.remove())
                        return listFailure(list.path, QStringLiteral("完成记录 %1 无法删除：%2")
                                                          .arg(QDir::toNativeSeparators(own.fileName()),
                                                               FileErrors::reason(own, own.fileName())));
                }
            }
            if (const Outcome moved = moveOver(newFilePath(list.path), list.path); !moved)
                return moved;
        }
    }
    *at = 0;
    if (const Outcome written = writeRecord(first, record, recordOf(settledState)); !written)
        return written;
    // The other lists' own journals, for older copies; this program reads the group's record.
    for (int i = 1; i < lists.size(); ++i) {
        GroupList& list = lists[i];
        if (list.whole || list.mark.done == 0)
            continue;
        *at = i;
        QFile own;
        if (const Outcome marked = markDone(list.path, list.mark.done, list.ownJournal ? list.ownJournal : &own);
            !marked)
            return marked;
    }
    return {};
}

} // namespace

Outcome saveWhole(const QString& path, const QStringList& items)
{
    const QString journal = journalPath(path);
    if (QFile::exists(journal) && !QFile::remove(journal))
        return {FailureKind::FileCreate, QDir::toNativeSeparators(journal) + QStringLiteral("：无法删除")};
    return TextList::save(path, items);
}

void setBeforeEachStep(std::function<void()> hook)
{
    s_beforeStep = std::move(hook);
}

Outcome markDone(const QString& path, qint64 done, QFile* journal)
{
    QFile own;
    return writeRecord(path, journal ? journal : &own, field(done) + ' ' + field(QFileInfo(path).size()) + "\r\n");
}

} // namespace ListJournal
