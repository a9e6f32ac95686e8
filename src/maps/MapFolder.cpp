/*
 * Chooses the folder for generated maps and joins file names to it with exactly one slash.
 */
#include "MapFolder.h"

#include "core/DataDir.h"

#include <QFileInfo>

namespace MapFolder {

namespace {
QString withSeparator(QString folder)
{
    // Extra trailing slashes are removed but a lone "/" stays, so "a//" becomes "a/".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}
} // namespace

QString settle(const QString& mapPaths, const DataDir& dataDir)
{
    // Empty text, or text that names no folder, falls back to the data folder's map folder.
    if (!mapPaths.isEmpty() && QFileInfo(mapPaths).isDir())
        return withSeparator(mapPaths);
    return withSeparator(dataDir.mapFolder());
}

QString file(const QString& folder, const QString& name)
{
    return withSeparator(folder) + name;
}

} // namespace MapFolder
