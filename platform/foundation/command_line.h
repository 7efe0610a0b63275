#pragma once
// The command line of the project's programs: `--help` prints the usage and exits; an unknown
// option, or an argument more than the program takes, is refused with status 1 and a message on
// standard error that names the program and points to `--help`, so that nothing is ever taken for
// a name it was not meant as.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace platform {

// The file name of the running program ("TamberCourseOptimizer", "tamberplan-notifier"), by which
// its messages on standard error name it: the application's name is shared between programs.
// Also before the application object is made, as the system names the running program.
inline QString programFileName()
{
    if (!QCoreApplication::instance())
        return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', -1);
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

namespace commandline {

// The arguments that a window-system application object (QGuiApplication, QApplication) takes for
// itself and removes before the program reads its own: "-platform offscreen", "--style=Fusion",
// "-reverse" and the like, up to a "--".
inline QStringList withoutWindowSystemOptions(const QStringList& arguments)
{
    // (QGuiApplication's, the X11 ones among them, and QApplication's.)
    static const QStringList withValue{
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("session"), QStringLiteral("display"),
        QStringLiteral("geometry"), QStringLiteral("style"), QStringLiteral("stylesheet")};
    static const QStringList flags{QStringLiteral("reverse"), QStringLiteral("widgetcount")};
    QStringList out;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (i == 0 || !argument.startsWith(u'-') || argument.size() < 2) {
            out << argument;
            continue;
        }
        if (argument == QLatin1StringView("--")) {
            out << arguments.mid(i);
            break;
        }
        QStringView name = QStringView(argument).sliced(argument.startsWith(QLatin1StringView("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(u'=');
        if (equals >= 0)
            name = name.first(equals);
        if (withValue.contains(name)) {
            if (equals < 0)
                ++i;  // its value
            continue;
        }
        if ((equals < 0 && flags.contains(name)) || (equals >= 0 && name == QLatin1StringView("qmljsdebugger")))
            continue;
        out << argument;
    }
    return out;
}

// Answers or refuses `arguments` (the program's name first) as processCommandLine does.
inline void processArguments(QCommandLineParser& parser, const QStringList& arguments, qsizetype maxPositional)
{
    // Checked here first: Qt's own refusal would name the application (the planner and its agent
    // both call themselves "TamberPlan"), not the program that was run.
    if (!parser.parse(arguments))
        refuseCommandLine(parser.errorText());
    parser.process(arguments);  // answers --help and --help-all and exits
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > maxPositional)
        refuseCommandLine(QStringLiteral("unexpected argument '%1'").arg(positional.at(maxPositional)));
}

}  // namespace commandline

// Processes `parser` (which has its options and positional arguments) against the application's
// arguments; returns only when they are acceptable.
inline void processCommandLine(QCommandLineParser& parser, qsizetype maxPositional = 0)
{
    parser.addHelpOption();
    commandline::processArguments(parser, QCoreApplication::arguments(), maxPositional);
}

// The same for a program whose application object needs the window system (QGuiApplication,
// QApplication), called before that object is made: without a display the object would end the
// program before it could answer `--help` or refuse an option. The window system's own options
// are left to the object. Where the command line is answered or refused, a QCoreApplication of its
// own names the program for that.
inline void processCommandLine(int& argc, char** argv, QCommandLineParser& parser, qsizetype maxPositional = 0)
{
    if (QCoreApplication::instance()) {
        processCommandLine(parser, maxPositional);
        return;
    }
    parser.addHelpOption();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    arguments = commandline::withoutWindowSystemOptions(arguments);
    // Most starts have nothing to answer: they go on without an application object made for it.
    if (parser.parse(arguments) && !parser.isSet(QStringLiteral("help"))
        && !parser.optionNames().contains(QStringLiteral("help-all"))
        && parser.positionalArguments().size() <= maxPositional)
        return;
    const QCoreApplication early(argc, argv);
    commandline::processArguments(parser, arguments, maxPositional);
}

}  // namespace platform
