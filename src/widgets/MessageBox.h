#pragma once

// Every message box of the program goes through here. In tests the boxes are
// not shown: their title and text are recorded and the call returns at once (a
// question with the answer the test queued), so no test blocks on a modal window.

#include "core/Failure.h"

#include <QString>
#include <QStringList>

#include <functional>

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
// The failure of an operation the user started, as a warning titled with the
// window's caption ("类型：" kind, "信息：" message); nothing when it succeeded.
// Returns whether it succeeded.
bool failure(QWidget* parent, const Outcome& outcome);
// A yes/no question ("是" / "否", "否" the default); true for "是".
bool question(QWidget* parent, const QString& title, const QString& text);

// A question with its own buttons, the first one the default; gives the index
// of the button chosen (the last one when the box is closed without a choice).
int ask(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons);

// Test support: record instead of showing. A recorded question takes the next
// queued answer (a button of ask(); for question(), true is 是), or the last
// button (否) when none is queued; `whenAsked` runs as the question is asked
// (what the user did before answering).
void setRecording(bool on);
void queueAnswer(int button, std::function<void()> whenAsked = {});
void queueAnswer(bool yes);
QList<Shown> recorded();
QList<Shown> takeRecorded();

} // namespace MessageBox
