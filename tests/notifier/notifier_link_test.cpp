#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <iostream>

#include "calendar/reminder_fixtures.h"
#include "catalog/course_catalog.h"
#include "platform/foundation/dates.h"
#include "platform/notifications/local_notification_center.h"
#include "platform/notifications/notifier_agent_link.h"
#include "platform/instance/instance_lock.h"
#include "platform/notifications/pending_store.h"
#include "platform/notifications/reminder_folder.h"
#include "shell/planner_controller.h"
#include "shell/planner_reminder_services.h"
#include "support/eventually.h"
#include "support/fixtures.h"
#include "support/warning_log.h"
#include "support/write_conditions.h"

namespace S = PlannerSettings;
using platform::DeliveredLog;
using platform::LocalNotificationCenter;
using platform::NotificationRequest;
using platform::NotifierAgentLink;
using reminderfixtures::run;
using testsupport::newYork;
using testsupport::nyTime;
using testsupport::WriteCondition;
using testsupport::WriteConditionFolder;

namespace {

QCoro::Task<std::optional<bool>> allow(platform::AuthorizationOptions)
{
    co_return true;
}

NotificationRequest at(const QString& id, const QDateTime& when)
{
    return NotificationRequest{id, {id, QStringLiteral("body"), true}, platform::CalendarTrigger::matching(when, newYork())};
}

// A delivery that notes what it was handed.
class Recording final : public platform::NotificationDelivery {
public:
    QStringList shown;
    QCoro::Task<bool> present(NotificationRequest request, platform::PresentationOptions) override
    {
        shown.append(request.identifier);
        co_return true;
    }
};

// No session bus: the link can write and remove its entry but starts nothing.
QDBusConnection noBus()
{
    return QDBusConnection(QStringLiteral("tamber-no-bus"));
}

// A stored timetable is resolved against the catalog: a course of it that meets.
const Course* courseThatMeets()
{
    for (const Course& c : CourseCatalog::courses())
        if (!c.options.isEmpty() && !c.options.first().meetings.isEmpty())
            return &c;
    return nullptr;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace

// The entry must start exactly the agent's file however odd its path: the Exec value is quoted
// per argument and then escaped as a string value.
TEST(NotifierAutostart, ExecNamesTheAgentByItsAbsolutePathQuotedAndEscaped)
{
    struct Case {
        const char* path;
        const char* exec;
    };
    const Case cases[] = {
        {"/usr/bin/tamberplan-notifier", "/usr/bin/tamberplan-notifier"},
        {"/home/a b/bin/tamberplan-notifier", "\"/home/a b/bin/tamberplan-notifier\""},
        {"/opt/it's/tamberplan-notifier", "\"/opt/it's/tamberplan-notifier\""},
        {"/opt/\"q\"/x", "\"/opt/\\\\\"q\\\\\"/x\""},
        {"/opt/$HOME/x", "\"/opt/\\\\$HOME/x\""},
        {"/opt/a\\b/x", "\"/opt/a\\\\\\\\b/x\""},
        {"/opt/a`b`/x", "\"/opt/a\\\\`b\\\\`/x\""},
        {"/opt/new\nline/x", "\"/opt/new\\nline/x\""},
    };
    for (const Case& c : cases) {
        const QString entry = NotifierAgentLink::desktopEntry(QString::fromUtf8(c.path));
        EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=") + QString::fromUtf8(c.exec) + QLatin1Char('\n')))
            << c.path << "\n" << qPrintable(entry);
        EXPECT_EQ(entry.count(QLatin1Char('\n')), 9) << c.path;  // no value spills onto a line of its own
    }

    QTemporaryDir dir;
    NotifierAgentLink relative(QStringLiteral("tamberplan-notifier"), noBus(), dir.path());
    EXPECT_FALSE(relative.installAutostart());
    EXPECT_FALSE(QFile::exists(relative.autostartEntryPath()));
}

// Whatever the path, the entry either starts that very file (checked with the entry validator and
// GLib's loader, which most desktops use, where this machine has them) or is not written and the
// reason says why. GLib looks for the program before expanding field codes, so a "%" (written
// "%%") names no file there.
TEST(NotifierAutostart, EntryStartsTheAgentOnEveryDesktopOrIsRefusedWithAReason)
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (validator.isEmpty() || gio.isEmpty())
        std::cerr << "note: desktop-file-validate or gio is missing; only the written text is checked\n";
    QTemporaryDir dir;
    const char* folders[] = {"plain", "a b", "it's", "\"q\"", "$HOME", "a\\b", "a`b`", "new\nline", "tab\there",
                             ";&|<>", "#(x)*?~", "\u00e9 \u00fc", "eq=1", "100%", "%f"};
    int index = 0;
    for (const char* folder : folders) {
        const QString name = QString::fromUtf8(folder);
        const QString agent = dir.filePath(name + QStringLiteral("/tamberplan-notifier"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(agent).absolutePath()));
        {
            QFile script(agent);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\ntouch \"$0.ran\"\n");
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        const NotifierAgentLink link(agent, noBus(), dir.filePath(QStringLiteral("autostart%1").arg(++index)));
        QString reason;
        const bool installed = link.installAutostart(&reason);
        if (name.contains(QLatin1Char('%'))) {
            EXPECT_FALSE(installed) << folder;
            EXPECT_TRUE(reason.contains(agent) && reason.contains(QStringLiteral("contains \u201c%\u201d"))) << qPrintable(reason);
            EXPECT_FALSE(QFileInfo::exists(link.autostartEntryPath())) << folder;
            continue;
        }
        ASSERT_TRUE(installed) << folder << ": " << qPrintable(reason);
        if (!validator.isEmpty()) {
            QProcess validate;
            validate.start(validator, {link.autostartEntryPath()});
            ASSERT_TRUE(validate.waitForFinished(30'000));
            EXPECT_EQ(validate.exitCode(), 0) << folder << ": " << validate.readAll().constData();
        }
        if (!gio.isEmpty()) {
            QProcess launch;
            launch.start(gio, {QStringLiteral("launch"), link.autostartEntryPath()});
            ASSERT_TRUE(launch.waitForFinished(30'000));
            EXPECT_EQ(launch.exitCode(), 0) << folder << ": " << launch.readAllStandardError().constData();
            EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(agent + QStringLiteral(".ran")); }, 30'000))
                << folder;
        }
    }
}

// The application keeps the store, the agent shows: what the agent logged as shown (same
// identifier and the same time) leaves the pending list at the next look, a request replaced
// with another time stays, and the centre never shows anything itself.
TEST(NotifierHandOff, DeliveredRequestsLeaveAtTheNextRefreshAndTheCentreShowsNothing)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("delivered.json"));
    platform::FixedClock clock(nyTime(2026, 9, 1, 8, 59));
    QList<bool> written;  // outlives the centre, whose last write calls back on the way out
    LocalNotificationCenter center(dir.filePath(QStringLiteral("notifications.json")), clock, nullptr, &allow);
    center.handDeliveryToAgent(log, [&](bool hasPending) { written.append(hasPending); });
    ASSERT_TRUE(run(center.add(at(QStringLiteral("shown"), nyTime(2026, 9, 1, 9)))));
    ASSERT_TRUE(run(center.add(at(QStringLiteral("moved"), nyTime(2026, 9, 1, 9, 30)))));
    ASSERT_TRUE(run(center.add(at(QStringLiteral("later"), nyTime(2026, 9, 2, 9)))));
    QCoreApplication::processEvents();
    EXPECT_EQ(written, QList<bool>{true});

    ASSERT_TRUE(DeliveredLog::write(log, {{QStringLiteral("shown"), nyTime(2026, 9, 1, 9)},
                                          {QStringLiteral("moved"), nyTime(2026, 9, 1, 9, 15)}}));
    clock.set(nyTime(2026, 9, 1, 9).addSecs(30));
    QSignalSpy delivered(&center, &LocalNotificationCenter::delivered);
    center.deliverDue();
    EXPECT_TRUE(delivered.isEmpty());
    QStringList ids;
    for (const NotificationRequest& r : run(center.pendingRequests()))
        ids.append(r.identifier);
    EXPECT_EQ(ids, (QStringList{QStringLiteral("moved"), QStringLiteral("later")}));

    // One the agent never got to (nothing ran) is dropped once its minute is over.
    clock.set(nyTime(2026, 9, 1, 9, 31).addSecs(1));
    EXPECT_EQ(run(center.pendingRequests()).size(), 1);
}

// With the agent, a request at its time is the running agent's, which notes it before it hands it
// over: the note does not make the centre drop it. With no agent running (it was ended) the centre
// starts one; when none comes, it shows what no agent noted, after taking it out of the store, and
// drops what one did.
TEST(NotifierHandOff, AtItsTimeARequestIsTheRunningAgentsOrElseTheCentreShowsIt)
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("notifications.json"));
    const QString log = dir.filePath(QStringLiteral("delivered.json"));
    const QDateTime nine = nyTime(2026, 9, 1, 9);
    platform::FixedClock clock(nyTime(2026, 9, 1, 8, 59));
    auto delivery = std::make_shared<Recording>();
    LocalNotificationCenter center(store, clock, delivery, &allow);
    center.setPresentationDelegate([](const NotificationRequest&) {
        return platform::PresentationOptions(platform::PresentationOption::banner);
    });
    bool agentRuns = true;
    int agentStarts = 0;
    center.handDeliveryToAgent(log, [](bool) {});
    center.setAgentPresence([&] { return agentRuns; }, [&] { return ++agentStarts > 0; });
    for (const char* id : {"handed", "unhanded", "shownByAgent"})
        ASSERT_TRUE(run(center.add(at(QString::fromLatin1(id), nine))));
    ASSERT_TRUE(run(center.add(at(QStringLiteral("later"), nine.addSecs(1800)))));

    // 9:00: the agent has noted two and is handing the first over.
    ASSERT_TRUE(DeliveredLog::write(log, {{QStringLiteral("handed"), nine}, {QStringLiteral("shownByAgent"), nine}}));
    clock.set(nine);
    center.deliverDue();
    EXPECT_TRUE(delivery->shown.isEmpty());
    EXPECT_TRUE(center.Present(QStringLiteral("handed"), platform::referenceSeconds(nine)));
    ASSERT_EVENTUALLY(delivery->shown == QStringList{QStringLiteral("handed")});

    // The agent ends before it hands over the next one: it is started again, and when it does not
    // come, the centre shows the request.
    agentRuns = false;
    clock.set(nine.addSecs(2));
    center.deliverDue();
    EXPECT_EQ(agentStarts, 1);
    EXPECT_EQ(delivery->shown.size(), 1);
    clock.set(nine.addSecs(4));
    center.deliverDue();
    EXPECT_EQ(agentStarts, 1);
    ASSERT_EVENTUALLY(delivery->shown.size() == 2);
    EXPECT_EQ(delivery->shown.last(), QStringLiteral("unhanded"));
    EXPECT_EQ(center.pendingCount(), 1);
    const QList<platform::PendingEntry> stored = platform::PendingStore::read(store).entries;
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().request.identifier, QStringLiteral("later"));
    // An agent started now hears that the request is gone.
    EXPECT_EQ(center.Release(QStringLiteral("unhanded"), platform::referenceSeconds(nine)), -1);
    EXPECT_FALSE(center.Present(QStringLiteral("unhanded"), platform::referenceSeconds(nine)));
}

// A request the running agent never asks for (it cannot note what it shows) goes once its minute is
// over, and the centre looks for it no more.
TEST(NotifierHandOff, ARequestTheRunningAgentNeverTakesGoesWithItsMinute)
{
    QTemporaryDir dir;
    platform::FixedClock clock(nyTime(2026, 9, 1, 8, 59));
    LocalNotificationCenter center(dir.filePath(QStringLiteral("notifications.json")), clock, nullptr, &allow);
    center.handDeliveryToAgent(dir.filePath(QStringLiteral("delivered.json")), [](bool) {});
    center.setAgentPresence([] { return true; });
    ASSERT_TRUE(run(center.add(at(QStringLiteral("stuck"), nyTime(2026, 9, 1, 9)))));
    ASSERT_TRUE(run(center.add(at(QStringLiteral("later"), nyTime(2026, 9, 1, 9, 30)))));
    clock.set(nyTime(2026, 9, 1, 9).addSecs(30));
    center.deliverDue();
    EXPECT_EQ(center.pendingCount(), 2);
    clock.set(nyTime(2026, 9, 1, 9, 1).addSecs(1));
    center.deliverDue();
    EXPECT_EQ(center.pendingCount(), 1);
    EXPECT_EQ(center.nextFireDate(), nyTime(2026, 9, 1, 9, 30));
}

// Without an agent the application shows due requests itself, but after a sleep that ran past a
// request's minute it is dropped, not shown late.
TEST(NotifierHandOff, InProcessDeliveryDropsWhatTheMachineSleptThrough)
{
    QTemporaryDir dir;
    platform::FixedClock clock(nyTime(2026, 9, 1, 8, 59));
    auto delivery = std::make_shared<Recording>();
    LocalNotificationCenter center(dir.filePath(QStringLiteral("notifications.json")), clock, delivery, &allow);
    center.setPresentationDelegate([](const NotificationRequest&) {
        return platform::PresentationOptions(platform::PresentationOption::banner);
    });
    QStringList left;
    QObject::connect(&center, &LocalNotificationCenter::delivered,
                     [&](const QString& id, bool shown) { left.append(id + (shown ? "" : " unshown")); });
    ASSERT_TRUE(run(center.add(at(QStringLiteral("a"), nyTime(2026, 9, 1, 9)))));
    ASSERT_TRUE(run(center.add(at(QStringLiteral("b"), nyTime(2026, 9, 1, 9, 5)))));
    clock.set(nyTime(2026, 9, 1, 9, 5).addSecs(20));  // woke up: "a" is 5 minutes late, "b" 20 seconds
    center.deliverDue();
    QTest::qWait(10);
    EXPECT_EQ(left, (QStringList{QStringLiteral("a unshown"), QStringLiteral("b")}));
    EXPECT_EQ(delivery->shown, QStringList{QStringLiteral("b")});
    EXPECT_EQ(center.pendingCount(), 0);
}

// Switching both reminder kinds off removes the pending reminders and, once nothing is pending,
// the autostart entry; while either kind is on the entry names the agent.
TEST(NotifierAutostart, SwitchingRemindersOffRemovesPendingOnesAndTheEntry)
{
    QTemporaryDir dir;
    testsupport::TempDefaults store;
    testsupport::TempDefaults suite;
    platform::FixedClock clock(nyTime(2026, 9, 16, 10, 0));
    LocalNotificationCenter center(dir.filePath(QStringLiteral("data/notifications.json")), clock, nullptr, &allow);
    PlannerReminderServices services(center, clock,
                                     ClassProgressWidgetBridge([&] { return &suite.store(); }, [](const QString&) {}, clock));
    const QString agentPath = dir.filePath(QStringLiteral("bin dir/tamberplan-notifier"));
    services.useAgent(center, std::make_unique<NotifierAgentLink>(agentPath, noBus(), dir.filePath(QStringLiteral("autostart"))),
                      dir.filePath(QStringLiteral("data/delivered.json")));
    const QString entry = services.agent()->autostartEntryPath();

    const Course* course = courseThatMeets();
    ASSERT_NE(course, nullptr);
    SavedSchedule::store(store.store(), S::savedSchedule.key(), {ScheduledCourseChoice{*course, course->options.first()}});
    TodoItem task = reminderfixtures::task(QStringLiteral("Problem set"), nyTime(2026, 9, 18, 12));
    TodoItem::store(store.store(), S::todoItems.key(), {task});
    PlannerController controller(store.store(), clock, services.services());
    controller.appear();
    QTest::qWait(50);
    EXPECT_FALSE(QFile::exists(entry));  // both kinds off: nothing installed

    controller.setClassRemindersEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return center.pendingCount() > 0; }, 20'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(entry); }, 20'000));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\nExec=\"" + agentPath.toUtf8() + "\"\n"));

    controller.setDailyTodoReminderEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto pending = run(center.pendingRequests());
        return std::any_of(pending.cbegin(), pending.cend(),
                           [](const NotificationRequest& r) { return r.identifier.startsWith(QStringLiteral("todo-summary.")); });
    }, 20'000));

    controller.setClassRemindersEnabled(false);
    QTest::qWait(50);
    EXPECT_TRUE(QFile::exists(entry));  // the summary is still on
    controller.setDailyTodoReminderEnabled(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return center.pendingCount() == 0 && !QFile::exists(entry); }, 20'000));
    QCoreApplication::processEvents();
    EXPECT_EQ(platform::PendingStore::read(dir.filePath(QStringLiteral("data/notifications.json"))).entries.size(), 0);
}

// Under a home whose folders cannot be written (read-only, or a read-only mount), the reminder
// store and the agent's autostart entry each say the real cause once (the store's folder is
// missing, but that is not the cause), and both are written by the centre's own retry as soon as
// they can be, with no refresh in between.
TEST(NotifierAutostart, UnderAReadOnlyHomeTheStoreAndTheEntrySayWhyAndFollowAsSoonAsTheyCan)
{
    const Course* course = courseThatMeets();
    ASSERT_NE(course, nullptr);
    QTemporaryDir bin;
    const QString agentPath = bin.filePath(QStringLiteral("tamberplan-notifier"));
    for (const WriteCondition condition : {WriteCondition::readOnlyFolder, WriteCondition::readOnlyMount}) {
        SCOPED_TRACE(testsupport::writeConditionName(condition));
        WriteConditionFolder home(condition);
        const QString storePath = home.filePath(QStringLiteral("data/TamberPlan/notifications.json"));
        testsupport::TempDefaults store;
        testsupport::TempDefaults suite;
        platform::FixedClock clock(nyTime(2026, 9, 16, 10, 0));
        LocalNotificationCenter center(storePath, clock, nullptr, &allow);
        center.setRetryInterval(std::chrono::milliseconds(50));
        PlannerReminderServices services(center, clock, ClassProgressWidgetBridge([&] { return &suite.store(); },
                                                                                  [](const QString&) {}, clock));
        services.useAgent(center,
                          std::make_unique<NotifierAgentLink>(agentPath, noBus(), home.filePath(QStringLiteral("config/autostart"))),
                          home.filePath(QStringLiteral("data/TamberPlan/delivered.json")));
        const QString entry = services.agent()->autostartEntryPath();
        SavedSchedule::store(store.store(), S::savedSchedule.key(), {ScheduledCourseChoice{*course, course->options.first()}});
        PlannerController controller(store.store(), clock, services.services());

        testsupport::WarningLog warnings;
        home.apply();
        controller.appear();
        controller.setClassRemindersEnabled(true);
        ASSERT_EVENTUALLY(center.pendingCount() > 0 && warnings.lines().size() >= 2);
        QTest::qWait(300);  // several retries: each cause is said once
        ASSERT_EQ(warnings.lines().size(), 2) << qPrintable(warnings.lines().join(u'\n'));
        for (const QString& line : warnings.lines()) {
            EXPECT_TRUE(line.contains(home.cause())) << qPrintable(line);
            EXPECT_FALSE(line.contains(QStringLiteral("No such file"))) << qPrintable(line);
        }
        EXPECT_TRUE(warnings.lines().first().contains(storePath) || warnings.lines().last().contains(storePath));
        EXPECT_FALSE(QFileInfo::exists(entry));

        home.clear();
        ASSERT_EVENTUALLY(QFileInfo::exists(entry));
        EXPECT_TRUE(testsupport::fileBytes(entry).contains("\nExec=" + agentPath.toUtf8() + "\n"));
        ASSERT_EVENTUALLY_EQ(platform::PendingStore::read(storePath).entries.size(), center.pendingCount());
        EXPECT_EQ(warnings.lines().size(), 2);
    }
}

// What a planner and its agent share is the settings folder's own: the default installation's
// folder (also through a link to it) keeps the names and files older versions used; any other
// folder's names carry its key and its files sit in a folder of their own beside them.
TEST(NotifierFolders, EachSettingsFolderHasItsOwnNamesAndFiles)
{
    using platform::ReminderFolder;
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    const QString data = root.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.config")));
    ASSERT_TRUE(QFile::link(home + QStringLiteral("/.config"), root.filePath(QStringLiteral("linked"))));
    const QString shared = data + QStringLiteral("/TamberPlan/notifications.json");

    for (const QString& config : {home + QStringLiteral("/.config"), root.filePath(QStringLiteral("linked"))}) {
        const ReminderFolder folder{config, data, home};
        EXPECT_TRUE(folder.isDefault()) << qPrintable(config);
        EXPECT_EQ(folder.storePath(), shared);
        EXPECT_EQ(folder.deliveredLogPath(), data + QStringLiteral("/TamberPlan/notifier-delivered.json"));
        EXPECT_EQ(folder.agentService(), QStringLiteral("org.tamberplan.Notifier"));
        EXPECT_EQ(folder.applicationService(), QStringLiteral("org.tamberplan.TamberPlan"));
        EXPECT_TRUE(folder.sharedStorePath().isEmpty());
        EXPECT_TRUE(ReminderFolder::sharedStoreBefore(folder.storePath()).isEmpty());
    }

    const ReminderFolder a{root.filePath(QStringLiteral("a")), data, home};
    const ReminderFolder b{root.filePath(QStringLiteral("b")), data, home};
    for (const ReminderFolder& folder : {a, b}) {
        EXPECT_FALSE(folder.isDefault());
        const QString key = platform::InstanceLock::keyOf(folder.configHome + QStringLiteral("/TamberPlan"));
        EXPECT_EQ(folder.storePath(), data + QStringLiteral("/TamberPlan/settings-%1/notifications.json").arg(key));
        EXPECT_EQ(folder.agentService(), QStringLiteral("org.tamberplan.Notifier.f") + key);
        EXPECT_EQ(folder.applicationService(), QStringLiteral("org.tamberplan.TamberPlan.f") + key);
        EXPECT_EQ(folder.sharedStorePath(), shared);
        EXPECT_EQ(ReminderFolder::sharedStoreBefore(folder.storePath()), shared);
        // The agent is started on the folder, whatever the planner's own environment says.
        const QProcessEnvironment environment = folder.agentEnvironment(QProcessEnvironment());
        EXPECT_EQ(environment.value(QStringLiteral("XDG_CONFIG_HOME")), folder.configHome);
        EXPECT_EQ(environment.value(QStringLiteral("XDG_DATA_HOME")), data);
        EXPECT_EQ(environment.value(QStringLiteral("HOME")), home);
    }
    EXPECT_NE(a.storePath(), b.storePath());
    EXPECT_NE(a.deliveredLogPath(), b.deliveredLogPath());
    EXPECT_NE(a.agentService(), b.agentService());
    EXPECT_NE(a.applicationService(), b.applicationService());
}

// A folder's own store, new, starts with the answer to the permission prompt that the store all
// folders shared before holds; never with its requests, and never over a store of its own.
TEST(NotifierFolders, ANewFolderStoreTakesTheSharedPermissionAnswerOnce)
{
    using platform::AuthorizationStatus;
    using platform::PendingStore;
    QTemporaryDir root;
    const platform::ReminderFolder folder{root.filePath(QStringLiteral("other")), root.filePath(QStringLiteral("data")),
                                          root.filePath(QStringLiteral("home"))};
    const QString shared = folder.sharedStorePath();
    const QList<platform::PendingEntry> sharedEntries{
        {at(QStringLiteral("todo-summary.1"), nyTime(2026, 9, 14, 8, 0)), nyTime(2026, 9, 14, 8, 0)}};
    struct Case {
        const char* what;
        QByteArray sharedBytes;  // empty: no shared store
        bool ownStore;
        AuthorizationStatus expected;
    };
    const Case cases[] = {
        {"denied before", PendingStore::encode(QStringLiteral("denied"), sharedEntries), false, AuthorizationStatus::denied},
        {"allowed before", PendingStore::encode(QStringLiteral("authorized"), sharedEntries), false,
         AuthorizationStatus::authorized},
        {"a store of its own", PendingStore::encode(QStringLiteral("authorized"), sharedEntries), true,
         AuthorizationStatus::notDetermined},
        {"a damaged shared store", "{\"authorization\": \"authorized\"", false, AuthorizationStatus::notDetermined},
        {"no shared store", {}, false, AuthorizationStatus::notDetermined},
    };
    for (const Case& c : cases) {
        QFile::remove(folder.storePath());
        QFile::remove(shared);
        if (!c.sharedBytes.isEmpty()) {
            ASSERT_TRUE(PendingStore::write(shared, c.sharedBytes).ok()) << c.what;
        }
        if (c.ownStore) {
            ASSERT_TRUE(PendingStore::write(folder.storePath(), PendingStore::encode({}, {})).ok()) << c.what;
        }
        {
            LocalNotificationCenter center(folder.storePath(), platform::Clock::system(), nullptr, &allow);
            EXPECT_EQ(run(center.authorizationStatus()), c.expected) << c.what;
            EXPECT_EQ(center.pendingCount(), 0) << c.what;
        }
        if (c.expected != AuthorizationStatus::notDetermined) {
            EXPECT_EQ(PendingStore::read(folder.storePath()).authorization, platform::rawValue(c.expected)) << c.what;
        }
        if (!c.sharedBytes.isEmpty()) {
            EXPECT_EQ(testsupport::fileBytes(shared), c.sharedBytes) << c.what;  // never written here
        }
    }
}

// The reminder file holds the answer to the permission prompt. When it became junk, was emptied,
// went missing or has a folder in its place while the planner was closed, a start with both reminder
// kinds on keeps them on (they could only be turned on with permission), schedules them, keeps the
// agent's autostart entry and says once what became of the file; the answer is stored again.
TEST(LostReminderFile, AStartKeepsBothSwitchesOnAndSaysOnceWhatBecameOfTheFile)
{
    using Cause = platform::LostAuthorization::Cause;
    const Course* course = courseThatMeets();
    ASSERT_NE(course, nullptr);
    struct Case {
        const char* name;
        std::function<bool(const QString& path)> make;
        Cause cause;
        bool keptAside;
    };
    const QList<Case> cases{
        {"junk", [](const QString& p) { return writeBytes(p, "{\"authorization\": \"auth\xff"); },
         Cause::unreadable, true},
        {"empty", [](const QString& p) { return writeBytes(p, QByteArray()); }, Cause::unreadable, false},
        {"missing", [](const QString&) { return true; }, Cause::missing, false},
        {"folder", [](const QString& p) { return QDir().mkpath(p); }, Cause::inTheWay, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString storePath = dir.filePath(QStringLiteral("data/notifications.json"));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("data"))));
        ASSERT_TRUE(c.make(storePath));
        testsupport::TempDefaults store;
        testsupport::TempDefaults suite;
        platform::FixedClock clock(nyTime(2026, 9, 16, 10, 0));
        SavedSchedule::store(store.store(), S::savedSchedule.key(), {ScheduledCourseChoice{*course, course->options.first()}});
        TodoItem::store(store.store(), S::todoItems.key(),
                        {reminderfixtures::task(QStringLiteral("Problem set"), nyTime(2026, 9, 18, 12))});
        S::write(store.store(), S::classRemindersEnabled, true);
        S::write(store.store(), S::dailyTodoReminderEnabled, true);

        testsupport::WarningLog warnings;  // a folder in the file's place is said on standard error too
        // Nobody is there to answer a prompt: a start must not need one.
        LocalNotificationCenter center(storePath, clock, nullptr, {});
        PlannerReminderServices services(center, clock,
                                         ClassProgressWidgetBridge([&] { return &suite.store(); }, [](const QString&) {}, clock));
        services.useAgent(center, std::make_unique<NotifierAgentLink>(dir.filePath(QStringLiteral("bin/tamberplan-notifier")),
                                                                     noBus(), dir.filePath(QStringLiteral("autostart"))),
                          dir.filePath(QStringLiteral("data/delivered.json")));
        QList<platform::LostAuthorization> said;
        services.onLostAuthorizationRestored([&](const platform::LostAuthorization& lost) { said.append(lost); });
        PlannerController controller(store.store(), clock, services.services());
        controller.appear();

        const auto pendingWith = [&](const QString& prefix) {
            const auto pending = run(center.pendingRequests());
            return std::any_of(pending.cbegin(), pending.cend(),
                               [&](const NotificationRequest& r) { return r.identifier.startsWith(prefix); });
        };
        ASSERT_EVENTUALLY(pendingWith(QStringLiteral("class-reminder.")) && pendingWith(QStringLiteral("todo-summary.")));
        ASSERT_EVENTUALLY(QFile::exists(services.agent()->autostartEntryPath()));
        EXPECT_TRUE(S::read(store.store(), S::classRemindersEnabled));
        EXPECT_TRUE(S::read(store.store(), S::dailyTodoReminderEnabled));
        EXPECT_EQ(run(center.authorizationStatus()), platform::AuthorizationStatus::authorized);

        ASSERT_EQ(said.size(), 1);
        EXPECT_EQ(said.first().cause, c.cause);
        EXPECT_EQ(said.first().path, storePath);
        EXPECT_EQ(said.first().keptAs.isEmpty(), !c.keptAside);
        if (c.cause == Cause::inTheWay) {
            EXPECT_TRUE(QFileInfo(storePath).isDir());  // left where it is
        } else {
            // The answer is stored again with the reminders: the next start reads it.
            ASSERT_EVENTUALLY(platform::PendingStore::read(storePath).entries.size() == center.pendingCount());
            EXPECT_EQ(platform::PendingStore::read(storePath).authorization, QStringLiteral("authorized"));
        }
        // A later refresh says nothing more.
        run(controller.refreshClassReminders());
        run(controller.refreshTodoReminders());
        EXPECT_EQ(said.size(), 1);
        center.flush();  // written while the agent's link (which it tells) is still there
    }
}

// A first start (no file, both switches off) asks when a switch is turned on, as always.
TEST(LostReminderFile, AFirstStartStillAsksWhenASwitchIsTurnedOn)
{
    QTemporaryDir dir;
    testsupport::TempDefaults store;
    testsupport::TempDefaults suite;
    platform::FixedClock clock(nyTime(2026, 9, 16, 10, 0));
    int asked = 0;
    LocalNotificationCenter center(dir.filePath(QStringLiteral("data/notifications.json")), clock, nullptr,
                                   [&](platform::AuthorizationOptions) -> QCoro::Task<std::optional<bool>> {
                                       ++asked;
                                       co_return false;
                                   });
    PlannerReminderServices services(center, clock,
                                     ClassProgressWidgetBridge([&] { return &suite.store(); }, [](const QString&) {}, clock));
    int said = 0;
    services.onLostAuthorizationRestored([&](const platform::LostAuthorization&) { ++said; });
    PlannerController controller(store.store(), clock, services.services());
    controller.appear();
    controller.setClassRemindersEnabled(true);
    ASSERT_EVENTUALLY(asked == 1 && controller.state().showsNotificationPermissionAlert);
    EXPECT_FALSE(S::read(store.store(), S::classRemindersEnabled));
    EXPECT_EQ(run(center.authorizationStatus()), platform::AuthorizationStatus::denied);
    EXPECT_EQ(said, 0);
}
