#pragma once
// The command line of the project's programs: `--help` prints the usage and exits; an unknown
// option, or an argument more than the program takes, is refused with a message on standard error
// and status 1, so that nothing is ever taken for a name it was not meant as.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace platform {

[[noreturn]] inline void refuseCommandLine(const QString& message)
{
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", qPrintable(program), qPrintable(message),
                 qPrintable(program));
    std::exit(EXIT_FAILURE);
}

// Processes `parser` (which has its options and positional arguments) against the application's
// arguments; returns only when they are acceptable.
inline void processCommandLine(QCommandLineParser& parser, qsizetype maxPositional = 0)
{
    parser.addHelpOption();
    parser.process(*QCoreApplication::instance());  // exits on --help and on an unknown option
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > maxPositional)
        refuseCommandLine(QStringLiteral("unexpected argument '%1'").arg(positional.at(maxPositional)));
}

}  // namespace platform
