// Writes stopped half-way: a planner killed (SIGKILL) at random moments while it stores edits of a
// 10,000-task list (the settings, the sync copy, the reminder store) leaves every stored file
// readable and holding the edit before or after the kill; the next start opens normally, and its
// clean-up removes what the killed writes left, and nothing else. The planner runs as this
// program in a helper mode, in a home folder of the test's own.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <utime.h>

#include "catalog/todo_item.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/background_work.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/regular_file.h"
#include "platform/notifications/local_notification_center.h"
#include "platform/notifications/pending_store.h"
#include "platform/notifications/reminder_folder.h"
#include "shell/main_window.h"
#include "shell/planner_sync_coordinator.h"
#include "shell/tamber_course_optimizer_app.h"
#include "sync/model/sync_document.h"
#include "sync/planner_sync_coordinator.h"
#include "sync/sync_scheduler.h"
#include "sync/sync_services.h"
#include "support/await_task.h"
#include "support/process_end.h"

namespace {

const char* kHelperMode = "TAMBER_INTERRUPTED_WRITES_HELPER";
constexpr int kTasks = 10'000;

QString editTitle(int n)
{
    return QStringLiteral("Edit %1").arg(n);
}

// The folders of a home (as test_main sets them up from TAMBER_TEST_HOME).
struct Home {
    QString root;
    QString settings() const { return root + QStringLiteral("/config/TamberPlan/standard.ini"); }
    QString suites() const { return root + QStringLiteral("/config/TamberPlan/suites"); }
    QString syncCopy() const { return root + QStringLiteral("/data/TamberPlanSync/document.json"); }
    QString reminders() const
    {
        return platform::ReminderFolder{root + QStringLiteral("/config"), root + QStringLiteral("/data"), QDir::homePath()}
            .storePath();
    }
    // (the application is named "TamberPlan" by its organisation "TamberPlan")
    QString cache() const { return root + QStringLiteral("/cache/TamberPlan/TamberPlan"); }
    // The temporary folder of the planners started on the home.
    QString temporary() const { return root + QStringLiteral("/tmp"); }
    QStringList folders() const
    {
        return {root + QStringLiteral("/config/TamberPlan"), suites(), root + QStringLiteral("/data/TamberPlanSync"),
                QFileInfo(reminders()).path(), cache()};
    }
};

// `killBeforeRename`: the helper kills itself once an edit's sync copy is written beside its place,
// while it waits for the settings to reach the disk before it takes that place.
QProcess* startHelper(const Home& home, const char* mode, QObject* parent, bool killBeforeRename = false)
{
    auto* process = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHelperMode), QString::fromLatin1(mode));
    if (killBeforeRename)
        env.insert(QStringLiteral("TAMBER_INTERRUPTED_WRITES_KILL_BEFORE_RENAME"), QStringLiteral("1"));
    env.insert(QStringLiteral("TAMBER_TEST_HOME"), home.root);
    QDir().mkpath(home.temporary());
    env.insert(QStringLiteral("TMPDIR"), home.temporary());
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=InterruptedWritesHelper.*"), QStringLiteral("--gtest_brief=1")});
    return process;
}

// The temporary files of the planner's files in the home's folders (see
// platform::isTemporaryNameOf).
QStringList temporaryFiles(const Home& home)
{
    QStringList out;
    for (const QString& folder : home.folders()) {
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const qsizetype tail = name.contains(QStringLiteral(".qt-")) ? 10 : 7;
            const QString file = name.first(std::max<qsizetype>(0, name.size() - tail));
            const bool planners = file.endsWith(QStringLiteral(".ini")) || file.endsWith(QStringLiteral(".json"))
                                  || file.endsWith(QStringLiteral(".reload")) || file == QStringLiteral("start-index")
                                  || file == QStringLiteral("date-patterns");
            if (planners && platform::isTemporaryNameOf(name, file))
                out << folder + u'/' + name;
        }
    }
    return out;
}

// Makes the files look a few minutes old, as they are at a start that comes minutes later.
void age(const QStringList& paths)
{
    const time_t at = time(nullptr) - 300;
    const utimbuf times{at, at};
    for (const QString& path : paths)
        ::utime(QFile::encodeName(path).constData(), &times);
}

// The task list the settings file holds.
QList<TodoItem> storedTasks(const Home& home)
{
    platform::UserDefaults store(home.settings());
    return TodoItem::decode(store.string(QStringLiteral("todoItems")));
}

bool runStart(const Home& home)
{
    QObject owner;
    QProcess* start = startHelper(home, "start", &owner);
    if (!start->waitForFinished(120'000)) {
        start->kill();
        start->waitForFinished();
        return false;
    }
    return start->exitStatus() == QProcess::NormalExit && start->exitCode() == 0;
}

}  // namespace

// Not tests on their own: the bodies of the helper processes that the tests below start.
TEST(InterruptedWritesHelper, EditInALoop)
{
    if (qEnvironmentVariable(kHelperMode) != QLatin1String("edit"))
        GTEST_SKIP() << "runs only as a helper process";
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // As the application does: the copy is written on the pool and put in place once the settings
    // are flushed.
    SyncServices services;
    services.documentPath = SyncServices::defaultDocumentPath();
    services.scheduler = std::make_shared<QtSyncScheduler>();
    services.startInBackground = true;
    services.captureInBackground = true;
    std::atomic<bool> killBeforeRename = false;
    services.checkpoint = [&killBeforeRename](SyncCheckpoint point) {
        if (point == SyncCheckpoint::captureFlushed && killBeforeRename)
            std::raise(SIGKILL);
    };
    PlannerSyncCoordinator coordinator(defaults, services);
    const auto settled = [&] {
        return QTest::qWaitFor([&] { return !coordinator.isStarting() && !coordinator.isCapturing(); }, 60'000);
    };
    ASSERT_TRUE(settled());
    ASSERT_TRUE(coordinator.storageIsReady()) << qPrintable(coordinator.statusMessage());
    platform::LocalNotificationCenter reminders(platform::PendingStore::defaultPath(), platform::Clock::system(),
                                                nullptr, {});
    QList<TodoItem> tasks = TodoItem::decode(defaults.string(QStringLiteral("todoItems")));
    if (tasks.size() != kTasks + 1) {
        tasks.clear();
        for (int i = 0; i < kTasks; ++i) {
            TodoItem task;
            task.title = QStringLiteral("Reading %1 for the seminar on Tuesday").arg(i);
            task.tags = {QStringLiteral("reading")};
            tasks << task;
        }
        tasks << TodoItem{};
    }
    int first = 0;
    if (const QString last = tasks.last().title; last.startsWith(QStringLiteral("Edit ")))
        first = last.mid(5).toInt() + 1;
    for (int n = first;; ++n) {
        std::printf("storing %d\n", n);
        std::fflush(stdout);
        tasks.last().id = QUuid::createUuidV5(QUuid(), editTitle(n));
        tasks.last().title = editTitle(n);
        defaults.set(QStringLiteral("todoItems"), TodoItem::encode(tasks));
        QCoreApplication::processEvents();
        ASSERT_TRUE(settled());  // the capture: the settings flushed, then the sync copy put in place
        ASSERT_FALSE(coordinator.hasError()) << qPrintable(coordinator.statusMessage());
        // Stored only once the store itself says that its file holds every change: a settled
        // coordinator tells nothing of a write the store could not make (a lock in the way).
        ASSERT_TRUE(QTest::qWaitFor([&] { return !defaults.hasUnsavedChanges() && !defaults.writeFailure(); }, 60'000))
            << (defaults.writeFailure() ? int(defaults.writeFailure()->cause) : -1);
        const platform::NotificationRequest reminder{QStringLiteral("edit"),
                                                     {editTitle(n), QStringLiteral("Due soon"), false},
                                                     platform::TimeIntervalTrigger{3600}};
        ASSERT_TRUE(testsupport::awaitTask(reminders.add(reminder)));
        reminders.flush();
        std::printf("stored %d\n", n);
        std::fflush(stdout);
        killBeforeRename = qEnvironmentVariableIsSet("TAMBER_INTERRUPTED_WRITES_KILL_BEFORE_RENAME");
    }
}

TEST(InterruptedWritesHelper, Start)
{
    if (qEnvironmentVariable(kHelperMode) != QLatin1String("start"))
        GTEST_SKIP() << "runs only as a helper process";
    QCoreApplication::setApplicationName(QStringLiteral("TamberPlan"));
    QCoreApplication::setOrganizationName(QStringLiteral("TamberPlan"));
    TamberCourseOptimizerApp app(*qApp);
    app.startupWork().hold();
    MainWindow* window = app.openWindow();
    app.startupWork().releaseAfterFirstFrame(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.startupWork().isHolding(); }, 60'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.sync().isStarting(); }, 60'000));
    EXPECT_TRUE(app.sync().storageIsReady()) << qPrintable(app.sync().statusMessage());
    EXPECT_FALSE(app.sync().hasError()) << qPrintable(app.sync().statusMessage());
    EXPECT_TRUE(platform::backgroundWorkPool()->waitForDone(60'000));
}

// Killed at random moments (and so, often, in the middle of writing the 8 MB sync copy or the
// settings), the planner leaves each file whole: the old bytes or the new ones. The next start
// opens normally and its clean-up leaves no temporary file of a killed write behind.
TEST(InterruptedWrites, AKillAtAnyMomentLeavesEveryFileWholeAndTheNextStartCleansUp)
{
    QTemporaryDir dir;
    const Home home{dir.path()};
    QRandomGenerator random(62);
    int lastStored = -1;
    int killsInAnEdit = 0;
    int leftoversSeen = 0;
    constexpr int kKills = 12;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        // Every fourth kill at the one moment when a whole new sync copy lies beside the old one.
        const bool beforeRename = kill % 4 == 3;
        QObject owner;
        QProcess* edit = startHelper(home, "edit", &owner, beforeRename);
        QByteArray output;
        // From its first stored edit on, it is killed at a random moment of the edits that follow.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                output += edit->readAllStandardOutput();
                return output.contains("stored ") || edit->state() == QProcess::NotRunning;
            },
            120'000));
        ASSERT_EQ(edit->state(), QProcess::Running) << output.constData();
        if (!beforeRename) {
            QTest::qWait(random.bounded(0, 1500));
            ::kill(edit->processId(), SIGKILL);
        }
        ASSERT_TRUE(testsupport::waitUntilEnded(*edit, 60'000));
        ASSERT_EQ(edit->exitStatus(), QProcess::CrashExit);
        output += edit->readAllStandardOutput();
        const QList<QByteArray> lines = output.trimmed().split('\n');
        const auto stored = std::find_if(lines.crbegin(), lines.crend(),
                                         [](const QByteArray& line) { return line.startsWith("stored "); });
        ASSERT_NE(stored, lines.crend()) << output.constData();
        lastStored = stored->mid(7).toInt();
        killsInAnEdit += lines.last().startsWith("storing ");
        leftoversSeen = int(temporaryFiles(home).size());
        if (beforeRename) {
            EXPECT_GT(leftoversSeen, 0);
        }

        // Each file holds the last edit stored, or the one being stored at the kill.
        const auto held = [&](const QString& title) {
            return title == editTitle(lastStored) || title == editTitle(lastStored + 1);
        };
        const QList<TodoItem> tasks = storedTasks(home);
        ASSERT_EQ(tasks.size(), kTasks + 1);
        EXPECT_TRUE(held(tasks.last().title)) << qPrintable(tasks.last().title) << " after " << lastStored;
        QFile copy(home.syncCopy());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_TRUE(SyncDocument::decode(copy.readAll(), std::numeric_limits<qint64>::max()).ok());
        const platform::PendingStore::Contents reminders = platform::PendingStore::read(home.reminders());
        ASSERT_EQ(reminders.status, platform::PendingStore::Status::ok);
        ASSERT_EQ(reminders.entries.size(), 1);
        EXPECT_TRUE(held(reminders.entries.first().request.content.title));
    }
    EXPECT_GE(killsInAnEdit, kKills / 2) << "the kills did not land in edits";
    EXPECT_GT(leftoversSeen, 0);
    std::printf("%d of %d kills landed while an edit was being stored; %d temporary files were left\n",
                killsInAnEdit, kKills, leftoversSeen);

    // The next start, some minutes later.
    age(temporaryFiles(home));
    ASSERT_TRUE(runStart(home));
    EXPECT_EQ(temporaryFiles(home).join(u' ').toStdString(), "");
    const QList<TodoItem> tasks = storedTasks(home);
    ASSERT_EQ(tasks.size(), kTasks + 1);
    EXPECT_TRUE(tasks.last().title == editTitle(lastStored) || tasks.last().title == editTitle(lastStored + 1));
}

// What the start removes: beside each file, the names its writers make that nothing wrote for a
// minute, and in the temporary folder those of the copies of a hand-edited settings file; never a
// young one, a look-alike, a folder, a link or what it names, a file of another user, nor the
// reminder agent's (the agent removes its own).
TEST(InterruptedWrites, TheStartRemovesOnlyWhatKilledWritesLeft)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const Home home{dir.path()};
    const QString config = home.root + QStringLiteral("/config/TamberPlan/");
    const QString sync = home.root + QStringLiteral("/data/TamberPlanSync/");
    const QString data = QFileInfo(home.reminders()).path() + u'/';
    const QString suites = home.suites() + u'/';
    const QString cache = home.cache() + u'/';
    const QString temporary = home.temporary() + u'/';
    for (const QString& folder : home.folders() + QStringList{home.temporary()})
        ASSERT_TRUE(QDir().mkpath(folder));
    const auto make = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
        file.write("half a file");
    };
    const QStringList leftovers{config + QStringLiteral("standard.ini.AbCdEf"),
                                config + QStringLiteral("standard.ini.qt-QwErTy"),
                                suites + QStringLiteral("group.kelp.marsh.TamberCourseOptimizer.ini.ZxCvBn"),
                                suites + QStringLiteral("group.kelp.marsh.TamberCourseOptimizer.ini.qt-ZxCvBn"),
                                suites + QStringLiteral("ClassProgressWidget.reload.PoIuYt"),
                                sync + QStringLiteral("document.json.AbCdEf"),
                                sync + QStringLiteral("write-back.json.LkJhGf"),
                                data + QStringLiteral("notifications.json.MnBvCx"),
                                cache + QStringLiteral("start-index.AsDfGh"),
                                cache + QStringLiteral("date-patterns.qt-AsDfGh"),
                                // A copy for Qt's writer, its lock file and the new file put in its place.
                                config + QStringLiteral("standard.ini.qt-QwErTy.lock"),
                                config + QStringLiteral("standard.ini.qt-QwErTy.AsDfGh"),
                                temporary + QStringLiteral("tamberplan-settings.qt-QwErTy"),
                                temporary + QStringLiteral("tamberplan-settings.qt-QwErTy.lock"),
                                temporary + QStringLiteral("tamberplan-settings.qt-QwErTy.AsDfGh"),
                                temporary + QStringLiteral("tamberplan-settings.qt-ZxCvBn.lock")};
    const QStringList kept{config + QStringLiteral("standard.ini.AbCd3f"),
                           config + QStringLiteral("standard.ini.bak"),
                           config + QStringLiteral("notes.txt.AbCdEf"),
                           sync + QStringLiteral("document.json.AbCdEfG"),
                           sync + QStringLiteral("document.json.qt-AbCdE"),
                           data + QStringLiteral("notifier-delivered.json.AbCdEf"),
                           suites + QStringLiteral("notes.txt.AbCdEf"),
                           config + QStringLiteral("standard.ini.AbCdEf.lock"),
                           temporary + QStringLiteral("tamberplan-settings.AbCdEf"),
                           temporary + QStringLiteral("tamberplan-settings.qt-QwEr7y"),
                           temporary + QStringLiteral("tamberplan-settings.qt-QwErTyU"),
                           temporary + QStringLiteral("tamberplan-settings.qt-QwErTy.lck"),
                           temporary + QStringLiteral("tamberplan-settings.qt-QwErTy.lock.AbCdEf"),
                           temporary + QStringLiteral("tamberplan-settings.qt-QwErTy.AsDfG"),
                           temporary + QStringLiteral("other-settings.qt-QwErTy"),
                           temporary + QStringLiteral("tamberplan-settings-2.qt-QwErTy")};
    for (const QString& path : leftovers + kept)
        make(path);
    ASSERT_TRUE(QDir().mkdir(sync + QStringLiteral("document.json.FolDer")));
    const QString target = elsewhere.filePath(QStringLiteral("named"));
    make(target);
    ASSERT_TRUE(QFile::link(target, data + QStringLiteral("notifications.json.LinkXx")));
    ASSERT_TRUE(QFile::link(target, temporary + QStringLiteral("tamberplan-settings.qt-LinkXx.lock")));
    ASSERT_TRUE(QDir().mkdir(temporary + QStringLiteral("tamberplan-settings.qt-FolDer")));
    QStringList othersFiles;
    if (::geteuid() == 0) {
        othersFiles << temporary + QStringLiteral("tamberplan-settings.qt-OtherU")
                    << temporary + QStringLiteral("tamberplan-settings.qt-OtherU.lock");
        for (const QString& path : othersFiles) {
            make(path);
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        }
    }
    age(leftovers + kept + othersFiles + QStringList{target});
    const QString young = config + QStringLiteral("standard.ini.YoungX");
    make(young);
    const QString youngCopy = temporary + QStringLiteral("tamberplan-settings.qt-YoungX.lock");
    make(youngCopy);

    ASSERT_TRUE(runStart(home));
    for (const QString& path : leftovers)
        EXPECT_FALSE(QFileInfo::exists(path)) << qPrintable(path);
    for (const QString& path : kept + othersFiles
                                   + QStringList{young, youngCopy, sync + QStringLiteral("document.json.FolDer"),
                                                 temporary + QStringLiteral("tamberplan-settings.qt-FolDer")})
        EXPECT_TRUE(QFileInfo::exists(path)) << qPrintable(path);
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("notifications.json.LinkXx")).isSymLink());
    EXPECT_TRUE(QFileInfo(temporary + QStringLiteral("tamberplan-settings.qt-LinkXx.lock")).isSymLink());
    QFile named(target);
    ASSERT_TRUE(named.open(QIODevice::ReadOnly));
    EXPECT_EQ(named.readAll(), QByteArray("half a file"));
}
