#pragma once

// One step of a pass under way: the context its requests belong to (deleting
// the run aborts them, and their handlers never run), and the way the step
// reports how it ended. A step usually sends a request and ends later, when
// the reply has arrived; it calls finish() once with what happens next.

#include "PassStep.h"

#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <utility>

class PassRun : public QObject
{
    Q_OBJECT

public:
    using Finish = std::function<void(const PassStep&)>;
    PassRun(Finish finish, QObject* parent);

    // Ends the step; only the first call counts.
    void finish(const PassStep& step);
    bool isFinished() const { return !m_finish; }

    // Wraps a continuation (a reply handler) so that an exception escaping it
    // ends the step as a stop with the exception's text.
    template <typename F> auto guard(F f)
    {
        return [run = QPointer<PassRun>(this), f = std::move(f)](auto&&... args) {
            if (!run)
                return;
            try {
                f(std::forward<decltype(args)>(args)...);
            } catch (...) {
                run->finish(stoppedBy(std::current_exception()));
            }
        };
    }

    // The stop a step's exception causes.
    static PassStep stoppedBy(std::exception_ptr error);

private:
    Finish m_finish;
};
