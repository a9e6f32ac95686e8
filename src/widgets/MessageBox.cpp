#include "MessageBox.h"

#include <QMessageBox>
#include <QQueue>
#include <QWidget>

namespace MessageBox {

namespace {
bool s_recording = false;
QList<Shown> s_shown;
QQueue<bool> s_answers;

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

bool question(QWidget* parent, const QString& title, const QString& text)
{
    if (s_recording) {
        s_shown.append(Shown{title, text});
        return !s_answers.isEmpty() && s_answers.dequeue();
    }
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void setRecording(bool on)
{
    s_recording = on;
    s_shown.clear();
    s_answers.clear();
}

void queueAnswer(bool yes)
{
    s_answers.enqueue(yes);
}

QList<Shown> recorded()
{
    return s_shown;
}

QList<Shown> takeRecorded()
{
    QList<Shown> out = s_shown;
    s_shown.clear();
    return out;
}

} // namespace MessageBox
