#pragma once

// One running copy of the program per data folder. Two copies on one folder
// would look up the same waiting lines twice and overwrite each other's lists,
// so the first copy holds a lock file in the folder for as long as it runs. A
// lock left behind by a copy that was killed is taken over.

#include "DataDir.h"
#include "Failure.h"

#include <QLockFile>

class DataDirLock
{
public:
    explicit DataDirLock(const DataDir& dir);

    // Takes the lock, or fails naming the folder and the copy that holds it. A
    // folder where no lock file can be written (read-only) is no failure here.
    Outcome acquire();
    bool isLocked() const { return m_lock.isLocked(); }

    static QString fileName() { return QStringLiteral("reviv.lock"); }

private:
    DataDir m_dir;
    QLockFile m_lock;
};
