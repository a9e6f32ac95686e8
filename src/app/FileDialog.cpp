/*
 * Wraps Qt's save and open file dialogs so tests can script them. Once testing is on, each call
 * takes the next queued answer instead of showing a dialog, and an empty queue answers with an
 * empty name, as a cancelled dialog does.
 */
#include "FileDialog.h"

#include <QFileDialog>
#include <QQueue>

namespace FileDialog {

namespace {
QQueue<QString> s_answers;
bool s_testing = false;
} // namespace

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& proposedName)
{
    if (s_testing)
        return s_answers.isEmpty() ? QString() : s_answers.dequeue();
    return QFileDialog::getSaveFileName(parent, caption, proposedName, filter);
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    if (s_testing)
        return s_answers.isEmpty() ? QString() : s_answers.dequeue();
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

void setTesting(bool on)
{
    s_testing = on;
    s_answers.clear();
}

void queueAnswer(const QString& fileName)
{
    // Queuing an answer switches testing on by itself.
    s_testing = true;
    s_answers.enqueue(fileName);
}

void clearAnswers()
{
    s_answers.clear();
}

} // namespace FileDialog
