#pragma once
// Runs a program to its end for the desktop suite: exit status and both outputs, or a note that it
// was still running after `timeoutMs` (then it is killed).
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace desktoptest {

struct Ran {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

inline Ran runProgram(const QString& program, const QStringList& arguments, const QString& workingFolder = {},
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                      int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    Ran ran;
    ran.finished = process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
    if (!ran.finished) {
        process.kill();
        process.waitForFinished();
    }
    ran.exitCode = process.exitCode();
    ran.out = QString::fromUtf8(process.readAllStandardOutput());
    ran.err = QString::fromUtf8(process.readAllStandardError());
    return ran;
}

}  // namespace desktoptest
