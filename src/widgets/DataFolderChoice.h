#pragma once

// The data folder the program starts on. A "db" beside the program that holds
// data but cannot be written is never swapped for another folder behind the
// user's back: the user is told which folder and why, and chooses to copy it to
// the user's own data folder and go on there, or to quit.

#include <QString>

class QWidget;

namespace DataFolderChoice {

// The folder whose "db" the program uses; empty when the user chose to quit
// (or the copy failed, which has been said).
QString choose(QWidget* parent, const QString& title, const QString& programDir, const QString& userDataDir);

} // namespace DataFolderChoice
