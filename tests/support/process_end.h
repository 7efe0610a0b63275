#pragma once
// Starting a program of ours from a test, on folders of the test's own, and waiting for it to end.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

// The path of a program of this build, by its target's name (tests/programs.tsv).
inline QString programPath(const QString& name)
{
    QFile list(QStringLiteral(TAMBER_BINARY_DIR "/tests/programs.tsv"));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    for (const QString& line : QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts))
        if (const QStringList f = line.split(u'\t'); f.value(0) == name)
            return f.value(1);
    return {};
}

// Starts `holder`, another program that holds the lock file `lock` as Qt's lock is held: locked
// (flock) for as long as it runs, and naming it (its process id, its name, the host). True once
// it holds it.
inline bool holdLockAsAnotherProgram(QProcess& holder, const QString& lock)
{
    holder.start(QStringLiteral("flock"), {lock, QStringLiteral("sleep"), QStringLiteral("600")});
    if (!holder.waitForStarted())
        return false;
    const bool held = QTest::qWaitFor([&] {
        const int fd = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0)
            ::close(fd);
        return locked;
    }, 20000);
    QFile file(lock);
    return held && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(QByteArray::number(holder.processId()) + "\nflock\n" + QSysInfo::machineHostName().toUtf8() + "\n") > 0;
}

}  // namespace testsupport
