/*
 * Holds a step's finish callback and calls it at most once; stoppedBy turns any rethrown exception
 * into a stop step carrying its text.
 */
#include "PassRun.h"

#include "Failure.h"

#include <utility>

PassRun::PassRun(Finish finish, QObject* parent)
    : QObject(parent)
    , m_finish(std::move(finish))
{
}

void PassRun::finish(const PassStep& step)
{
    if (!m_finish)
        return;
    // Cleared before the call, so a finish() made from inside the callback returns at once.
    const Finish finish = std::move(m_finish);
    m_finish = nullptr;
    finish(step);
}

PassStep PassRun::stoppedBy(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        return PassStep::stopped(Failure{FailureKind::Exception, QString::fromLocal8Bit(e.what())}.text());
    } catch (...) {
        return PassStep::stopped(Failure{FailureKind::Exception, QStringLiteral("未知错误")}.text());
    }
}
