#pragma once

// Every message box of the program goes through here. In tests the boxes are
// not shown: their title and text are recorded and the call returns at once
// (a question with the answer queued for it), so no test blocks on a modal window.

#include "core/Failure.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace MessageBox {

struct Shown
{
    QString title;
    QString text;
};

// An information box with one OK button. `onTop` keeps it above all other windows.
void information(QWidget* parent, const QString& title, const QString& text, bool onTop = false);
// A warning box with one OK button.
void warning(QWidget* parent, const QString& title, const QString& text);
// A yes/no question ("是" / "否", "否" the default); true when the answer is "是".
bool question(QWidget* parent, const QString& title, const QString& text);
// The failure of an operation the user started, as a warning titled with the
// window's caption ("类型：" kind, "信息：" message); nothing when it succeeded.
// Returns whether it succeeded.
bool failure(QWidget* parent, const Outcome& outcome);

// Test support: record instead of showing.
void setRecording(bool on);
QList<Shown> recorded();
QList<Shown> takeRecorded();
// The next recorded question answers `yes`; one with no answer queued answers "否".
void queueAnswer(bool yes);

} // namespace MessageBox
