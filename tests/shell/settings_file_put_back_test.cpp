// The planner program itself, with a student's settings file (a timetable and 2,001 tasks):
// started with a FIFO in the file's place, then the student's backup put back in the ways a person
// or a tool does it (a slow copy, `rm` and `cp`, a rename); and ended by the session while
// something stands in the place of the file's lock. The file keeps every task, and the end never
// waits.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "catalog/saved_schedule.h"
#include "catalog/todo_item.h"
#include "platform/defaults/ini_file.h"
#include "shell/planner_settings.h"
#include "shell_fixtures.h"
#include "support/process_end.h"
#include "support/settings_values.h"

namespace putback {

struct PlannerRun {
    QProcess planner;
    QString home;
    QString settings() const { return home + QStringLiteral("/config/TamberPlan/standard.ini"); }
    QString syncCopy() const { return home + QStringLiteral("/data/TamberPlanSync/document.json"); }
    bool start()
    {
        planner.setProcessEnvironment(testsupport::separatePlannerEnvironment(home, home + QStringLiteral("/config")));
        planner.start(testsupport::programPath(QStringLiteral("TamberCourseOptimizer")), {});
        return planner.waitForStarted();
    }
    bool syncCopyHolds(const QByteArray& text) const
    {
        QFile copy(syncCopy());
        return copy.open(QIODevice::ReadOnly) && copy.readAll().contains(text);
    }
    // Ends it with `signal`; how long it took, or -1 when it did not end by itself.
    qint64 end(int signal)
    {
        QElapsedTimer took;
        took.start();
        ::kill(pid_t(planner.processId()), signal);
        const bool ended = testsupport::waitUntilEnded(planner, 30000) && planner.exitStatus() == QProcess::NormalExit;
        const qint64 ms = took.elapsed();
        if (planner.state() != QProcess::NotRunning) {
            planner.kill();
            planner.waitForFinished();
        }
        return ended ? ms : -1;
    }
};

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}


// A FIFO stands where the student's file was; the planner starts and says so. The student removes
// it and puts the backup back: the planner reads it once it is whole and keeps every task.
TEST(PlannerProcess, AStudentsFilePutBackAfterARefusedStartKeepsEveryTask)
{
    const QString tasks = shelltest::studentsTasksText();
    const QByteArray backup = shelltest::studentsSettingsFile(tasks);
    struct Case {
        const char* name;
        std::function<void(const QString& settings, const QString& backupPath)> putBack;
    };
    const QList<Case> cases = {
        {"a copy written in 64 KB pieces 0.1 s apart",
         [&](const QString& settings, const QString&) {
             ASSERT_TRUE(QFile::remove(settings));
             QFile file(settings);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             for (qsizetype at = 0; at < backup.size(); at += 65536) {
                 ASSERT_GT(file.write(backup.mid(at, 65536)), 0);
                 ASSERT_TRUE(file.flush());
                 // (The pace of the other program, as a slow disk or a network folder copies.)
                 QThread::msleep(100);
             }
         }},
        {"rm, then cp",
         [](const QString& settings, const QString& backupPath) {
             ASSERT_EQ(QProcess::execute(QStringLiteral("rm"), {settings}), 0);
             ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {backupPath, settings}), 0);
         }},
        {"rm, then renamed in whole",
         [](const QString& settings, const QString& backupPath) {
             ASSERT_TRUE(QFile::remove(settings));
             ASSERT_TRUE(QFile::copy(backupPath, settings + QStringLiteral(".new")));
             // As `mv` does: over whatever the planner may have written there since the `rm`.
             ASSERT_EQ(::rename(QFile::encodeName(settings + QStringLiteral(".new")).constData(),
                                QFile::encodeName(settings).constData()), 0);
         }},
    };
    for (const Case& c : cases) {
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(std::string(c.name) + ", run " + std::to_string(run + 1));
            QTemporaryDir home;
            PlannerRun r;
            r.home = home.path();
            ASSERT_TRUE(QDir().mkpath(QFileInfo(r.settings()).path()));
            const QString backupPath = home.filePath(QStringLiteral("backup.ini"));
            writeBytes(backupPath, backup);
            ASSERT_EQ(::mkfifo(QFile::encodeName(r.settings()).constData(), 0600), 0);
            ASSERT_TRUE(r.start());
            // The start says what stands in the file's place.
            QByteArray said;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (said += r.planner.readAllStandardError()).contains("left where it is"); }, 60000));
            c.putBack(r.settings(), backupPath);
            // Read and shown: the sync copy, made from what the planner shows, holds the tasks.
            EXPECT_TRUE(QTest::qWaitFor([&] { return r.syncCopyHolds("Task 2001"); }, 60000))
                << (said + r.planner.readAllStandardError()).constData();
            EXPECT_GE(r.end(SIGTERM), 0);
            const auto stored = platform::inifile::readSettingsFile(r.settings());
            ASSERT_TRUE(stored);
            const QList<TodoItem> kept = TodoItem::decode(stored->value(PlannerSettings::todoItems.key()).toString());
            EXPECT_EQ(kept.size(), 2001);
            EXPECT_EQ(kept.value(2000).title, QStringLiteral("Task 2001"));
            EXPECT_EQ(stored->value(PlannerSettings::savedSchedule.key()).toString(),
                      SavedSchedule::encode(shelltest::weekdayChoices(3)));
        }
    }
}

// A folder, a FIFO or a lock another program holds in the place of the settings file's lock, with
// the planner's own first writes waiting behind it: the end of the session ends the planner at
// once, and says on standard error what could not be stored.
TEST(PlannerProcess, EndsAtOnceWhateverStandsInTheLocksPlace)
{
    const QString tasks = shelltest::studentsTasksText();
    const QByteArray file = shelltest::studentsSettingsFile(tasks);
    struct Place {
        const char* name;
        std::function<void(const QString& lock, QProcess& holder)> make;
    };
    const QList<Place> places = {
        {"a folder", [](const QString& lock, QProcess&) { ASSERT_TRUE(QDir().mkdir(lock)); }},
        {"a FIFO", [](const QString& lock, QProcess&) { ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0); }},
        {"a lock a live program holds",
         [](const QString& lock, QProcess& holder) { ASSERT_TRUE(testsupport::holdLockAsAnotherProgram(holder, lock)); }},
    };
    for (const Place& place : places) {
        for (const int signal : {SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(place.name) + (signal == SIGTERM ? ", SIGTERM" : ", SIGHUP"));
            QTemporaryDir home;
            PlannerRun r;
            r.home = home.path();
            ASSERT_TRUE(QDir().mkpath(QFileInfo(r.settings()).path()));
            writeBytes(r.settings(), file);
            QProcess holder;
            place.make(r.settings() + QStringLiteral(".lock"), holder);
            ASSERT_TRUE(r.start());
            // Its start has made its sync copy, and its first settings wait behind the lock.
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(r.syncCopy()); }, 60000));
            const qint64 took = r.end(signal);
            EXPECT_GE(took, 0) << "still running, or ended by a signal";
            EXPECT_LT(took, 10000);
            std::printf("[ %s, %s: ended after %lld ms ]\n", place.name, signal == SIGTERM ? "SIGTERM" : "SIGHUP",
                        static_cast<long long>(took));
            const QByteArray err = r.planner.readAllStandardError();
            EXPECT_TRUE(err.contains(".lock")) << err.constData();
            // The file is the student's still.
            EXPECT_EQ(platform::inifile::readSettingsFile(r.settings())->value(PlannerSettings::todoItems.key()).toString(),
                      tasks);
            if (holder.state() != QProcess::NotRunning) {
                holder.kill();
                holder.waitForFinished();
            }
        }
    }
}

}  // namespace putback
