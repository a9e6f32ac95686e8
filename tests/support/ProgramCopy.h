#pragma once

// The real program started as its own process on a temporary program folder:
// the executable is copied into the folder (the program finds its data folder
// beside itself) and runs on the offscreen platform. For what only a second
// process shows: a lock held across processes, a kill in the middle.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

class TempAppDir;

class ProgramCopy
{
public:
    explicit ProgramCopy(const TempAppDir& dir);
    ~ProgramCopy(); // kills the process if it still runs

    // Copies the program in (once) and starts it; false when it did not start.
    bool start();
    // An environment variable of the next start, beside the test's own.
    void setEnv(const QString& name, const QString& value) { m_env.insert(name, value); }
    void kill(); // SIGKILL, then waits for the end
    QProcess& process() { return m_process; }

private:
    QString m_executable;
    QProcess m_process;
    QProcessEnvironment m_env;
};
