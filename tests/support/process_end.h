#pragma once
// Starting a program of ours from a test, on folders of the test's own, and waiting for it to end.
#include <QProcess>
#include <QProcessEnvironment>

namespace testsupport {

// The planner's environment on a home of its own (its data and cache below `home`, its settings
// in `config`), offscreen and with no session bus, so that it reaches nothing of another run.
inline QProcessEnvironment separatePlannerEnvironment(const QString& home, const QString& config)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    return env;
}

// Whether the started `process` has ended, waiting up to `ms` for it. QProcess::waitForFinished
// answers false for a process that has ended already, as one may have while the test ran the
// event loop for something else (a quick program, or a loaded machine's slow test): that one has
// ended too. A program that never started has not.
inline bool waitUntilEnded(QProcess& process, int ms)
{
    if (process.state() == QProcess::NotRunning)
        return process.error() != QProcess::FailedToStart;
    return process.waitForFinished(ms);
}

}  // namespace testsupport
