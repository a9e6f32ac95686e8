#pragma once

// Where generated map images and pages go: the folder named by "mappaths" in
// db/setmap.ini when that folder exists, else db/map in the data folder.

#include <QString>

class DataDir;

namespace MapFolder {

// The folder for this run, ending in exactly one "/".
QString settle(const QString& mapPaths, const DataDir& dataDir);

// The folder joined to a file name with one separator between them.
QString file(const QString& folder, const QString& name);

} // namespace MapFolder
