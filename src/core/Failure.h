#pragma once

// What went wrong in one operation, told to the user as
// "类型：" kind, a line break, "信息：" message.

#include <QString>

struct Failure
{
    QString kind;     // the sort of failure, e.g. "DatabaseError", "NetworkError"
    QString message;  // what the underlying layer said

    bool isNull() const { return kind.isEmpty() && message.isEmpty(); }
    QString text() const;
};
