#pragma once

// What went wrong for single rows of a map run, which goes on past them and
// says them once at its end: pictures the service did not deliver (no answer,
// or an answer that is no picture) and files that could not be written, each
// counted, with the first of each kind and its reason.

#include "core/Failure.h"

#include <QString>

class RunFailures
{
public:
    // A picture at `url` (shown without its query) that did not come, and why.
    void missing(const QString& url, const QString& reason);
    // A file that could not be written (the failure names the file and the reason).
    void unwritten(const Failure& failure);

    bool isEmpty() const { return m_missing == 0 && m_unwritten == 0; }
    // Success when nothing went wrong; else one failure saying both kinds.
    Outcome outcome() const;

private:
    int m_missing = 0;
    QString m_firstMissing;
    int m_unwritten = 0;
    QString m_firstUnwritten;
};
