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
    int settled = -1;   // items this step settled; -1: one for Next, none for the others
    int failed = 0;     // of those, the items stored as failure rows
    bool soon = false;  // Next: the next step may start at once, without the timer's pause
    int saved = 0;      // of the settled items, those answered without a request of their own
    qint64 waitMs = -1; // Retry: this wait instead of the growing pause (a spent quota's return)

    static PassStep next() { return {Next, {}, -1, 0, false, 0, -1}; }
    static PassStep retry(const QString& reason) { return {Retry, reason, -1, 0, false, 0, -1}; }
    // Tried again after `ms` (the reason says why the pass waits).
    static PassStep waitFor(const QString& reason, qint64 ms) { return {Retry, reason, -1, 0, false, 0, ms}; }
    // The step runs again at once, nothing settled (a request to send anew).
    static PassStep again() { return {Next, {}, 0, 0, true, 0, -1}; }
    static PassStep finished() { return {Finished, {}, -1, 0, false, 0, -1}; }
    static PassStep stopped(const QString& reason) { return {Stopped, reason, -1, 0, false, 0, -1}; }
    int settledItems() const { return settled >= 0 ? settled : (kind == Next ? 1 : 0); }
};
