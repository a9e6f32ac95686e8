#include "Failure.h"

QString Failure::text() const
{
    return QStringLiteral("类型：") + kind + QLatin1Char('\n') + QStringLiteral("信息：") + message;
}
