#pragma once
// The command line of the project's programs: `--help` prints the usage and exits; an unknown
// option, or an argument more than the program takes, is refused with status 1 and a message on
// standard error that names the program and points to `--help`, so that nothing is ever taken for
// a name it was not meant as.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace platform {

// The file name of the running program ("TamberCourseOptimizer", "tamberplan-notifier"), by which
// its messages on standard error name it: the application's name is shared between programs.
inline QString programFileName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// "<program>: <message>" and where to find the usage, on standard error, in the words every
// program of the project uses; `program` is the program's file name.
inline void printRefusal(const QString& program, const QString& message)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", qPrintable(program), qPrintable(message),
                 qPrintable(program));
}

[[noreturn]] inline void refuseCommandLine(const QString& message)
{
    printRefusal(programFileName(), message);
    std::exit(EXIT_FAILURE);
}

// Processes `parser` (which has its options and positional arguments) against the application's
// arguments; returns only when they are acceptable.
inline void processCommandLine(QCommandLineParser& parser, qsizetype maxPositional = 0)
{
    parser.addHelpOption();
    const QStringList arguments = QCoreApplication::arguments();
    // Checked here first: Qt's own refusal would name the application (the planner and its agent
    // both call themselves "TamberPlan"), not the program that was run.
    if (!parser.parse(arguments))
        refuseCommandLine(parser.errorText());
    parser.process(arguments);  // answers --help and --help-all and exits
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > maxPositional)
        refuseCommandLine(QStringLiteral("unexpected argument '%1'").arg(positional.at(maxPositional)));
}

}  // namespace platform
