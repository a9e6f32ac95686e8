/*
 * Shows colour dialogs, or in testing mode answers them from a queue; the initial colour is
 * recorded and set on the dialog in both modes.
 */
#include "ColourDialog.h"

#include <QColorDialog>
#include <QQueue>

namespace ColourDialog {

namespace {
bool s_testing = false;
QQueue<std::optional<QColor>> s_answers;
QColor s_lastInitial;
} // namespace

std::optional<QColor> choose(QColorDialog* dialog, const QColor& initial)
{
    s_lastInitial = initial;
    dialog->setCurrentColor(initial);
    if (s_testing)
        return s_answers.isEmpty() ? std::nullopt : s_answers.dequeue();
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog->selectedColor();
}

void setTesting(bool on)
{
    s_testing = on;
    s_answers.clear();
}

void queueAnswer(const std::optional<QColor>& colour)
{
    // Queueing an answer turns testing on by itself, while setTesting always empties the queue.
    s_testing = true;
    s_answers.enqueue(colour);
}

QColor lastInitial()
{
    return s_lastInitial;
}

} // namespace ColourDialog
