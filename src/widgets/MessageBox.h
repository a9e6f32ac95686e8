#pragma once

// Every message box of the program goes through here. In tests the boxes are
// not shown: their title and text are recorded and the call returns at once, so
// no test blocks on a modal window.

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

// Test support: record instead of showing.
void setRecording(bool on);
QList<Shown> recorded();
QList<Shown> takeRecorded();

} // namespace MessageBox
