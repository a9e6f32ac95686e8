/*
 * Sends every file and folder dialog either to Qt or, in testing mode, to a queue of answers. Each
 * call first records its caption and, where it has one, its proposed name or start folder, for the
 * test getters. queueAnswer turns testing on; setTesting empties the queue in both modes.
 */
#include "FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QQueue>

namespace FileDialog {

namespace {
struct Answer
{
    QString fileName;
    int filterIndex = 0;
};
QQueue<Answer> s_answers;
bool s_testing = false;
QString s_lastCaption;
QString s_lastProposed;

// An empty queue answers as Cancel. A queued index reaches the caller only when it is positive and
// the name is not empty, so index 0 or a cancel leaves *filterIndex as the caller set it.
QString takeAnswer(int* filterIndex = nullptr)
{
    if (s_answers.isEmpty())
        return QString();
    const Answer a = s_answers.dequeue();
    if (filterIndex && a.filterIndex > 0 && !a.fileName.isEmpty())
        *filterIndex = a.filterIndex;
    return a.fileName;
}
} // namespace

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& proposedName)
{
    s_lastCaption = caption;
    s_lastProposed = proposedName;
    if (s_testing)
        return takeAnswer();
    return QFileDialog::getSaveFileName(parent, caption, proposedName, filter);
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    s_lastCaption = caption;
    if (s_testing)
        return takeAnswer();
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

// `filterIndex` must point to an int: the dialog shown reads it before it opens and writes it
// afterwards.
QString getSaveFileName(QWidget* parent, const QString& caption, const QStringList& filters, int* filterIndex,
                        const QString& proposedName)
{
    s_lastCaption = caption;
    s_lastProposed = proposedName;
    if (s_testing)
        return takeAnswer(filterIndex);
    QFileDialog dialog(parent, caption, proposedName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    // No default suffix and no question before overwriting: the caller decides both.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // The index is 1-based: with filters {A, B} and *filterIndex 2, B is shown first. An index out
    // of range leaves the dialog's own default.
    if (*filterIndex >= 1 && *filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(*filterIndex - 1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // If the selected filter's text is not in the list, indexOf gives -1 and *filterIndex stays as
    // it was.
    const int chosen = int(filters.indexOf(dialog.selectedNameFilter()));
    if (chosen >= 0)
        *filterIndex = chosen + 1;
    return dialog.selectedFiles().first();
}

QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& startFolder)
{
    // A start folder that does not exist becomes empty, and lastProposedName then records that
    // empty string.
    const QString start = !startFolder.isEmpty() && QDir(startFolder).exists() ? startFolder : QString();
    s_lastCaption = caption;
    s_lastProposed = start;
    if (s_testing)
        return takeAnswer();
    return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
}

QString lastCaption()
{
    return s_lastCaption;
}

QString lastProposedName()
{
    return s_lastProposed;
}

void setTesting(bool on)
{
    s_testing = on;
    s_answers.clear();
}

void queueAnswer(const QString& fileName, int filterIndex)
{
    s_testing = true;
    s_answers.enqueue({fileName, filterIndex});
}

void clearAnswers()
{
    s_answers.clear();
}

} // namespace FileDialog
