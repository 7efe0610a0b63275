#pragma once
// Runs a program to its end for the desktop suite: exit status and both outputs, or a note that it
// was still running after `timeoutMs` (then it is killed).
#include <QFile>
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

struct Program {
    QString name;
    QString path;
    QStringList leading;  // a script's path, for its interpreter
};

// Written by the build: every program it makes, and the scripts under tools/.
inline QList<Program> programs()
{
    QFile list(QStringLiteral(TAMBER_BINARY_DIR "/tests/programs.tsv"));
    QList<Program> out;
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    for (const QString& line : QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        out.append({f.value(0), f.value(1), f.value(2).isEmpty() ? QStringList() : QStringList{f.value(2)}});
    }
    return out;
}

// The path of the program built under `name`; empty when it is not built.
inline QString programPath(const QString& name)
{
    for (const Program& p : programs())
        if (p.name == name)
            return p.path;
    return {};
}

}  // namespace desktoptest
