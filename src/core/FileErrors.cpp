#include "FileErrors.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace FileErrors {

namespace {

// The system errors a write meets, by the code whose text the file layer shows.
const std::pair<int, const char16_t*> knownErrors[] = {
#ifdef Q_OS_WIN
    {ERROR_ACCESS_DENIED, u"没有写入权限"},
    {ERROR_WRITE_PROTECT, u"磁盘写保护"},
    {ERROR_DISK_FULL, u"磁盘已满"},
    {ERROR_HANDLE_DISK_FULL, u"磁盘已满"},
    {ERROR_SHARING_VIOLATION, u"文件正被其他程序使用"},
    {ERROR_LOCK_VIOLATION, u"文件正被其他程序锁定"},
    {ERROR_PATH_NOT_FOUND, u"文件夹不存在"},
    {ERROR_FILE_NOT_FOUND, u"文件不存在"},
    {ERROR_FILENAME_EXCED_RANGE, u"文件名太长"},
    {ERROR_INVALID_NAME, u"文件名不合法"},
#else
    {EACCES, u"没有写入权限"},
    {EPERM, u"没有写入权限"},
    {EROFS, u"只读文件系统"},
    {ENOSPC, u"磁盘已满"},
#ifdef EDQUOT
    {EDQUOT, u"超出磁盘配额"},
#endif
    {ENOENT, u"文件夹不存在"},
    {ENOTDIR, u"路径中有同名文件而非文件夹"},
    {EISDIR, u"同名的文件夹已存在"},
    {ENAMETOOLONG, u"文件名太长"},
    {EMFILE, u"打开的文件太多"},
    {ENFILE, u"打开的文件太多"},
    {ETXTBSY, u"文件正被其他程序使用"},
    {EIO, u"磁盘读写错误"},
    {EFBIG, u"文件太大"},
#endif
    {0, nullptr}};

// Looks at where the file was to go, for a failure without a system reason.
QString diagnose(const QString& path)
{
    const QFileInfo info(path);
    QFileInfo folder(info.absolutePath());
    if (!folder.exists())
        return QStringLiteral("文件夹不存在");
    if (info.exists() && info.isDir())
        return QStringLiteral("同名的文件夹已存在");
    const QStorageInfo storage(folder.absoluteFilePath());
    if (storage.isValid() && storage.isReadOnly())
        return QStringLiteral("只读文件系统");
    if (storage.isValid() && storage.bytesAvailable() == 0)
        return QStringLiteral("磁盘已满");
    if (info.exists() && !info.isWritable())
        return QStringLiteral("文件是只读的");
    return folderProblem(folder.absoluteFilePath());
}

bool isUnexplained(const QString& systemText)
{
    return systemText.isEmpty() || systemText == QLatin1String("Unknown error")
           || systemText == QStringLiteral("未知错误");
}

} // namespace

QString reasonOf(const QString& systemText, const QString& path)
{
    for (const auto& [code, name] : knownErrors) {
        if (name && systemText == qt_error_string(code))
            return QString::fromUtf16(name);
    }
    if (!isUnexplained(systemText)) {
        // A text the table does not know still says something; the folder may say more.
        const QString found = path.isEmpty() ? QString() : diagnose(path);
        return found.isEmpty() ? systemText : found + QStringLiteral("（") + systemText + QStringLiteral("）");
    }
    const QString found = path.isEmpty() ? QString() : diagnose(path);
    return found.isEmpty() ? QStringLiteral("原因不明，请检查磁盘空间和文件夹的写入权限") : found;
}

QString reason(const QFileDevice& file, const QString& path)
{
    return reasonOf(file.errorString(), path);
}

Failure writeFailure(const QFileDevice& file, const QString& path)
{
    return {FailureKind::FileCreate, QDir::toNativeSeparators(path) + QStringLiteral("：") + reason(file, path)};
}

QString folderProblem(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return QFileInfo::exists(folder) ? QStringLiteral("同名的文件已存在，不是文件夹")
                                         : QStringLiteral("文件夹不存在");
    // Permission bits do not tell it all (a read-only mount, a full disk, an
    // access list): a file is made and removed.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("reviv-probe-XXXXXX")));
    if (probe.open() && probe.write("0", 1) == 1 && probe.flush())
        return {};
    const QString text = probe.errorString();
    return isUnexplained(text) ? QStringLiteral("无法在其中创建文件") : reasonOf(text, QString());
}

} // namespace FileErrors
