#pragma once

// Every file dialog of the program goes through here. Tests queue the next
// answer (a file name, or an empty string for Cancel) instead of seeing a window.

#include <QString>
#include <QStringList>

class QWidget;

namespace FileDialog {

// The chosen file name, empty when the user cancelled. `filter` uses Qt's form,
// e.g. "文本文件(*.txt)".
QString getSaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                        const QString& proposedName = QString());
QString getOpenFileName(QWidget* parent, const QString& caption, const QString& filter);

// A save dialog with a list of filters: `*filterIndex` (1-based) is the one
// shown first and, when the user confirms, the one left selected.
QString getSaveFileName(QWidget* parent, const QString& caption, const QStringList& filters, int* filterIndex,
                        const QString& proposedName);

// The folder picker: the chosen folder, empty when the user cancelled.
// `startFolder` is preselected when it exists; otherwise nothing is.
QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& startFolder);

// Test support: the next dialogs answer these names in order, without a window.
void setTesting(bool on);
void queueAnswer(const QString& fileName, int filterIndex = 0); // 0: keep the index
// The caption and proposed name (a picker's start folder) of the last dialog asked for.
QString lastCaption();
QString lastProposedName();
void clearAnswers();

} // namespace FileDialog
