#pragma once
// Waiting for a program that a test started to end.
#include <QProcess>

namespace testsupport {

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
