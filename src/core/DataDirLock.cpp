#include "DataDirLock.h"

#include <QDir>

DataDirLock::DataDirLock(const DataDir& dir)
    : m_dir(dir)
    , m_lock(dir.file(fileName()))
{
    // A running copy never gives its lock up to time; only a dead one loses it.
    m_lock.setStaleLockTime(0);
}

Outcome DataDirLock::acquire()
{
    if (m_lock.tryLock(0))
        return {};
    const QString folder = QDir::toNativeSeparators(m_dir.path());
    if (m_lock.error() != QLockFile::LockFailedError) {
        // No lock can be written (a read-only folder): no other copy can write
        // there either. The program runs on; each file it cannot write is said
        // when it is written.
        return {};
    }
    qint64 pid = 0;
    QString host;
    QString app;
    QString holder;
    if (m_lock.getLockInfo(&pid, &host, &app))
        holder = QStringLiteral("（进程 %1，计算机 %2）").arg(pid).arg(host);
    return {FailureKind::FileCreate,
            QStringLiteral("数据文件夹 %1 正被另一个运行中的 reviv 使用%2。同一个数据文件夹只能由一个 reviv 使用，"
                           "本程序将退出。")
                .arg(QDir::toNativeSeparators(m_dir.path()), holder)};
}
