/*
 * Places the data folder "db" under an application folder and decides at start which of two
 * folders holds it. choose() prefers a user folder whose "db" was copied from the program's one,
 * then a writable "db" beside the program, and otherwise hands an unwritable one back to the user.
 * copyData() moves such a "db" into the user folder and leaves the note that choose() reads
 * afterwards.
 */
#include "DataDir.h"

#include "DataDirLock.h"
#include "FileErrors.h"
#include "TextList.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

// Example: appDir "C:/app/" is cleaned to "C:/app", and the data path is "C:/app/db".
DataDir::DataDir(const QString& appDir)
    : m_appDir(QDir::cleanPath(appDir))
    , m_path(m_appDir + QStringLiteral("/db"))
{
}

bool DataDir::ensureMapFolder() const
{
    return QDir().mkpath(mapFolder());
}

namespace {

QString dbOf(const QString& appDir)
{
    return QDir::cleanPath(QDir(appDir).filePath(QStringLiteral("db")));
}

// Whether the user's "db" was copied from `beside` at the user's word.
bool copiedFrom(const QString& userDb, const QString& beside)
{
    QStringList source;
    // A missing, unreadable or empty note means the folder was not copied.
    if (!TextList::load(QDir(userDb).filePath(DataDir::copiedFromFile()), &source).ok() || source.isEmpty())
        return false;
    return QDir::cleanPath(source.first()) == QDir::cleanPath(beside);
}

} // namespace

DataDir::Choice DataDir::choose(const QString& programDir, const QString& userDataDir)
{
    const QString beside = dbOf(programDir);
    // Checked first, so after a copy the user folder wins even though a "db" still lies beside the
    // program.
    if (QFileInfo(dbOf(userDataDir)).isDir() && copiedFrom(dbOf(userDataDir), beside))
        return {userDataDir, {}, {}};
    if (!QFileInfo(beside).isDir())
        return {userDataDir, {}, {}};
    const QString problem = FileErrors::folderProblem(beside);
    if (problem.isEmpty())
        return {programDir, {}, {}};
    return {{}, beside, problem};
}

Outcome DataDir::copyData(const QString& fromAppDir, const QString& toAppDir)
{
    const QString from = dbOf(fromAppDir);
    const QString to = dbOf(toAppDir);
    if (QFileInfo::exists(to)) {
        // An existing target is renamed to its name plus "-" and the local time as yyyyMMddhhmmss;
        // if the rename fails, nothing is copied.
        const QString aside =
            to + QStringLiteral("-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
        if (!QDir().rename(to, aside))
            return {FailureKind::FileCreate, QStringLiteral("%1 已存在，无法改名为 %2")
                                                 .arg(QDir::toNativeSeparators(to), QDir::toNativeSeparators(aside))};
    }
    // Removes the partly built copy on any later failure; the folder set aside stays.
    const auto fail = [&to](const Failure& failure) {
        QDir(to).removeRecursively();
        return Outcome(failure);
    };
    if (!QDir().mkpath(to))
        return {FailureKind::FileCreate, QDir::toNativeSeparators(to) + QStringLiteral("：")
                                             + FileErrors::folderProblem(QFileInfo(to).absolutePath())};
    QDirIterator files(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo source(files.next());
        const QString relative = QDir(from).relativeFilePath(source.filePath());
        const QString target = QDir(to).filePath(relative);
        if (source.isDir()) {
            if (!QDir().mkpath(target))
                return fail(
                    {FailureKind::FileCreate, QDir::toNativeSeparators(target) + QStringLiteral("：")
                                                  + FileErrors::folderProblem(QFileInfo(target).absolutePath())});
            continue;
        }
        // The source's lock file is not copied, so the new folder does not start out locked.
        if (relative == DataDirLock::fileName())
            continue;
        QFile file(source.filePath());
        if (!file.copy(target))
            return fail({FailureKind::FileCreate, QDir::toNativeSeparators(target) + QStringLiteral("：")
                                                      + FileErrors::reasonOf(file.errorString(), target)});
        // A copy keeps the source's permission bits: a read-only source would stay read-only.
        QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner | QFile::ReadOwner);
    }
    // The note is written last, after every file, and a failure to write it also removes the copy.
    if (const Outcome noted = TextList::save(QDir(to).filePath(copiedFromFile()), {from}); !noted)
        return fail(noted.failure());
    return {};
}
