// The planner program itself with a student's settings file edited by hand (a note, a merge
// marker, a stray control byte, a lone carriage return), with something else in the file's place
// as it starts, and with its settings folder taken away while it runs; and the widget host
// rendering a picture: each opens what it can read, keeps the file, and ends with status 0.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "catalog/saved_schedule.h"
#include "catalog/todo_item.h"
#include "platform/defaults/ini_file.h"
#include "shell/planner_settings.h"
#include "shell_fixtures.h"
#include "support/process_end.h"
#include "support/settings_values.h"

namespace processexit {

struct ExitEnded {
    bool finished = false;
    int exitCode = -1;
    QString err;
};

// Starts the planner offscreen with its settings in `home`/config, waits until its start has
// written its sync copy, runs `whileRunning`, then sends SIGTERM and waits for its end.
ExitEnded runPlanner(const QString& home, const std::function<void()>& whileRunning = {})
{
    const QProcessEnvironment env = testsupport::separatePlannerEnvironment(home, home + QStringLiteral("/config"));
    QProcess planner;
    planner.setProcessEnvironment(env);
    planner.start(testsupport::programPath(QStringLiteral("TamberCourseOptimizer")), {});
    ExitEnded ended;
    if (!planner.waitForStarted())
        return ended;
    const QString syncCopy = home + QStringLiteral("/data/TamberPlanSync/document.json");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(syncCopy); }, 60000)) << "the start never wrote its sync copy";
    if (whileRunning)
        whileRunning();
    ::kill(pid_t(planner.processId()), SIGTERM);
    ended.finished = testsupport::waitUntilEnded(planner, 20000) && planner.exitStatus() == QProcess::NormalExit;
    if (planner.state() != QProcess::NotRunning) {
        planner.kill();
        planner.waitForFinished();
    }
    ended.exitCode = planner.exitStatus() == QProcess::NormalExit ? planner.exitCode() : -1;
    ended.err = QString::fromUtf8(planner.readAllStandardError());
    return ended;
}

}  // namespace processexit

using namespace processexit;

TEST(PlannerProcess, AFileEditedByHandOpensTheStudentsPlannerAndStays)
{
    const QString tasks = shelltest::studentsTasksText();
    const QByteArray file = shelltest::studentsSettingsFile(tasks);
    const qsizetype cut = file.indexOf("timeExclusionDefaultsVersion");
    const QByteArray head = file.left(cut);
    const QByteArray tail = file.mid(cut);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"a note", head + "note to self: back up this file\n" + tail},
        {"a merge marker", "<<<<<<< HEAD\n" + file},
        {"a stray control byte", head + "lastNote=back\x01up\n" + tail},
        {"a lone carriage return", head + "lastNote=back\rup\n" + tail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString settings = home.filePath(QStringLiteral("config/TamberPlan/standard.ini"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).path()));
        testsupport::writeSettingsFile(settings, c.bytes);
        const ExitEnded ended = runPlanner(home.path());
        EXPECT_TRUE(ended.finished);
        EXPECT_EQ(ended.exitCode, 0) << ended.err.toStdString();
        // Read, not taken for bytes that are no settings: nothing kept aside, no first start's
        // blank file, the timetable and every task still there.
        EXPECT_FALSE(QFile::exists(settings + QStringLiteral(".unreadable")));
        const auto stored = platform::inifile::readSettingsFile(settings);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->value(PlannerSettings::todoItems.key()).toString(), tasks);
        EXPECT_EQ(stored->value(PlannerSettings::savedSchedule.key()).toString(),
                  SavedSchedule::encode(shelltest::weekdayChoices(3)));
        // The sync copy, made from what the planner shows, holds the student's tasks.
        QFile copy(home.filePath(QStringLiteral("data/TamberPlanSync/document.json")));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_TRUE(copy.readAll().contains("Task 2001"));
    }
}

TEST(PlannerProcess, EndsWithStatusZeroWhateverWasInTheSettingsFilesPlaceOrWhereverItsFolderWent)
{
    const auto thing = [](std::function<void(const QString& path)> make) {
        return [make](const QString& home) {
            const QString settings = home + QStringLiteral("/config/TamberPlan/standard.ini");
            ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).path()));
            make(settings);
        };
    };
    struct Case {
        const char* name;
        std::function<void(const QString& home)> before;
        std::function<void(const QString& home)> whileRunning;
    };
    QList<Case> cases = {
        {"a FIFO", thing([](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }), {}},
        {"a folder", thing([](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }), {}},
        {"a link loop",
         thing([](const QString& p) { ASSERT_EQ(::symlink(QFile::encodeName(p).constData(), QFile::encodeName(p).constData()), 0); }),
         {}},
        {"a 200 MB file",
         thing([](const QString& p) {
             QFile file(p);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(qint64(200) << 20));
         }),
         {}},
        {"400 KB of random bytes",
         thing([](const QString& p) {
             QByteArray random(400 * 1024, Qt::Uninitialized);
             QRandomGenerator(3).fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
             testsupport::writeSettingsFile(p, random);
         }),
         {}},
        {"the settings folder removed while it runs", {},
         [](const QString& home) {
             // (The planner may put a file in it while it is being emptied: removed again until it is gone.)
             ASSERT_TRUE(QTest::qWaitFor([&] { return QDir(home + QStringLiteral("/config/TamberPlan")).removeRecursively(); }, 20000));
         }},
        {"the settings folder moved away and made again while it runs", {},
         [](const QString& home) {
             const QString folder = home + QStringLiteral("/config/TamberPlan");
             ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".moved")));
             ASSERT_TRUE(QDir().mkpath(folder));
         }},
    };
    if (::geteuid() != 0) {
        cases.append({"a file the user may not read", thing([](const QString& p) {
                          testsupport::writeSettingsFile(p, "[General]\nappTheme=forest\n");
                          ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0), 0);
                      }),
                      {}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        if (c.before)
            c.before(home.path());
        const ExitEnded ended = runPlanner(home.path(), c.whileRunning ? [&] { c.whileRunning(home.path()); } : std::function<void()>());
        EXPECT_TRUE(ended.finished) << "ended by a signal, or still running";
        EXPECT_EQ(ended.exitCode, 0) << ended.err.toStdString();
    }
}

TEST(WidgetHostProcess, RendersAPictureAndEndsWithStatusZero)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess host;
    host.setProcessEnvironment(env);
    const QString out = home.filePath(QStringLiteral("x.png"));
    host.start(testsupport::programPath(QStringLiteral("tamberplan-widget-host")),
               {QStringLiteral("--render"), QStringLiteral("--family=systemSmall"), QStringLiteral("--at"),
                QStringLiteral("2026-09-14T10:30:00"), QStringLiteral("--out"), out});
    ASSERT_TRUE(host.waitForFinished(60000));
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << host.readAllStandardError().toStdString();
    EXPECT_EQ(host.exitCode(), 0);
    EXPECT_GT(QFileInfo(out).size(), 0);
}
