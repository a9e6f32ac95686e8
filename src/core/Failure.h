#pragma once

// What went wrong in one operation, and the one way every layer reports it.
//
// A Failure has a kind (named once, below) and the message of the layer that
// failed, with the file or service it concerns. The user sees it as "类型：" kind,
// a line break, "信息：" message. Operations that can fail return an Outcome,
// which must be looked at: ignoring it does not build.

#include <QString>

#include <optional>

enum class FailureKind {
    Database,    // the store said no to a statement
    Connection,  // the store could not be opened or is not open
    Statement,   // a statement could not be prepared or run
    Transaction, // a transaction could not begin or commit
    FileCreate,  // a file could not be written
    FileRead,    // a file could not be read
    Spreadsheet, // the spreadsheet writer or application failed
    Network,     // a request got no answer
    Exception,   // an unexpected exception escaped a step
};

struct Failure
{
    FailureKind kind = FailureKind::Exception;
    QString message; // what the underlying layer said, with the file or service

    // The kind as the user sees it: "DatabaseError", "EFCreateError", …
    QString kindName() const;
    // "类型：" kind "\n信息：" message
    QString text() const;
};

// The result of an operation that returns nothing else: success, or a Failure.
// (Result<T> below is the same for an operation that returns a value.)
class [[nodiscard]] Outcome
{
public:
    Outcome() = default; // success
    Outcome(Failure failure)
        : m_failure(std::move(failure))
    {
    }
    Outcome(FailureKind kind, const QString& message)
        : m_failure(Failure{kind, message})
    {
    }

    bool ok() const { return !m_failure.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when !ok().
    const Failure& failure() const { return *m_failure; }

private:
    std::optional<Failure> m_failure;
};

// The result of an operation that returns a value: the value, or a Failure.
template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value)
        : m_value(std::move(value))
    {
    }
    Result(Failure failure)
        : m_failure(std::move(failure))
    {
    }

    bool ok() const { return !m_failure.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when ok() (else std::bad_optional_access).
    const T& value() const { return m_value.value(); }
    const T& operator*() const { return m_value.value(); }
    // Only when !ok().
    const Failure& failure() const { return *m_failure; }
    Outcome outcome() const { return ok() ? Outcome() : Outcome(*m_failure); }

private:
    std::optional<T> m_value;
    std::optional<Failure> m_failure;
};
