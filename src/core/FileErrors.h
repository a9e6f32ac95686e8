#pragma once

// Why a file or folder could not be written, in words the user reads: "没有写入
//权限", "磁盘已满", … The system's own text is kept beside a reason it does not
// name, and a failure the file layer could not explain ("Unknown error") is
// explained by looking at the folder itself.

#include "Failure.h"

#include <QString>

class QFileDevice;

namespace FileErrors {

// The reason `file` failed, for a message "path：reason". `path` is the file
// the user knows (a list, not the temporary written beside it).
QString reason(const QFileDevice& file, const QString& path);

// The same for a system error text (QFileDevice::errorString() and friends).
QString reasonOf(const QString& systemText, const QString& path);

// The failure of writing `path`: "path：reason".
Failure writeFailure(const QFileDevice& file, const QString& path);

// Empty when a file can be made in `folder`; else why not.
QString folderProblem(const QString& folder);

} // namespace FileErrors
