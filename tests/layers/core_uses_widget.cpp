// Must not compile: the core library gives its users no widget headers, so a
// logic file that reaches for QWidget fails at the include.

#include "core/Failure.h"

#include <QWidget>

QWidget* widgetFromCore()
{
    return nullptr;
}
