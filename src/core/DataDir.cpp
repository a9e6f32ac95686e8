#include "DataDir.h"

#include <QDir>
#include <QFileInfo>

DataDir::DataDir(const QString& appDir)
    : m_appDir(QDir::cleanPath(appDir))
    , m_path(m_appDir + QStringLiteral("/db"))
{
}

bool DataDir::ensureMapFolder() const
{
    return QDir().mkpath(mapFolder());
}

QString DataDir::choose(const QString& programDir, const QString& userDataDir)
{
    const QFileInfo beside(QDir(programDir).filePath(QStringLiteral("db")));
    if (beside.isDir() && beside.isWritable())
        return programDir;
    return userDataDir;
}
