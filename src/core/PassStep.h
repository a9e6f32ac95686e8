#pragma once

// How one item step of a pass ended, and so what the pass does next: arm its
// timer for the next item, try the same item again after a pause (the reason
// says why it got no answer), finish with its message, or stop with a reason
// (shown to the user when not empty). Every path of a step ends in exactly one
// of them, so a pass can never be left half running.

#include <QString>

struct PassStep
{
    enum Kind { Next, Retry, Finished, Stopped };
    Kind kind = Next;
    QString reason;

    static PassStep next() { return {Next, {}}; }
    static PassStep retry(const QString& reason) { return {Retry, reason}; }
    static PassStep finished() { return {Finished, {}}; }
    static PassStep stopped(const QString& reason) { return {Stopped, reason}; }
};
