// The reminder agent as a program of its own on a private session bus, beside a stand-in for the
// desktop's notification service.
#include <QSignalSpy>

#include "notifier/notifier_bus_fixture.h"
#include "support/process_end.h"

// The application schedules a class reminder a few seconds ahead and quits; the reminder arrives
// once, from the agent, at its minute; the agent then leaves, and the application's next start
// finds the request gone.
TEST_F(NotifierBus, AClassReminderArrivesOnceFromTheAgentAfterTheApplicationQuit)
{
    const QDateTime fireAt = nextMinute(8000);
    const QString id = QStringLiteral("class-reminder.%1.0").arg(fireAt.addSecs(15 * 60).toSecsSinceEpoch());
    {
        auto application = openApplication();
        ASSERT_TRUE(run(application->add(NotificationRequest{
            id,
            {QStringLiteral("CPSC 035 starts in 15 minutes"), QStringLiteral("Data Structures & Algorithms \u2022 Room <1>"),
             true},
            platform::CalendarTrigger::matching(fireAt, QTimeZone::systemTimeZone())})));
    }  // quits: the store is written on the way out, and the agent started
    ASSERT_TRUE(QTest::qWaitFor([] { return agentRunning(); }, 30'000));
    const uint agentPid = QDBusConnection::sessionBus().interface()->servicePid(platform::ReminderFolder::current().agentService());
    ASSERT_NE(agentPid, uint(::getpid()));
    // One agent per settings folder: a second one finds the name taken and leaves at once.
    QProcess second;
    second.start(QStringLiteral(TAMBER_NOTIFIER_PATH), {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(QDBusConnection::sessionBus().interface()->servicePid(platform::ReminderFolder::current().agentService()).value(),
              agentPid);

    // Generous waits for a busy machine; the accuracy comes from the recorded arrival time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server->received.isEmpty(); },
                                int(QDateTime::currentDateTime().msecsTo(fireAt)) + 30'000));
    const auto& got = server->received.first();
    EXPECT_LE(std::abs(fireAt.msecsTo(got.at)), 1000) << "late by " << fireAt.msecsTo(got.at) << " ms";
    EXPECT_EQ(got.senderPid, agentPid);
    EXPECT_EQ(got.appName, QStringLiteral("TamberPlan"));
    EXPECT_EQ(got.summary, QStringLiteral("CPSC 035 starts in 15 minutes"));
    // The service reads markup, so the stored text is escaped to show as written.
    EXPECT_EQ(got.body, QStringLiteral("Data Structures &amp; Algorithms \u2022 Room &lt;1&gt;"));
    EXPECT_EQ(got.hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));

    QTest::qWait(3000);  // grace: nothing comes twice
    EXPECT_EQ(server->received.size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([] { return !agentRunning(); }, 30'000));  // nothing left: it leaves
    EXPECT_TRUE(DeliveredLog::contains(DeliveredLog::read(DeliveredLog::defaultPath()), id, fireAt));

    // An agent started again within the reminder's minute (a new login, a crash) finds it noted
    // and shows nothing, although the store still holds it until the application's next refresh.
    ASSERT_EQ(PendingStore::read(PendingStore::defaultPath()).entries.size(), 1);
    ASSERT_LT(fireAt.msecsTo(QDateTime::currentDateTime()), 50'000);
    QProcess restarted;
    restarted.start(QStringLiteral(TAMBER_NOTIFIER_PATH), {});
    ASSERT_TRUE(restarted.waitForFinished(30000));
    EXPECT_EQ(restarted.exitCode(), 0);
    QTest::qWait(500);  // a call it made while this process waited would be answered now
    EXPECT_EQ(server->received.size(), 1);

    // The next start drops what the agent showed; the agent is not started for nothing.
    auto again = openApplication();
    EXPECT_TRUE(run(again->pendingRequests()).isEmpty());
    again.reset();
    QTest::qWait(500);
    EXPECT_FALSE(agentRunning());
    EXPECT_TRUE(PendingStore::read(PendingStore::defaultPath()).entries.isEmpty());
    EXPECT_EQ(server->received.size(), 1);
}

// A damaged store neither crashes the agent nor shows anything from it; the application keeps it
// aside and writes a good one at its next refresh, and the reminder of that refresh arrives.
TEST_F(NotifierBus, ADamagedStoreNeitherCrashesTheAgentNorLosesTheNextRefresh)
{
    const QByteArray damaged = "{\"authorization\": \"authorized\", \"requests\": [{\"identifier\": \"x\", \"title\": \"";
    QDir().mkpath(QFileInfo(PendingStore::defaultPath()).absolutePath());
    {
        QFile f(PendingStore::defaultPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    QProcess agent;
    agent.start(QStringLiteral(TAMBER_NOTIFIER_PATH), {});
    ASSERT_TRUE(agent.waitForFinished(30000));
    EXPECT_EQ(agent.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(agent.exitCode(), 0);
    QFile kept(PendingStore::defaultPath());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);  // the agent never writes the application's store
    kept.close();

    auto application = openApplication();
    QFile aside(PendingStore::defaultPath() + QStringLiteral(".unreadable"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), damaged);
    ASSERT_TRUE(run(application->add(NotificationRequest{
        QStringLiteral("reminder-demo.1"), {QStringLiteral("Demo"), QStringLiteral("Body"), false},
        platform::TimeIntervalTrigger{2}})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server->received.isEmpty(); }, 30'000));
    EXPECT_EQ(server->received.first().summary, QStringLiteral("Demo"));
    EXPECT_TRUE(server->received.first().hints.value(QStringLiteral("suppress-sound")).toBool());
    QTest::qWait(2000);
    EXPECT_EQ(server->received.size(), 1);
    EXPECT_EQ(PendingStore::read(PendingStore::defaultPath()).status, PendingStore::Status::ok);
}

// While the application runs, the agent asks it for the due request, and the application releases
// it as its delegate says: shown once, by the agent (which hears its click also once the
// application has closed), and gone from the application's pending list.
TEST_F(NotifierBus, WhileTheApplicationRunsItPresentsWhatTheAgentHandsIt)
{
    auto application = openApplication();
    application->setPresentationDelegate([](const NotificationRequest&) {
        return platform::PresentationOptions(platform::PresentationOption::banner | platform::PresentationOption::sound);
    });
    QDBusConnection appBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("application"));
    ASSERT_TRUE(application->listenForAgent(appBus));
    // A second application finds the name taken and leaves presenting to the first.
    LocalNotificationCenter second(PendingStore::defaultPath() + QStringLiteral(".other"), platform::Clock::system(),
                                   nullptr, &allow);
    EXPECT_FALSE(second.listenForAgent(QDBusConnection::sessionBus()));

    QSignalSpy delivered(application.get(), &LocalNotificationCenter::delivered);
    ASSERT_TRUE(run(application->add(NotificationRequest{
        QStringLiteral("todo-summary.1"), {QStringLiteral("1 task due today"), QStringLiteral("Essay"), true},
        platform::TimeIntervalTrigger{2}})));
    ASSERT_TRUE(QTest::qWaitFor([] { return agentRunning(); }, 30'000));
    const uint agentPid
        = QDBusConnection::sessionBus().interface()->servicePid(platform::ReminderFolder::current().agentService());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server->received.isEmpty(); }, 30'000));
    QTest::qWait(2000);
    ASSERT_EQ(server->received.size(), 1);
    EXPECT_EQ(server->received.first().senderPid, agentPid);
    ASSERT_EQ(delivered.size(), 1);  // released by the application
    EXPECT_TRUE(delivered.first().at(1).toBool());
    EXPECT_EQ(server->received.first().summary, QStringLiteral("1 task due today"));
    EXPECT_EQ(application->pendingCount(), 0);
    application.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("application"));
}

// The agent's log is a symbolic link: it is never read through, and the agent's record replaces
// the link (the file it named is not touched), so each reminder arrives once. (A record that did
// not read back once brought the same requests back at every look: thousands of notifications.)
TEST_F(NotifierBus, ALinkInPlaceOfTheDeliveredLogShowsEachReminderOnce)
{
    const QString log = DeliveredLog::defaultPath();
    const QString elsewhere = QFileInfo(log).absolutePath() + QStringLiteral("/elsewhere.txt");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(log).absolutePath()));
    {
        QFile target(elsewhere);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write("not the log\n");
    }
    ASSERT_TRUE(QFile::link(elsewhere, log));
    {
        auto application = openApplication();
        for (const char* id : {"todo-summary.1", "class-reminder.2.0"})
            ASSERT_TRUE(run(application->add(NotificationRequest{
                QString::fromLatin1(id), {QString::fromLatin1(id), QStringLiteral("Body"), false},
                platform::TimeIntervalTrigger{2}})));
    }  // quits: the agent shows them
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->received.size() >= 2; }, 30'000));
    QTest::qWait(3000);  // grace: nothing comes twice
    EXPECT_EQ(server->received.size(), 2);
    EXPECT_TRUE(QTest::qWaitFor([] { return !agentRunning(); }, 30'000));
    QFile target(elsewhere);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), QByteArray("not the log\n"));
    EXPECT_FALSE(QFileInfo(log).isSymLink());
    EXPECT_EQ(DeliveredLog::read(log).size(), 2);
    QFile::remove(elsewhere);
}

// A delivered log the agent cannot write (a read-only file): the agent shows nothing it could not
// note, says why once on its standard error, and shows the reminder once the log can be written
// again, within the reminder's minute. At its start it removes what killed writes of its log left.
TEST_F(NotifierBus, ALogThatCannotBeWrittenHoldsTheReminderBackAndSaysWhy)
{
    const QString log = DeliveredLog::defaultPath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(log).absolutePath()));
    ASSERT_TRUE(DeliveredLog::write(log, {}));
    ASSERT_TRUE(QFile::setPermissions(log, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QString leftover = log + QStringLiteral(".AbCdEf");
    {
        QFile file(leftover);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half a log");
    }
    const time_t old = time(nullptr) - 300;
    const utimbuf times{old, old};
    ASSERT_EQ(::utime(QFile::encodeName(leftover).constData(), &times), 0);
    {
        // The application stores the request but leaves the agent to this test.
        LocalNotificationCenter application(PendingStore::defaultPath(), platform::Clock::system(), nullptr, &allow);
        application.handDeliveryToAgent(log, [](bool) {});
        ASSERT_TRUE(run(application.add(NotificationRequest{
            QStringLiteral("class-reminder.1.0"), {QStringLiteral("CPSC 035"), QStringLiteral("Body"), false},
            platform::TimeIntervalTrigger{1}})));
    }
    QProcess agent;
    agent.start(QStringLiteral(TAMBER_NOTIFIER_PATH), {});
    QByteArray errors;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            errors += agent.readAllStandardError();
            return errors.contains("cannot be noted");
        },
        15'000))
        << errors.constData();
    EXPECT_TRUE(errors.contains("Permission denied")) << errors.constData();
    EXPECT_FALSE(QFileInfo::exists(leftover));
    QTest::qWait(1500);
    EXPECT_TRUE(server->received.isEmpty());

    ASSERT_TRUE(QFile::setPermissions(log, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server->received.isEmpty(); }, 15'000));
    // It leaves once the reminder is shown, as it may have while this test waited for that.
    ASSERT_TRUE(testsupport::waitUntilEnded(agent, 30'000));
    errors += agent.readAllStandardError();
    EXPECT_EQ(errors.count("cannot be noted"), 1) << errors.constData();
    EXPECT_EQ(server->received.size(), 1);
    EXPECT_EQ(DeliveredLog::read(log).size(), 1);
}

// The planner's own notification, clicked while its window is minimised: the window comes back, in
// front and with the keyboard, as at a second start.
TEST_F(NotifierBus, AClickOnThePlannersNotificationBringsItsMinimisedWindowForward)
{
    server.reset();
    ClickableNotifications desktop(QStringLiteral("notification-service"));
    ASSERT_TRUE(desktop.service.isRegistered());
    // A demonstration stored with the permission given, due two seconds after the planner opens.
    const NotificationRequest demo{QStringLiteral("reminder-demo.1"),
                                   {QStringLiteral("Demo: CPSC 035 starts in 15 minutes"), QStringLiteral("Room 1"), true},
                                   platform::TimeIntervalTrigger{2}};
    ASSERT_TRUE(PendingStore::write(PendingStore::defaultPath(),
                                    PendingStore::encode(platform::rawValue(platform::AuthorizationStatus::authorized),
                                                         {{demo, QDateTime::currentDateTimeUtc().addSecs(2)}}))
                    .ok());

    TamberCourseOptimizerApp app(*qApp);
    app.answerActivations(platform::activationBusName(QStringLiteral("00112233aabbccdd")));
    MainWindow* window = app.openWindow();
    ASSERT_EVENTUALLY(QApplication::activeWindow() == window);
    window->showMinimized();
    QWidget other;  // what the user went on to
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_EVENTUALLY(window->isMinimized() && QApplication::activeWindow() == &other);

    ASSERT_EVENTUALLY_WITH_TIMEOUT(!desktop.service.received().isEmpty(), 30'000);
    const testsupport::ReceivedNotification got = desktop.service.received().first();
    EXPECT_EQ(got.summary, QStringLiteral("Demo: CPSC 035 starts in 15 minutes"));
    EXPECT_EQ(got.appIcon, QStringLiteral("kelp.marsh.TamberCourseOptimizer"));
    EXPECT_TRUE(got.actions.contains(QStringLiteral("default")));

    desktop.service.invokeAction(got.id, QStringLiteral("default"), QStringLiteral("token-1"));
    ASSERT_EVENTUALLY(QApplication::activeWindow() == window && !window->isMinimized());
    EXPECT_TRUE(window->isVisible());
}

// The agent's notification, clicked while no planner runs, starts the planner installed beside the
// agent with the click's activation token; clicked while a planner runs on the same settings, asks
// that one to come forward (as a second start does) and starts nothing. The same signal from another
// program does neither. The agent stays while its notification can be clicked, and leaves once the
// service has closed it.
TEST_F(NotifierBus, AClickOnTheAgentsNotificationStartsThePlannerOrBringsItForward)
{
    server.reset();
    ClickableNotifications desktop(QStringLiteral("notification-service"));
    ASSERT_TRUE(desktop.service.isRegistered());
    // The agent as installed, with a stand-in for the planner beside it that notes each start.
    QTemporaryDir bin;
    const QString agentPath = bin.filePath(QStringLiteral("tamberplan-notifier"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAMBER_NOTIFIER_PATH), agentPath));
    const QString started = bin.filePath(QStringLiteral("planner-started"));
    ASSERT_TRUE(writeStandInPlanner(bin.path(), "token=%s", "$XDG_ACTIVATION_TOKEN"));
    {
        // The application stores the request and closes; the test starts the agent.
        LocalNotificationCenter application(PendingStore::defaultPath(), platform::Clock::system(), nullptr, &allow);
        application.handDeliveryToAgent(DeliveredLog::defaultPath(), [](bool) {});
        ASSERT_TRUE(run(application.add(NotificationRequest{
            QStringLiteral("class-reminder.1.0"), {QStringLiteral("CPSC 035 starts in 15 minutes"), QStringLiteral("Room 1"), true},
            platform::TimeIntervalTrigger{1}})));
    }
    QProcess agent;
    agent.start(agentPath, {});
    ASSERT_EVENTUALLY_WITH_TIMEOUT(!desktop.service.received().isEmpty(), 30'000);
    const testsupport::ReceivedNotification got = desktop.service.received().first();
    EXPECT_EQ(got.appIcon, QStringLiteral("kelp.marsh.TamberCourseOptimizer"));
    EXPECT_TRUE(got.actions.contains(QStringLiteral("default")));

    QDBusConnection::sessionBus().send(QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                                  QStringLiteral("org.freedesktop.Notifications"),
                                                                  QStringLiteral("ActionInvoked"))
                                       << got.id << QStringLiteral("default"));
    QTest::qWait(1500);  // grace: another program's signal starts nothing, and the agent stays
    EXPECT_FALSE(QFile::exists(started));
    ASSERT_EQ(agent.state(), QProcess::Running);

    desktop.service.invokeAction(got.id, QStringLiteral("default"), QStringLiteral("token-1"));
    ASSERT_EVENTUALLY_WITH_TIMEOUT(QFile::exists(started), 30'000);
    ASSERT_EVENTUALLY_EQ(testsupport::fileBytes(started), QByteArray("token=token-1\n"));

    QFile::remove(started);
    platform::ApplicationActivation planner(
        QDBusConnection::sessionBus(),
        platform::activationBusName(
            platform::InstanceLock::keyOf(QFileInfo(platform::UserDefaults::standardFilePath()).path())));
    QList<QVariantMap> requests;
    QObject::connect(&planner, &platform::ApplicationActivation::activationRequested,
                     [&](const QVariantMap& platformData) { requests.append(platformData); });
    ASSERT_TRUE(planner.listen());
    desktop.service.invokeAction(got.id, QStringLiteral("default"), QStringLiteral("token-2"));
    ASSERT_EVENTUALLY_WITH_TIMEOUT(!requests.isEmpty(), 30'000);
    EXPECT_EQ(requests.first().value(QStringLiteral("activation-token")).toString(), QStringLiteral("token-2"));

    desktop.service.closeByUser(got.id);
    EXPECT_TRUE(agent.waitForFinished(30'000));
    EXPECT_EQ(agent.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(started));
    EXPECT_EQ(requests.size(), 1);
}

namespace {

using platform::ReminderFolder;

// A planner on a settings folder of its own, in this process: its centre hands delivery to the
// folder's agent, started on the folder, and (once it listens) answers the agent on a bus
// connection of its own, as a planner process would.
class FolderPlanner {
public:
    FolderPlanner(ReminderFolder folder, QString connection, QString agent = QStringLiteral(TAMBER_NOTIFIER_PATH))
        : folder(std::move(folder)), m_connection(std::move(connection)),
          m_link(std::move(agent), QDBusConnection::sessionBus(),
                 this->folder.configHome + QStringLiteral("/autostart"), this->folder)
    {
        center = std::make_unique<LocalNotificationCenter>(
            this->folder.storePath(), platform::Clock::system(),
            std::make_shared<platform::DesktopNotificationDelivery>(QDBusConnection::sessionBus(), nullptr), &allow);
        center->setPresentationDelegate([](const NotificationRequest&) {
            return platform::PresentationOptions(platform::PresentationOption::banner | platform::PresentationOption::sound);
        });
        center->handDeliveryToAgent(this->folder.deliveredLogPath(), [this](bool hasPending) {
            if (hasPending)
                m_link.ensureRunning();
        });
    }
    ~FolderPlanner() { quit(); }

    bool listen()
    {
        m_listening = true;
        return center->listenForAgent(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connection),
                                      folder.applicationService());
    }
    // A request titled with its identifier, due in `seconds`; its time to the millisecond.
    QDateTime add(const QString& id, double seconds)
    {
        if (!run(center->add(NotificationRequest{id, {id, QStringLiteral("Body"), true}, platform::TimeIntervalTrigger{seconds}})))
            return {};
        center->flush();
        for (const platform::PendingEntry& e : PendingStore::read(folder.storePath()).entries)
            if (e.request.identifier == id)
                return e.fireAt;
        return {};
    }
    // The window closes: the store is written on the way out, and the agent started.
    void quit()
    {
        center.reset();
        if (std::exchange(m_listening, false))
            QDBusConnection::disconnectFromBus(m_connection);
    }

    ReminderFolder folder;
    std::unique_ptr<LocalNotificationCenter> center;

private:
    QString m_connection;
    NotifierAgentLink m_link;
    bool m_listening = false;
};

class NotifierBusTwoFolders : public NotifierBus {
protected:
    // Folders under one temporary home; "home/.config" is the default installation's.
    ReminderFolder folder(const QString& config, const QString& data) const
    {
        QDir().mkpath(m_root.filePath(QStringLiteral("home")));  // where the agent starts a planner
        return ReminderFolder{m_root.filePath(config), m_root.filePath(data), m_root.filePath(QStringLiteral("home"))};
    }

    // Each reminder arrived once, within its minute and not before it, shown by an agent or by this
    // process (the open planner), and is noted in the folder's own log, which notes nothing else.
    // Called once the folder's agent has left, so nothing more can come. The pid that showed them.
    uint expectShownOnce(const ReminderFolder& f, const QHash<QString, QDateTime>& reminders, bool byAgent) const
    {
        uint pid = 0;
        const QList<DeliveredLog::Record> log = DeliveredLog::read(f.deliveredLogPath());
        for (auto it = reminders.cbegin(); it != reminders.cend(); ++it) {
            QList<StandInNotifications::Received> got;
            std::copy_if(server->received.cbegin(), server->received.cend(), std::back_inserter(got),
                         [&](const auto& r) { return r.summary == it.key(); });
            EXPECT_EQ(got.size(), 1) << qPrintable(it.key());
            if (got.isEmpty())
                continue;
            const qint64 late = it.value().msecsTo(got.first().at);
            EXPECT_GE(late, 0) << qPrintable(it.key());
            EXPECT_LT(late, platform::kLateDeliveryToleranceMs) << qPrintable(it.key());
            pid = got.first().senderPid;
            EXPECT_EQ(pid == uint(::getpid()), !byAgent) << qPrintable(it.key());
            EXPECT_TRUE(DeliveredLog::contains(log, it.key(), it.value())) << qPrintable(it.key());
        }
        for (const DeliveredLog::Record& r : log)
            EXPECT_TRUE(reminders.contains(r.identifier) && reminders.value(r.identifier) == r.fireAt)
                << "noted as shown but not shown: " << qPrintable(r.identifier);
        return pid;
    }

private:
    QTemporaryDir m_root;
};

}  // namespace

// Planner A quits while planner B, on other settings and data folders, stays open: A's reminder is
// shown by A's agent, and B's, released by B, by B's agent, each once at its time, neither asked of
// the other's planner.
TEST_F(NotifierBusTwoFolders, AnotherFoldersOpenPlannerNeverTakesAReminderItDoesNotHave)
{
    FolderPlanner b(folder(QStringLiteral("b/config"), QStringLiteral("b/data")), QStringLiteral("planner-b"));
    ASSERT_TRUE(b.listen());
    const QDateTime bAt = b.add(QStringLiteral("class-reminder.2.0"), 4);
    FolderPlanner a(folder(QStringLiteral("a/config"), QStringLiteral("a/data")), QStringLiteral("planner-a"));
    const QDateTime aAt = a.add(QStringLiteral("todo-summary.1"), 4);
    ASSERT_TRUE(aAt.isValid() && bAt.isValid());
    a.quit();
    ASSERT_EVENTUALLY_WITH_TIMEOUT(server->received.size() >= 2, 30'000);
    ASSERT_EVENTUALLY_WITH_TIMEOUT(!agentRunning(a.folder) && !agentRunning(b.folder), 30'000);
    const uint aPid = expectShownOnce(a.folder, {{QStringLiteral("todo-summary.1"), aAt}}, true);
    const uint bPid = expectShownOnce(b.folder, {{QStringLiteral("class-reminder.2.0"), bAt}}, true);
    EXPECT_NE(aPid, bPid);
    EXPECT_EQ(server->received.size(), 2);
    EXPECT_EQ(b.center->pendingCount(), 0);
}

// Two folders, both planners closed: each folder's agent runs, and each shows its own reminders.
TEST_F(NotifierBusTwoFolders, EachClosedFoldersAgentRunsAndShowsItsOwnReminders)
{
    FolderPlanner x(folder(QStringLiteral("x/config"), QStringLiteral("x/data")), QStringLiteral("planner-x"));
    const QDateTime xAt = x.add(QStringLiteral("class-reminder.1.0"), 6);
    x.quit();
    // X's agent holds its name, waiting for X's reminder, while Y stores its own.
    ASSERT_EVENTUALLY_WITH_TIMEOUT(agentRunning(x.folder) || !server->received.isEmpty(), 30'000);
    FolderPlanner y(folder(QStringLiteral("y/config"), QStringLiteral("y/data")), QStringLiteral("planner-y"));
    const QDateTime yAt = y.add(QStringLiteral("todo-summary.1"), 3);
    y.quit();
    ASSERT_EVENTUALLY_WITH_TIMEOUT(server->received.size() >= 2, 30'000);
    ASSERT_EVENTUALLY_WITH_TIMEOUT(!agentRunning(x.folder) && !agentRunning(y.folder), 30'000);
    const uint xPid = expectShownOnce(x.folder, {{QStringLiteral("class-reminder.1.0"), xAt}}, true);
    const uint yPid = expectShownOnce(y.folder, {{QStringLiteral("todo-summary.1"), yAt}}, true);
    EXPECT_NE(xPid, yPid);
    EXPECT_EQ(server->received.size(), 2);
}

// One data folder, two settings folders: the default installation's planner keeps its store where
// older versions kept it, under the agent name they used; the other folder's planner, its summary
// off, clears only its own summaries, and starts with the permission answer given before.
TEST_F(NotifierBusTwoFolders, TwoSettingsFoldersOnOneDataFolderKeepTheirOwnReminders)
{
    FolderPlanner first(folder(QStringLiteral("home/.config"), QStringLiteral("data")), QStringLiteral("planner-1"));
    EXPECT_TRUE(first.folder.isDefault());
    EXPECT_EQ(first.folder.storePath(), folder({}, QStringLiteral("data")).dataHome + QStringLiteral("/TamberPlan/notifications.json"));
    EXPECT_EQ(first.folder.agentService(), QStringLiteral("org.tamberplan.Notifier"));
    EXPECT_EQ(run(first.center->requestAuthorization({})), std::optional<bool>(true));
    const QDateTime summaryAt = first.add(QStringLiteral("todo-summary.1"), 5);
    first.quit();

    FolderPlanner second(folder(QStringLiteral("other/config"), QStringLiteral("data")), QStringLiteral("planner-2"));
    EXPECT_FALSE(second.folder.isDefault());
    EXPECT_EQ(run(second.center->authorizationStatus()), platform::AuthorizationStatus::authorized);
    TodoReminderScheduler summaries(*second.center);
    run(summaries.refresh(false, 8, 0, {}, QDateTime::currentDateTime()));
    const QDateTime classAt = second.add(QStringLiteral("class-reminder.3.0"), 3);
    second.quit();
    EXPECT_EQ(PendingStore::read(first.folder.storePath()).entries.size(), 1);
    ASSERT_EVENTUALLY_WITH_TIMEOUT(server->received.size() >= 2, 30'000);
    ASSERT_EVENTUALLY_WITH_TIMEOUT(!agentRunning(first.folder) && !agentRunning(second.folder), 30'000);
    const uint firstPid = expectShownOnce(first.folder, {{QStringLiteral("todo-summary.1"), summaryAt}}, true);
    const uint secondPid = expectShownOnce(second.folder, {{QStringLiteral("class-reminder.3.0"), classAt}}, true);
    EXPECT_NE(firstPid, secondPid);
    EXPECT_EQ(server->received.size(), 2);
}

// The folder's planner answers that it no longer has a request (it was just removed): nothing is
// shown, and the agent's log does not say it was.
TEST_F(NotifierBusTwoFolders, ARequestThePlannerNoLongerHasIsNeitherShownNorNotedAsShown)
{
    const ReminderFolder f = folder(QStringLiteral("f/config"), QStringLiteral("f/data"));
    LocalNotificationCenter running(f.storePath() + QStringLiteral(".elsewhere"), platform::Clock::system(), nullptr, &allow);
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("planner-f"));
    ASSERT_TRUE(running.listenForAgent(bus, f.applicationService()));
    FolderPlanner stored(f, QStringLiteral("stored-f"));
    ASSERT_TRUE(stored.add(QStringLiteral("class-reminder.1.0"), 2).isValid());
    stored.quit();
    ASSERT_EVENTUALLY_WITH_TIMEOUT(agentRunning(f), 30'000);
    ASSERT_EVENTUALLY_WITH_TIMEOUT(!agentRunning(f), 30'000);
    EXPECT_TRUE(server->received.isEmpty());
    EXPECT_TRUE(DeliveredLog::read(f.deliveredLogPath()).isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("planner-f"));
}

// A click on the notification of another settings folder's agent starts the planner on that folder
// when none runs there, and brings that folder's running planner forward; the planner of this
// process's own folder is never asked.
TEST_F(NotifierBusTwoFolders, AClickOnAnotherFoldersReminderReachesThatFoldersPlanner)
{
    server.reset();
    ClickableNotifications desktop(QStringLiteral("notification-service"));
    ASSERT_TRUE(desktop.service.isRegistered());
    QTemporaryDir bin;
    const QString agentPath = bin.filePath(QStringLiteral("tamberplan-notifier"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAMBER_NOTIFIER_PATH), agentPath));
    const QString started = bin.filePath(QStringLiteral("planner-started"));
    ASSERT_TRUE(writeStandInPlanner(bin.path(), "config=%s", "$XDG_CONFIG_HOME"));
    QList<QVariantMap> toOwnFolder;
    platform::ApplicationActivation own(QDBusConnection::sessionBus(),
                                        platform::activationBusName(ReminderFolder::current().key()));
    QObject::connect(&own, &platform::ApplicationActivation::activationRequested,
                     [&](const QVariantMap& platformData) { toOwnFolder.append(platformData); });
    ASSERT_TRUE(own.listen());

    FolderPlanner f(folder(QStringLiteral("f/config"), QStringLiteral("f/data")), QStringLiteral("planner-f"), agentPath);
    ASSERT_TRUE(f.add(QStringLiteral("class-reminder.1.0"), 1).isValid());
    f.quit();
    ASSERT_EVENTUALLY_WITH_TIMEOUT(!desktop.service.received().isEmpty(), 30'000);
    const uint id = desktop.service.received().first().id;
    desktop.service.invokeAction(id, QStringLiteral("default"), QStringLiteral("token-1"));
    ASSERT_EVENTUALLY_EQ(testsupport::fileBytes(started), "config=" + f.folder.configHome.toUtf8() + "\n");

    QList<QVariantMap> toF;
    platform::ApplicationActivation planner(QDBusConnection::sessionBus(), platform::activationBusName(f.folder.key()));
    QObject::connect(&planner, &platform::ApplicationActivation::activationRequested,
                     [&](const QVariantMap& platformData) { toF.append(platformData); });
    ASSERT_TRUE(planner.listen());
    desktop.service.invokeAction(id, QStringLiteral("default"), QStringLiteral("token-2"));
    ASSERT_EVENTUALLY(!toF.isEmpty());
    EXPECT_EQ(toF.first().value(QStringLiteral("activation-token")).toString(), QStringLiteral("token-2"));

    desktop.service.closeByUser(id);
    ASSERT_EVENTUALLY_WITH_TIMEOUT(!agentRunning(f.folder), 30'000);
    EXPECT_EQ(testsupport::fileBytes(started), "config=" + f.folder.configHome.toUtf8() + "\n");
    EXPECT_EQ(toF.size(), 1);
    EXPECT_TRUE(toOwnFolder.isEmpty());
}

