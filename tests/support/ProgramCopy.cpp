/*
 * Runs the built program as a child process inside a test's temporary folder: start copies the
 * executable in on first use and launches it offscreen with the test's extra variables; kill and
 * the destructor end it.
 */
#include "ProgramCopy.h"

#include "TempAppDir.h"
#include "TestConfig.h"

#include <QFile>
#include <QProcessEnvironment>

ProgramCopy::ProgramCopy(const TempAppDir& dir)
    : m_executable(dir.path() + QStringLiteral("/reviv"))
{
}

ProgramCopy::~ProgramCopy()
{
    kill();
}

bool ProgramCopy::start()
{
    // The copy is made only when absent, so a later start reuses the executable already in the
    // folder.
    if (!QFile::exists(m_executable) && !QFile::copy(QStringLiteral(REVIV_PROGRAM), m_executable))
        return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Inserted after the system environment, so the test's variables override any of the same
    // name.
    env.insert(m_env);
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(m_executable, {});
    // False when the process has not started within 10 s.
    return m_process.waitForStarted(10000);
}

void ProgramCopy::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(10000);
}
