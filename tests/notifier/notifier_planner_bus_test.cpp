// The planner as the application composes it (its reminder services), beside its folder's agent on
// a private session bus: who shows a reminder, and who hears its click, as the planner starts,
// runs and closes.
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <csignal>

#include "notifier/notifier_bus_fixture.h"
#include "platform/notifications/in_app_banner.h"
#include "shell/planner_reminder_services.h"

namespace {

using platform::ReminderFolder;

// The planner's reminder services, as its start makes them; connected to the session (with the
// agent at `agentPath`) only when the test says, as the start does after its first frame.
struct StartedPlanner {
    std::unique_ptr<PlannerReminderServices> services = PlannerReminderServices::forApplication(platform::Clock::system());
    LocalNotificationCenter& center = *static_cast<LocalNotificationCenter*>(services->ownCenter());
};

QDateTime firstFireAt(const QString& storePath)
{
    const QList<platform::PendingEntry> entries = PendingStore::read(storePath).entries;
    return entries.isEmpty() ? QDateTime() : entries.first().fireAt;
}

// The agent as installed, with a stand-in planner beside it that notes each start with its token.
struct InstalledAgent {
    InstalledAgent()
    {
        ok = QFile::copy(QStringLiteral(TAMBER_NOTIFIER_PATH), path)
             && writeStandInPlanner(bin.path(), "token=%s", "$XDG_ACTIVATION_TOKEN");
    }
    QTemporaryDir bin;
    QString path = bin.filePath(QStringLiteral("tamberplan-notifier"));
    QString started = bin.filePath(QStringLiteral("planner-started"));
    bool ok = false;
};

// Brings the folder's agent up with a request an hour ahead, so that a reminder's few seconds of
// lead count from a running agent, whatever a loaded machine takes to start one. Taken back with
// dropAgentHolder, after which the agent leaves.
const QString kAgentHolder = QStringLiteral("todo-summary.holder");

void holdAgent(LocalNotificationCenter& center)
{
    ASSERT_TRUE(run(center.add(NotificationRequest{
        kAgentHolder, {QStringLiteral("Later"), QString(), true}, platform::TimeIntervalTrigger{3600}})));
    ASSERT_EVENTUALLY_WITH_TIMEOUT(agentRunning(), 30'000);
}

void dropAgentHolder(LocalNotificationCenter& center)
{
    run(center.removePendingRequests({kAgentHolder}));
}

}  // namespace

// The agent shows a reminder while the planner is closed; a planner started within the same minute
// (as a click on that very reminder starts it) finds it shown and sends nothing of its own.
TEST_F(NotifierBus, APlannerStartedInTheMinuteOfAReminderItsAgentShowedSendsNoSecondOne)
{
    {
        auto application = openApplication();
        ASSERT_TRUE(run(application->add(NotificationRequest{
            QStringLiteral("todo-summary.1"), {QStringLiteral("2 tasks due today"), QStringLiteral("Essay"), true},
            platform::TimeIntervalTrigger{1}})));
    }  // closes: the agent shows it
    const QDateTime fireAt = firstFireAt(PendingStore::defaultPath());
    ASSERT_EVENTUALLY_WITH_TIMEOUT(!server->received.isEmpty(), 30'000);
    ASSERT_LT(fireAt.msecsTo(QDateTime::currentDateTimeUtc()), platform::kLateDeliveryToleranceMs / 2);

    StartedPlanner planner;
    ASSERT_EQ(planner.center.pendingCount(), 1);  // still in the store, and still within its minute
    QSignalSpy delivered(&planner.center, &LocalNotificationCenter::delivered);
    // The start's first frame: a turn of the event loop before the session is reached.
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    ASSERT_EVENTUALLY(turned);
    planner.services->connectToSession(QStringLiteral(TAMBER_NOTIFIER_PATH));
    ASSERT_EVENTUALLY(planner.center.pendingCount() == 0);
    ASSERT_EVENTUALLY_WITH_TIMEOUT(!agentRunning(), 30'000);
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_EQ(server->received.size(), 1);
}

// The planner is open and its agent is ended before a reminder's minute: the reminder still shows at
// its minute, once (from the agent the planner starts again, or from the planner when none comes).
TEST_F(NotifierBus, WithItsAgentEndedTheOpenPlannersReminderShowsAtItsMinute)
{
    StartedPlanner planner;
    planner.services->connectToSession(QStringLiteral(TAMBER_NOTIFIER_PATH));
    ASSERT_NO_FATAL_FAILURE(holdAgent(planner.center));
    ASSERT_TRUE(run(planner.center.add(NotificationRequest{
        QStringLiteral("class-reminder.1.0"), {QStringLiteral("CPSC 035 starts in 15 minutes"), QStringLiteral("Room 1"), true},
        platform::TimeIntervalTrigger{10}})));
    const QDateTime fireAt = planner.center.nextFireDate();
    const uint agentPid = QDBusConnection::sessionBus().interface()->servicePid(ReminderFolder::current().agentService());
    ASSERT_NE(agentPid, uint(::getpid()));
    ASSERT_EQ(::kill(pid_t(agentPid), SIGTERM), 0);
    // Gone, or already in its place the agent the planner starts again (on a busy machine that can
    // come before a look sees the name free).
    ASSERT_EVENTUALLY_WITH_TIMEOUT(
        !agentRunning()
            || QDBusConnection::sessionBus().interface()->servicePid(ReminderFolder::current().agentService()) != agentPid,
        30'000);
    ASSERT_LT(QDateTime::currentDateTimeUtc(), fireAt) << "the agent ended only after the reminder's time";

    ASSERT_EVENTUALLY_WITH_TIMEOUT(!server->received.isEmpty(), int(QDateTime::currentDateTimeUtc().msecsTo(fireAt)) + 30'000);
    const auto got = server->received.first();
    EXPECT_EQ(got.summary, QStringLiteral("CPSC 035 starts in 15 minutes"));
    EXPECT_NE(got.senderPid, agentPid);
    EXPECT_GE(fireAt.msecsTo(got.at), 0);
    EXPECT_LT(fireAt.msecsTo(got.at), platform::kLateDeliveryToleranceMs);
    dropAgentHolder(planner.center);
    EXPECT_EQ(planner.center.pendingCount(), 0);
    planner.center.flush();
    EXPECT_TRUE(PendingStore::read(PendingStore::defaultPath()).entries.isEmpty());
    // Nothing is left for an agent to show again.
    planner.services.reset();
    ASSERT_EVENTUALLY_WITH_TIMEOUT(!agentRunning(), 30'000);
    EXPECT_EQ(server->received.size(), 1);
}

// The open planner's reminder is shown, then the planner closes; a click on that reminder, which the
// service tells only the program that showed it, starts the folder's planner with the click's token.
// The folder's agent then leaves once the reminder is closed.
TEST_F(NotifierBus, AClickOnAReminderOfAClosedPlannerStartsThatFoldersPlanner)
{
    server.reset();
    ClickableNotifications desktop(QStringLiteral("notification-service"));
    ASSERT_TRUE(desktop.service.isRegistered());
    InstalledAgent agent;
    ASSERT_TRUE(agent.ok);

    auto planner = std::make_unique<StartedPlanner>();
    planner->services->connectToSession(agent.path);
    QSignalSpy delivered(&planner->center, &LocalNotificationCenter::delivered);
    ASSERT_TRUE(run(planner->center.add(NotificationRequest{
        QStringLiteral("todo-summary.1"), {QStringLiteral("2 tasks due today"), QStringLiteral("Essay"), true},
        platform::TimeIntervalTrigger{1}})));
    ASSERT_EVENTUALLY_WITH_TIMEOUT(!desktop.service.received().isEmpty(), 30'000);
    ASSERT_EQ(delivered.size(), 1);  // the open planner's
    const uint id = desktop.service.received().first().id;

    planner.reset();
    desktop.service.invokeAction(id, QStringLiteral("default"), QStringLiteral("token-1"));
    ASSERT_EVENTUALLY_WITH_TIMEOUT(testsupport::fileBytes(agent.started) == QByteArray("token=token-1\n"), 30'000);

    desktop.service.closeByUser(id);
    ASSERT_EVENTUALLY_WITH_TIMEOUT(!agentRunning(), 30'000);
    EXPECT_EQ(desktop.service.received().size(), 1);
}

// In a session without a notification service, the open planner presents its reminder itself (as
// its own banner), once, when its agent asks for it.
TEST_F(NotifierBus, WithoutANotificationServiceTheOpenPlannerPresentsItsReminderItself)
{
    server.reset();
    StartedPlanner planner;
    planner.services->connectToSession(QStringLiteral(TAMBER_NOTIFIER_PATH));
    QSignalSpy delivered(&planner.center, &LocalNotificationCenter::delivered);
    ASSERT_TRUE(run(planner.center.add(NotificationRequest{
        QStringLiteral("todo-summary.1"), {QStringLiteral("2 tasks due today"), QStringLiteral("Essay"), true},
        platform::TimeIntervalTrigger{1}})));
    ASSERT_EVENTUALLY_WITH_TIMEOUT(agentRunning(), 30'000);
    ASSERT_EVENTUALLY_WITH_TIMEOUT(!delivered.isEmpty(), 30'000);
    ASSERT_EVENTUALLY(platform::InAppBanner::current() != nullptr);
    EXPECT_EQ(platform::InAppBanner::current()->title(), QStringLiteral("2 tasks due today"));
    ASSERT_EVENTUALLY_WITH_TIMEOUT(!agentRunning(), 30'000);
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_TRUE(delivered.first().at(1).toBool());
}

namespace {

// Holds the planner's thread (the test's): the fault under test, a planner that stops answering
// for a while, as on a loaded or swapping machine. Not a wait for anything.
void freezePlanner(int ms)
{
    QThread::msleep(ulong(ms));
}

// Lets a stopped process go on, however the test ends.
struct Stopped {
    explicit Stopped(pid_t pid) : pid(pid) { ok = ::kill(pid, SIGSTOP) == 0; }
    ~Stopped() { ::kill(pid, SIGCONT); }
    pid_t pid;
    bool ok = false;
};

}  // namespace

// The agent asks the open planner for a reminder at its minute, and the planner, frozen, answers
// only after the agent's usual five seconds: the reminder is still shown, once.
TEST_F(NotifierBus, AReminderTheOpenPlannerReleasesLateIsShownOnce)
{
    StartedPlanner planner;
    planner.services->connectToSession(QStringLiteral(TAMBER_NOTIFIER_PATH));
    ASSERT_NO_FATAL_FAILURE(holdAgent(planner.center));
    const QString id = QStringLiteral("class-reminder.1.0");
    ASSERT_TRUE(run(planner.center.add(NotificationRequest{
        id, {QStringLiteral("MATH 025 starts in 15 minutes"), QStringLiteral("Room 2"), true},
        platform::TimeIntervalTrigger{4}})));
    const QDateTime fireAt = planner.center.nextFireDate();
    ASSERT_EVENTUALLY_WITH_TIMEOUT(QDateTime::currentDateTimeUtc() >= fireAt.addMSecs(-1000), 30'000);
    ASSERT_LT(QDateTime::currentDateTimeUtc(), fireAt) << "the planner froze only after the reminder's time";

    // Frozen from before the minute until well after the agent asked (it notes a reminder first).
    while (!DeliveredLog::contains(DeliveredLog::read(DeliveredLog::defaultPath()), id, fireAt)
           && fireAt.msecsTo(QDateTime::currentDateTimeUtc()) < 30'000)
        freezePlanner(20);
    ASSERT_TRUE(DeliveredLog::contains(DeliveredLog::read(DeliveredLog::defaultPath()), id, fireAt))
        << "the agent never came to the reminder";
    freezePlanner(6000);

    ASSERT_EVENTUALLY_WITH_TIMEOUT(!server->received.isEmpty(), 60'000);
    EXPECT_EQ(server->received.first().summary, QStringLiteral("MATH 025 starts in 15 minutes"));
    EXPECT_LT(fireAt.msecsTo(server->received.first().at), platform::kLateDeliveryToleranceMs);
    dropAgentHolder(planner.center);
    ASSERT_EVENTUALLY_WITH_TIMEOUT(!agentRunning(), 30'000);
    EXPECT_EQ(planner.center.pendingCount(), 0);
    EXPECT_EQ(server->received.size(), 1);
}

// The agent is stopped (it holds its name but answers nothing) from before a reminder's minute:
// the open planner shows the reminder itself within its minute, and the agent, going on later,
// shows nothing more.
TEST_F(NotifierBus, AStoppedAgentsReminderIsShownByTheOpenPlannerWithinItsMinute)
{
    StartedPlanner planner;
    planner.services->connectToSession(QStringLiteral(TAMBER_NOTIFIER_PATH));
    ASSERT_NO_FATAL_FAILURE(holdAgent(planner.center));
    ASSERT_TRUE(run(planner.center.add(NotificationRequest{
        QStringLiteral("class-reminder.1.0"), {QStringLiteral("MATH 025 starts in 15 minutes"), QStringLiteral("Room 2"), true},
        platform::TimeIntervalTrigger{4}})));
    const QDateTime fireAt = planner.center.nextFireDate();
    const uint agentPid = QDBusConnection::sessionBus().interface()->servicePid(ReminderFolder::current().agentService());
    ASSERT_NE(agentPid, uint(::getpid()));
    {
        Stopped agent{pid_t(agentPid)};
        ASSERT_TRUE(agent.ok);
        ASSERT_LT(QDateTime::currentDateTimeUtc(), fireAt) << "the agent stopped only after the reminder's time";
        ASSERT_EVENTUALLY_WITH_TIMEOUT(!server->received.isEmpty(),
                                       int(QDateTime::currentDateTimeUtc().msecsTo(fireAt)) + 60'000);
        const auto got = server->received.first();
        EXPECT_EQ(got.summary, QStringLiteral("MATH 025 starts in 15 minutes"));
        EXPECT_EQ(got.senderPid, uint(::getpid()));
        EXPECT_LT(fireAt.msecsTo(got.at), platform::kLateDeliveryToleranceMs);
        EXPECT_EQ(planner.center.pendingCount(), 1);  // the holder
    }
    dropAgentHolder(planner.center);
    ASSERT_EVENTUALLY_WITH_TIMEOUT(!agentRunning(), 30'000);
    EXPECT_EQ(server->received.size(), 1);
}
