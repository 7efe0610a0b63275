// The planner at the end of a desktop session: SIGTERM (as a session manager sends at logout)
// stores what is pending and ends with status 0 (the wait for it is only a guard against a hang); when the settings cannot be stored, one
// line on stderr says what was not stored, where and why.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "support/process_end.h"
#include "support/eventually.h"
#include "support/file_faults.h"

namespace {

QString plannerPath()
{
    QFile list(QStringLiteral(TAMBER_BINARY_DIR "/tests/programs.tsv"));
    EXPECT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    for (const QString& line : QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts))
        if (const QStringList f = line.split(u'\t'); f.value(0) == QLatin1String("TamberCourseOptimizer"))
            return f.value(1);
    return {};
}

struct Ended {
    bool finished = false;
    int exitCode = -1;
    QString err;
};

// Starts the planner offscreen with its settings in `config` and the rest in `home`, waits until
// its start has stored what it stores (its sync copy, on the other folder, is written just
// after), then sends SIGTERM.
Ended startAndTerminate(const QString& home, const QString& config,
                        const std::function<void()>& beforeSignal = {}, int waitMs = 10000)
{
    const QProcessEnvironment env = testsupport::separatePlannerEnvironment(home, config);
    QProcess planner;
    planner.setProcessEnvironment(env);
    planner.start(plannerPath(), {});
    Ended ended;
    if (!planner.waitForStarted())
        return ended;
    const QString syncCopy = home + QStringLiteral("/data/TamberPlanSync/document.json");
    const bool started = QTest::qWaitFor([&] { return QFile::exists(syncCopy); }, 60000);
    EXPECT_TRUE(started) << "the planner's start never wrote its sync copy";
    QTest::qWait(200);
    if (beforeSignal)
        beforeSignal();
    ::kill(pid_t(planner.processId()), SIGTERM);
    ended.finished = planner.waitForFinished(waitMs) && planner.exitStatus() == QProcess::NormalExit;
    if (!ended.finished) {
        planner.kill();
        planner.waitForFinished();
    }
    ended.exitCode = planner.exitCode();
    ended.err = QString::fromUtf8(planner.readAllStandardError());
    return ended;
}

}  // namespace

TEST(SessionEnd, TerminatedWithNothingPendingItStoresAndEndsAtOnce)
{
    QTemporaryDir home;
    const Ended ended = startAndTerminate(home.path(), home.filePath(QStringLiteral("config")));
    EXPECT_TRUE(ended.finished) << "ended by the signal itself, or still running";
    EXPECT_EQ(ended.exitCode, 0) << ended.err.toStdString();
    EXPECT_FALSE(ended.err.contains(QStringLiteral("could not store"))) << ended.err.toStdString();
    QFile settings(home.filePath(QStringLiteral("config/TamberPlan/standard.ini")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains("classTimeExclusions"));
}

TEST(SessionEnd, TerminatedOnAFullDiskItSaysWhatItCouldNotStoreWhereAndWhy)
{
    testsupport::SmallFileSystem disk(256 * 1024);
    if (!disk.available())
        GTEST_SKIP() << "no small file system can be mounted here (it needs root)";
    QTemporaryDir home;
    const QString config = disk.path() + QStringLiteral("/config");
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/TamberPlan/suites")));
    disk.fill();
    const Ended ended = startAndTerminate(home.path(), config);
    disk.makeRoom();
    EXPECT_TRUE(ended.finished) << "ended by the signal itself, or still running";
    EXPECT_EQ(ended.exitCode, 1);
    const QStringList lines = ended.err.split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("could not store"));
    ASSERT_EQ(lines.size(), 1) << ended.err.toStdString();
    // The sleep periods that a first start adds are blocked times.
    EXPECT_TRUE(lines[0].contains(QStringLiteral("blocked times"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(config + QStringLiteral("/TamberPlan/standard.ini"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("the disk is full"))) << lines[0].toStdString();
}

// What another program puts in the settings file's place while the planner runs (a FIFO, whose
// open would wait for good; a link to a device, which a write would replace; another user's
// file; 200 MB of random bytes; a file touched every 0.3 s) never holds up its end: SIGTERM ends
// it within three seconds (the wait is the bound it must keep), and what is there stays as it was.
TEST(SessionEnd, TerminatedWithSomethingElseInTheSettingsFilesPlaceItEndsAtOnceAndLeavesItAlone)
{
    struct Case {
        const char* name;
        bool needsRoot;
        // Puts the thing at `made`, which is then renamed over the settings file; returns what must
        // stay as it was.
        std::function<QString(const QByteArray& made, const QString& home)> place;
        std::function<void(const QString& thing)> unchanged;
    };
    const auto fifo = [](const QByteArray& made, const QString&) {
        EXPECT_EQ(::mkfifo(made.constData(), 0600), 0);
        return QString();
    };
    const auto device = [](const QByteArray& made, const QString& home) {
        const QString thing = home + QStringLiteral("/null.device");
        EXPECT_EQ(::mknod(QFile::encodeName(thing).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
        EXPECT_EQ(::symlink(QFile::encodeName(thing).constData(), made.constData()), 0);
        return thing;
    };
    const auto otherUsers = [](const QByteArray& made, const QString&) {
        QFile file(QFile::decodeName(made));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\nappTheme=forest\n");
        file.close();
        EXPECT_EQ(::chown(made.constData(), 65534, 65534), 0);
        return QString();
    };
    const auto randomBytes = [](const QByteArray& made, const QString&) {
        QFile random(QStringLiteral("/dev/urandom"));
        QFile file(QFile::decodeName(made));
        EXPECT_TRUE(random.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && file.open(QIODevice::WriteOnly));
        for (int i = 0; i < 200; ++i)
            file.write(random.read(1 << 20));
        return QString();
    };
    const std::function<void(const QString&)> none = [](const QString&) {};
    const QList<Case> cases = {
        {"FIFO", false, fifo,
         [](const QString& thing) {
             struct stat st {};
             ASSERT_EQ(::lstat(QFile::encodeName(thing).constData(), &st), 0);
             EXPECT_TRUE(S_ISFIFO(st.st_mode));
         }},
        {"link to a character device", true, device,
         [](const QString& thing) {
             struct stat st {};
             ASSERT_EQ(::lstat(QFile::encodeName(thing).constData(), &st), 0);
             EXPECT_TRUE(S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3));
         }},
        {"file of another user", true, otherUsers,
         [](const QString& thing) {
             struct stat st {};
             ASSERT_EQ(::lstat(QFile::encodeName(thing).constData(), &st), 0);
             EXPECT_EQ(st.st_uid, 65534u);
         }},
        {"200 MB of random bytes", false, randomBytes, none},
        {"a file touched every 0.3 s", false, {}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) {
            std::printf("[ SKIPPED  ] %s: needs root\n", c.name);
            continue;
        }
        QTemporaryDir home;
        const QString config = home.filePath(QStringLiteral("config"));
        const QString settings = config + QStringLiteral("/TamberPlan/standard.ini");
        QString thing = settings;
        std::atomic<bool> touching{false};
        std::thread toucher;
        const Ended ended = startAndTerminate(home.path(), config, [&] {
            if (!c.place) {
                touching = true;
                toucher = std::thread([&] {
                    while (touching) {
                        ::utimensat(AT_FDCWD, QFile::encodeName(settings).constData(), nullptr, 0);
                        std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    }
                });
                return;
            }
            const QByteArray made = QFile::encodeName(settings + QStringLiteral(".new"));
            if (const QString other = c.place(made, home.path()); !other.isEmpty())
                thing = other;
            ASSERT_EQ(std::rename(made.constData(), QFile::encodeName(settings).constData()), 0);
        }, 3000);
        touching = false;
        if (toucher.joinable())
            toucher.join();
        EXPECT_TRUE(ended.finished) << "still running three seconds after SIGTERM";
        c.unchanged(thing);
    }
}
