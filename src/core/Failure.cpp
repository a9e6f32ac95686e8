/*
 * Maps each failure kind to the type name the user sees and joins that name with the message into
 * a two-line text.
 */
#include "Failure.h"

QString Failure::kindName() const
{
    switch (kind) {
    case FailureKind::Database:
        return QStringLiteral("DatabaseError");
    case FailureKind::Connection:
        return QStringLiteral("ConnectionError");
    case FailureKind::Statement:
        return QStringLiteral("StatementError");
    case FailureKind::Transaction:
        return QStringLiteral("TransactionError");
    case FailureKind::FileCreate:
        return QStringLiteral("EFCreateError");
    case FailureKind::FileRead:
        return QStringLiteral("EFOpenError");
    case FailureKind::Spreadsheet:
        return QStringLiteral("EOleException");
    case FailureKind::Network:
        return QStringLiteral("NetworkError");
    case FailureKind::Exception:
        return QStringLiteral("Exception");
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; such a
    // value then reads as Exception.
    return QStringLiteral("Exception");
}

QString Failure::text() const
{
    return QStringLiteral("类型：") + kindName() + QLatin1Char('\n') + QStringLiteral("信息：") + message;
}
