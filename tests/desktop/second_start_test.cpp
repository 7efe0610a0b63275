// One planner per settings folder, with the real program on a session bus of the test's own: a
// second start brings the running planner to the front and ends with status 0, having read and
// written nothing of the planner's data; starts at the same moment end with one planner; planners
// on different folders, the widget host and the reminder agent run side by side; a planner killed
// with SIGKILL leaves no lock behind.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/instance/application_activation.h"
#include "platform/instance/instance_lock.h"
#include "run_program.h"
#include "support/eventually.h"

namespace {

QString planner()
{
    return desktoptest::programPath(QStringLiteral("TamberCourseOptimizer"));
}

// Everything below `folder`: each file's bytes and times, each folder's presence.
QMap<QString, QString> snapshot(const QString& folder)
{
    QMap<QString, QString> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        QString state = QStringLiteral("%1.%2 %3.%4")
                            .arg(st.st_mtim.tv_sec)
                            .arg(st.st_mtim.tv_nsec)
                            .arg(st.st_ctim.tv_sec)
                            .arg(st.st_ctim.tv_nsec);
        if (QFile file(path); it.fileInfo().isFile() && file.open(QIODevice::ReadOnly))
            state += u' ' + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
        out.insert(QDir(folder).relativeFilePath(path), state);
    }
    return out;
}

// A home of the test's own: settings, data, cache and a private runtime folder.
class Home {
public:
    Home()
    {
        runtime = dir.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        settings = dir.filePath(QStringLiteral("config/TamberPlan"));
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TAMBERPLAN_REPORT_ACTIVATION"), QStringLiteral("1"));
        env.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
        env.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
        return env;
    }
    QString busName() const { return platform::activationBusName(platform::InstanceLock::keyOf(settings)); }

    QTemporaryDir dir;
    QString runtime;
    QString settings;
};

bool listening(const QString& busName)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(busName);
}

std::unique_ptr<QProcess> start(const QString& program, const QProcessEnvironment& env, const QStringList& args = {})
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->start(program, args);
    EXPECT_TRUE(process->waitForStarted());
    return process;
}

bool finishedWith(QProcess& process, int code, int timeoutMs = 20000)
{
    const bool done = QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    return done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == code;
}

class SecondStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only on a bus of the test's own: never raise or start planners on the developer's session.
        if (!qEnvironmentVariableIsSet("TAMBER_REQUIRE_SESSION_BUS"))
            GTEST_SKIP() << "the desktop_bus test runs these under dbus-run-session";
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "no session bus";
        ASSERT_FALSE(planner().isEmpty());
    }
    void TearDown() override
    {
        for (auto& p : running) {
            p->kill();
            p->waitForFinished();
        }
    }

    // Starts the planner on `home` and waits until it answers on the bus.
    QProcess* startPlanner(const Home& home)
    {
        running.push_back(start(planner(), home.environment()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return listening(home.busName()); }, 30000)) << "the planner did not come up";
        return running.back().get();
    }

    // What the running planner printed once its window answered an activation (it prints
    // "activated …"), or all it printed when none came.
    static QByteArray activationReport(QProcess& first)
    {
        QByteArray said;
        (void)QTest::qWaitFor(
            [&] {
                said += first.readAllStandardOutput();
                return said.contains("activated");
            },
            10000);
        return said;
    }

    std::vector<std::unique_ptr<QProcess>> running;
};

}  // namespace

// The running planner is stood in for by the test itself, holding the folder's lock and answering
// on the bus, so that nothing else touches the folders while the second start runs.
TEST_F(SecondStart, HandsItsLaunchToTheRunningPlannerAndTouchesNothing)
{
    Home home;
    ASSERT_TRUE(QDir().mkpath(home.settings));
    QFile settings(home.settings + QStringLiteral("/standard.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\nsavedSchedule=@Invalid()\n");
    settings.close();
    ASSERT_TRUE(QDir().mkpath(home.dir.filePath(QStringLiteral("data/TamberPlan"))));

    platform::InstanceLock lock = platform::InstanceLock::tryHold(home.settings, home.runtime);
    ASSERT_TRUE(lock.isHeld());
    platform::ApplicationActivation first(QDBusConnection::sessionBus(), home.busName());
    ASSERT_TRUE(first.listen());
    QList<QVariantMap> requests;
    QObject::connect(&first, &platform::ApplicationActivation::activationRequested,
                     [&](const QVariantMap& data) { requests.append(data); });
    QTest::qWait(20);  // a later write would show in the times
    const auto before = snapshot(home.dir.path());

    const struct {
        const char* name;
        bool bus;
        QVariantMap launch;
    } cases[] = {
        {"from a terminal", true, {}},
        {"from an X11 launcher", true, {{QStringLiteral("desktop-startup-id"), QStringLiteral("launcher-42_TIME1234")}}},
        {"from a Wayland launcher", true, {{QStringLiteral("activation-token"), QStringLiteral("token-7")}}},
        {"without a session bus", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        QProcessEnvironment env = home.environment();
        if (!c.bus)
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        if (c.launch.contains(QStringLiteral("desktop-startup-id")))
            env.insert(QStringLiteral("DESKTOP_STARTUP_ID"), c.launch.value(QStringLiteral("desktop-startup-id")).toString());
        if (c.launch.contains(QStringLiteral("activation-token")))
            env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), c.launch.value(QStringLiteral("activation-token")).toString());
        QElapsedTimer took;
        took.start();
        auto second = start(planner(), env);
        EXPECT_TRUE(finishedWith(*second, 0)) << second->readAllStandardError().toStdString();
        std::printf("[          ] second start %s: %lld ms\n", c.name, took.elapsed());
        const QString err = QString::fromUtf8(second->readAllStandardError());
        if (c.bus) {
            ASSERT_EVENTUALLY_WITH_TIMEOUT(!requests.isEmpty(), 2000);
            ASSERT_EQ(requests.size(), 1);
            EXPECT_EQ(requests.front(), c.launch);
        } else {
            EXPECT_TRUE(requests.isEmpty());
            EXPECT_TRUE(err.contains(QStringLiteral("TamberCourseOptimizer: TamberPlan is already running"))) << err.toStdString();
        }
        EXPECT_EQ(snapshot(home.dir.path()), before);
    }
}

TEST_F(SecondStart, BringsTheFirstPlannerToTheFrontAndEnds)
{
    Home home;
    QProcess* first = startPlanner(home);
    auto second = start(planner(), home.environment());
    EXPECT_TRUE(finishedWith(*second, 0)) << second->readAllStandardError().toStdString();
    // As the first planner's window reports it once the request is answered.
    const QByteArray said = activationReport(*first);
    EXPECT_TRUE(said.contains("activated visible=1 minimized=0 active=1")) << said.toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);

    // Killed outright, it leaves no lock: the next start is the planner.
    first->kill();
    first->waitForFinished();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listening(home.busName()); }, 20'000));
    startPlanner(home);
    EXPECT_EQ(running.back()->state(), QProcess::Running);
}

// Without a runtime folder, the lock lives in a private folder in the temporary folder. Where
// another user has taken that folder's name, no lock can be trusted, and the planner runs
// unguarded; a second start still finds the first on the bus and ends there.
TEST_F(SecondStart, ASquattedLockFolderStillEndsInOnePlanner)
{
    const struct {
        const char* name;
        bool superuserOnly;  // only the superuser can give a folder away
        std::function<bool(const QString& path, const QString& elsewhere)> squat;
    } cases[] = {
        {"a link to a folder", false,
         [](const QString& path, const QString& elsewhere) { return QFile::link(elsewhere, path); }},
        {"a file", false,
         [](const QString& path, const QString&) {
             QFile file(path);
             return file.open(QIODevice::WriteOnly);
         }},
        {"a folder others may write", false,
         [](const QString& path, const QString&) {
             return QDir().mkdir(path) && ::chmod(QFile::encodeName(path).constData(), 0777) == 0;
         }},
        {"a folder of another user", true,
         [](const QString& path, const QString&) {
             return QDir().mkdir(path) && ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.superuserOnly && ::geteuid() != 0)
            continue;
        Home home;
        const QString temporary = home.dir.filePath(QStringLiteral("tmp"));
        const QString elsewhere = home.dir.filePath(QStringLiteral("elsewhere"));
        ASSERT_TRUE(QDir().mkpath(temporary));
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        const QString lockFolder = temporary + QStringLiteral("/tamberplan-%1").arg(::geteuid());
        ASSERT_TRUE(c.squat(lockFolder, elsewhere));
        QProcessEnvironment env = home.environment();
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("TMPDIR"), temporary);

        running.push_back(start(planner(), env));
        QProcess* first = running.back().get();
        ASSERT_TRUE(QTest::qWaitFor([&] { return listening(home.busName()); }, 30000)) << "the planner did not come up";
        auto second = start(planner(), env);
        EXPECT_TRUE(finishedWith(*second, 0)) << second->readAllStandardError().toStdString();
        EXPECT_TRUE(activationReport(*first).contains("activated")) << "the running planner was not asked";
        EXPECT_EQ(first->state(), QProcess::Running);
        // Nothing was put in the squatted folder, or where its link leads.
        EXPECT_EQ(QDir(lockFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        first->kill();
        first->waitForFinished();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !listening(home.busName()); }, 20'000));
        running.clear();
    }
}

TEST_F(SecondStart, ThreeStartsAtOnceEndWithOnePlanner)
{
    Home home;
    for (int i = 0; i < 3; ++i)
        running.push_back(start(planner(), home.environment()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::count_if(running.begin(), running.end(),
                                 [](const auto& p) { return p->state() == QProcess::NotRunning; })
                   == 2;
        },
        30000));
    for (const auto& p : running) {
        if (p->state() == QProcess::NotRunning) {
            EXPECT_TRUE(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0) << p->readAllStandardError().toStdString();
        }
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return listening(home.busName()); }, 30000));
    QTest::qWait(300);
    EXPECT_EQ(std::count_if(running.begin(), running.end(), [](const auto& p) { return p->state() == QProcess::Running; }), 1);
}

TEST_F(SecondStart, OtherFoldersTheWidgetHostAndTheAgentRunBesideAPlanner)
{
    Home one;
    Home two;
    startPlanner(one);
    startPlanner(two);
    for (const auto& p : running)
        EXPECT_EQ(p->state(), QProcess::Running);

    // The widget host and the reminder agent on the first planner's folders go their own way:
    // the host lists its widget, the agent (nothing pending) leaves at once.
    const auto host = desktoptest::runProgram(desktoptest::programPath(QStringLiteral("tamberplan-widget-host")),
                                              {QStringLiteral("--list")}, {}, one.environment(), 30000);
    EXPECT_EQ(host.exitCode, 0) << host.err.toStdString();
    EXPECT_TRUE(host.out.contains(QStringLiteral("Class Progress"))) << host.out.toStdString();
    const auto agent = desktoptest::runProgram(desktoptest::programPath(QStringLiteral("tamberplan-notifier")), {}, {},
                                               one.environment(), 30000);
    EXPECT_TRUE(agent.finished);
    EXPECT_EQ(agent.exitCode, 0) << agent.err.toStdString();
    for (const auto& p : running)
        EXPECT_EQ(p->state(), QProcess::Running);
}
