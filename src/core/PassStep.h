#pragma once

// How one item step of a pass ended, and so what the pass does next: arm its
// timer for the next item, finish with its message, or stop with a reason
// (shown to the user when not empty). Every path of a step ends in exactly one
// of them, so a pass can never be left half running.

#include <QString>

struct PassStep
{
    enum Kind { Next, Finished, Stopped };
    Kind kind = Next;
    QString reason;

    static PassStep next() { return {Next, {}}; }
    static PassStep finished() { return {Finished, {}}; }
    static PassStep stopped(const QString& reason) { return {Stopped, reason}; }
};
