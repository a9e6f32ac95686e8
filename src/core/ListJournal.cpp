#include "ListJournal.h"

#include "TextList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    const QString journal = journalPath(path);
    if (QFile::exists(journal) && !QFile::remove(journal))
        return {FailureKind::FileCreate, QDir::toNativeSeparators(journal) + QStringLiteral("：无法删除")};
    return TextList::save(path, items);
}

Outcome markDone(const QString& path, qint64 done)
{
    const qint64 size = QFileInfo(path).size();
    QSaveFile file(journalPath(path));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray::number(done) + ' ' + QByteArray::number(size) + "\r\n");
        if (file.commit())
            return {};
    }
    return {FailureKind::FileCreate, QDir::toNativeSeparators(path) + QStringLiteral("（完成记录 ")
                                         + QDir::toNativeSeparators(file.fileName()) + QStringLiteral("）：")
                                         + file.errorString()};
}

} // namespace ListJournal
