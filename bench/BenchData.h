#pragma once

// Data for the benchmarks: a program folder with an empty result store, and
// forward result rows of realistic size added in one transaction.

#include <QString>
#include <QStringList>

class Job;

namespace BenchData {

// Creates `appDir`/db/db.dat from the empty store made by the build.
bool makeAppDir(const QString& appDir);
// Adds `count` forward result rows with ids 1..count.
bool fillForward(const QString& dbPath, int count);
// Adds `count` place result rows with ids 1..count.
bool fillPlace(const QString& dbPath, int count);
// `count` distinct address lines.
QStringList addresses(int count);

double median(QVector<double> values);
// The process's peak resident memory so far (VmHWM), in kB; -1 where unknown.
long peakRssKb();
double percentile(QVector<double> values, double p);
// Runs the event loop until `job` (started by a click) has ended; gives the
// longest time between two of its progress reports, in ms: how long one of
// its steps kept the event loop at most.
double runJob(Job* job);

} // namespace BenchData
