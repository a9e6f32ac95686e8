#pragma once

// Input as a person gives it while the program is busy: queued behind what the
// program is doing, taking effect only when the running job lets input through.

#include <QCoreApplication>
#include <QMouseEvent>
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
