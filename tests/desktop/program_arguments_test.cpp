// Every program of the project (the application, the widget host, the reminder agent, the tools,
// the viewers and the benchmarks) answers `--help` with its usage and refuses what it does not take,
// before it does anything: no option or stray word is ever taken for a folder or a file name.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>

#include "run_program.h"

using desktoptest::Program;
using desktoptest::programs;
using desktoptest::runProgram;

namespace {

// Runs `program` with `arguments` in an empty folder, with a home and settings of its own and no
// session bus, on a virtual display or with none at all; `left` gets what it left in the folder.
desktoptest::Ran runIsolated(const Program& program, const QStringList& arguments, QStringList& left,
                             bool display = true)
{
    QTemporaryDir home;
    QTemporaryDir work;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!display) {
        // As in a terminal without a desktop: Qt's default window system, with nothing to connect to.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString());
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    const auto ran = runProgram(program.path, program.leading + arguments, work.path(), env, 30000);
    left = QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    return ran;
}

}  // namespace

TEST(ProgramArguments, EveryProgramAnswersHelpAndRefusesAnUnknownOption)
{
    const QList<Program> all = programs();
    QStringList names;
    for (const Program& p : all)
        names << p.name;
    for (const char* expected : {"TamberCourseOptimizer", "tamberplan-widget-host", "tamberplan-notifier",
                                 "timetable_screenshots", "render_icon", "generate_catalog.py", "symbol_map.py"})
        EXPECT_TRUE(names.contains(QLatin1String(expected))) << expected;

    // Neither needs a display: a program whose window system is missing still answers.
    for (const bool display : {true, false}) {
        for (const Program& program : all) {
            SCOPED_TRACE(program.name.toStdString() + (display ? "" : " without a display"));
            QStringList left;
            const auto help = runIsolated(program, {QStringLiteral("--help")}, left, display);
            EXPECT_TRUE(help.finished) << "still running or killed: --help was not read as a question";
            EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
            EXPECT_FALSE(help.out.trimmed().isEmpty());
            EXPECT_EQ(left, QStringList());

            const auto unknown = runIsolated(program, {QStringLiteral("--no-such-option")}, left, display);
            EXPECT_TRUE(unknown.finished) << "still running: the option was not refused";
            EXPECT_NE(unknown.exitCode, 0);
            EXPECT_TRUE(unknown.err.contains(QStringLiteral("no-such-option"))) << unknown.err.toStdString();
            // Named by the program that was run (the planner and its agent share one application
            // name), with the way to its usage.
            const QStringList lines = unknown.err.split(u'\n');
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const QString& line) {
                                        return line.startsWith(program.name + QStringLiteral(": "))
                                               && line.contains(QStringLiteral("no-such-option"));
                                    }))
                << unknown.err.toStdString();
            EXPECT_TRUE(lines.contains(QStringLiteral("Try '%1 --help' for more information.").arg(program.name)))
                << unknown.err.toStdString();
            EXPECT_EQ(left, QStringList());
        }
    }
}

TEST(ProgramArguments, AWordAProgramDoesNotTakeIsRefusedBeforeAnythingIsWritten)
{
    const QList<Program> all = programs();
    const auto find = [&](const QString& name) {
        for (const Program& p : all)
            if (p.name == name)
                return p;
        ADD_FAILURE() << name.toStdString() << " is not built";
        return Program{};
    };
    const struct {
        const char* program;
        QStringList arguments;
    } cases[] = {
        {"TamberCourseOptimizer", {"notes.txt"}},
        {"tamberplan-notifier", {"now"}},
        {"tamberplan-widget-host", {"systemSmall"}},
        {"timetable_screenshots", {}},
        {"timetable_screenshots", {"out", "0"}},
        {"timetable_screenshots", {"out", "twenty"}},
        {"timetable_screenshots", {"out", "5", "more"}},
        {"timetable_screenshots", {"out", "varied", "-3"}},
        {"timetable_screenshots", {"out", "held-out", "2", "more"}},
        {"render_icon", {"icon.svg", "out", "0"}},
        {"viewer_calendar_viewer", {"year"}},
        {"viewer_calendar_viewer", {"week", "month"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((QLatin1String(c.program) + u' ' + c.arguments.join(u' ')).toStdString());
        const Program program = find(QLatin1String(c.program));
        if (program.path.isEmpty())
            continue;
        QStringList left;
        const auto ran = runIsolated(program, c.arguments, left);
        EXPECT_TRUE(ran.finished) << "still running: the arguments were not refused";
        EXPECT_NE(ran.exitCode, 0);
        EXPECT_FALSE(ran.err.trimmed().isEmpty());
        EXPECT_EQ(left, QStringList());
    }
}
