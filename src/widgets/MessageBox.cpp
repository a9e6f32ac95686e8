#include "MessageBox.h"

#include <QAbstractButton>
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

bool question(QWidget* parent, const QString& title, const QString& text)
{
    if (s_recording) {
        s_shown.append(Shown{title, text});
        return !s_answers.isEmpty() && s_answers.dequeue();
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool failure(QWidget* parent, const Outcome& outcome)
{
    if (outcome)
        return true;
    warning(parent, parent ? parent->window()->windowTitle() : QString(), outcome.failure().text());
    return false;
}

void setRecording(bool on)
{
    s_recording = on;
    s_shown.clear();
    s_answers.clear();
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

void queueAnswer(bool yes)
{
    s_answers.enqueue(yes);
}

} // namespace MessageBox
