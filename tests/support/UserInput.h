#pragma once

// Input as a person gives it: clicks posted while the program is busy (queued
// behind what the program is doing, taking effect only when the running job lets
// input through), and keys delivered where the window system delivers them.

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

// Posts a left press and release at the centre of `widget`.
inline void postClick(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

// Where the window system delivers a key: the open popup (a drop-down, a
// completer's list), else the widget with the keyboard focus.
inline QWidget* keyTarget()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

// Presses and releases `key` where a person's key press would go.
inline void pressKey(Qt::Key key, const QString& text = QString())
{
    QTest::sendKeyEvent(QTest::Click, keyTarget(), key, text, Qt::NoModifier);
}

// Types `text` one character at a time, as a keyboard (or an input method
// committing character by character) delivers it.
inline void typeText(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        const QChar c = character.at(0);
        const Qt::Key key = c.unicode() < 0x80 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        pressKey(key, character);
        i += length - 1;
    }
}
