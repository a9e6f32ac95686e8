#include "ListJournal.h"

#include "TextList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ListJournal {

QString journalPath(const QString& listPath)
{
    const QFileInfo info(listPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".done"));
}

Outcome load(const QString& path, QStringList* items, qint64* fileLines)
{
    const Outcome loaded = TextList::load(path, items);
    if (!loaded)
        return loaded;
    *fileLines = items->size();
    QFile journal(journalPath(path));
    if (!journal.open(QIODevice::ReadOnly))
        return {}; // no journal: every line waits
    const QList<QByteArray> fields = journal.readAll().trimmed().split(' ');
    bool doneOk = false;
    bool sizeOk = false;
    const qint64 done = fields.value(0).toLongLong(&doneOk);
    const qint64 size = fields.value(1).toLongLong(&sizeOk);
    // A journal of another version of the file says nothing about this one.
    if (doneOk && sizeOk && size == QFileInfo(path).size() && done > 0 && done <= items->size())
        items->remove(0, done);
    return {};
}

Outcome saveWhole(const QString& path, const QStringList& items)
{
    return saveWhole(path, [&items](const TextList::LineSink& sink) {
        for (const QString& item : items)
            sink(item);
    });
}

Outcome saveWhole(const QString& path, const TextList::LineSource& lines)
{
    const QString journal = journalPath(path);
    if (QFile::exists(journal) && !QFile::remove(journal))
        return {FailureKind::FileCreate, QDir::toNativeSeparators(journal) + QStringLiteral("：无法删除")};
    return TextList::save(path, lines);
}

Outcome markDone(const QString& path, qint64 done, QFile* journal)
{
    // The journal is one record of fixed width, written over itself in one
    // write: a kill leaves the old record or the new one. It is not synced to
    // the disk (a sync costs more than the whole item): what a power cut can
    // lose is a journal entry, which repeats lines, never loses them.
    QFile own;
    QFile* file = journal ? journal : &own;
    if (!file->isOpen()) {
        file->setFileName(journalPath(path));
        if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
            return {FailureKind::FileCreate, QDir::toNativeSeparators(path) + QStringLiteral("（完成记录 ")
                                                 + QDir::toNativeSeparators(file->fileName()) + QStringLiteral("）：")
                                                 + file->errorString()};
    }
    const QByteArray record = QByteArray::number(done).rightJustified(19, '0') + ' '
                              + QByteArray::number(QFileInfo(path).size()).rightJustified(19, '0') + "\r\n";
    if (file->seek(0) && file->write(record) == record.size())
        return {};
    const QString reason = file->errorString();
    file->close();
    return {FailureKind::FileCreate, QDir::toNativeSeparators(path) + QStringLiteral("（完成记录 ")
                                         + QDir::toNativeSeparators(file->fileName()) + QStringLiteral("）：")
                                         + reason};
}

} // namespace ListJournal
