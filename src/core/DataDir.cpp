#include "DataDir.h"

#include <QDir>

DataDir::DataDir(const QString& appDir)
    : m_appDir(QDir::cleanPath(appDir))
    , m_path(m_appDir + QStringLiteral("/db"))
{
}

bool DataDir::ensureMapFolder() const
{
    return QDir().mkpath(mapFolder());
}
