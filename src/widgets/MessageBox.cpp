/*
 * Shows the program's message boxes, or in recording mode records each title and text and returns
 * at once. The recording state lives in file-level statics: a flag, the list of boxes recorded,
 * and a queue of answers with optional callbacks. setRecording clears both lists each time it is
 * switched, on or off. A recorded question takes its answer from the front of the queue.
 */
#include "MessageBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace MessageBox {

namespace {
bool s_recording = false;
QList<Shown> s_shown;
struct Answer
{
    int button;
    std::function<void()> whenAsked;
};
QList<Answer> s_answers;

void show(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text, bool onTop)
{
    if (s_recording) {
        s_shown.append(Shown{title, text});
        return;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    if (onTop)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
}
// A question in a test: recorded, answered by the next queued answer or `fallback`.
int recordedAnswer(const QString& title, const QString& text, int fallback)
{
    // The question is recorded before it is answered, also when the fallback answers it; whenAsked
    // runs before the answer is returned.
    s_shown.append(Shown{title, text});
    if (s_answers.isEmpty())
        return fallback;
    const Answer answer = s_answers.takeFirst();
    if (answer.whenAsked)
        answer.whenAsked();
    return answer.button;
}
} // namespace

void information(QWidget* parent, const QString& title, const QString& text, bool onTop)
{
    show(parent, QMessageBox::Information, title, text, onTop);
}

void warning(QWidget* parent, const QString& title, const QString& text)
{
    show(parent, QMessageBox::Warning, title, text, false);
}

bool failure(QWidget* parent, const Outcome& outcome)
{
    if (outcome)
        return true;
    warning(parent, parent ? parent->window()->windowTitle() : QString(), outcome.failure().text());
    return false;
}

int ask(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons)
{
    const int last = int(buttons.size()) - 1;
    // A queued answer is clamped to the buttons given: with three buttons, a queued 7 gives 2.
    if (s_recording)
        return qBound(0, recordedAnswer(title, text, last), last);
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> added;
    for (int i = 0; i < buttons.size(); ++i)
        added.append(box.addButton(buttons.at(i), i == last ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
    if (!added.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton*>(added.first()));
    box.exec();
    const int chosen = int(added.indexOf(box.clickedButton()));
    return chosen < 0 ? last : chosen;
}

bool question(QWidget* parent, const QString& title, const QString& text)
{
    // Fallback 1 makes an unanswered recorded question a no; queueAnswer(true) queues 0, the yes.
    if (s_recording)
        return recordedAnswer(title, text, 1) == 0;
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void setRecording(bool on)
{
    s_recording = on;
    s_shown.clear();
    s_answers.clear();
}

void queueAnswer(int button, std::function<void()> whenAsked)
{
    s_answers.append(Answer{button, std::move(whenAsked)});
}

void queueAnswer(bool yes)
{
    queueAnswer(yes ? 0 : 1);
}

QList<Shown> recorded()
{
    return s_shown;
}

QList<Shown> takeRecorded()
{
    // Hands over what was recorded and starts a fresh list, while recorded() leaves the list in
    // place.
    QList<Shown> out = s_shown;
    s_shown.clear();
    return out;
}

} // namespace MessageBox
