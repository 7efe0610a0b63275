#pragma once
// The reminder agent as a program of its own on a private session bus ("notifier_bus" runs the
// NotifierBus tests under dbus-run-session), beside a stand-in for the desktop's notification
// service: the fixture and helpers those tests share.
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>
#include <utime.h>

#include "calendar/reminder_fixtures.h"
#include "calendar/todo_reminder_scheduler.h"
#include "platform/defaults/user_defaults.h"
#include "platform/instance/application_activation.h"
#include "platform/instance/instance_lock.h"
#include "platform/notifications/local_notification_center.h"
#include "platform/notifications/notifier_agent_link.h"
#include "platform/notifications/pending_store.h"
#include "platform/notifications/reminder_folder.h"
#include "shell/main_window.h"
#include "shell/tamber_course_optimizer_app.h"
#include "support/eventually.h"
#include "support/fake_notification_service.h"
#include "support/fixtures.h"

using platform::DeliveredLog;
using platform::LocalNotificationCenter;
using platform::NotificationRequest;
using platform::NotifierAgentLink;
using platform::PendingStore;
using reminderfixtures::run;

namespace notifierbus {

// org.freedesktop.Notifications: records what arrives, when, and from which process.
class StandInNotifications final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Received {
        QString appName;
        QString summary;
        QString body;
        QVariantMap hints;
        QDateTime at;
        uint senderPid = 0;
    };
    QList<Received> received;

    explicit StandInNotifications(QDBusConnection bus) : m_bus(std::move(bus))
    {
        m_registered = m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                            QDBusConnection::ExportAllSlots)
                       && m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~StandInNotifications() override
    {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }
    bool isRegistered() const { return m_registered; }

public slots:
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("body-markup")}; }
    uint Notify(const QString& appName, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap& hints, int)
    {
        const QDateTime at = QDateTime::currentDateTimeUtc();
        received.append(Received{appName, summary, body, hints, at, m_bus.interface()->servicePid(message().service())});
        return uint(received.size());
    }
    void CloseNotification(uint) {}

private:
    QDBusConnection m_bus;
    bool m_registered = false;
};

inline QCoro::Task<std::optional<bool>> allow(platform::AuthorizationOptions)
{
    co_return true;
}

inline bool agentRunning(const platform::ReminderFolder& folder = platform::ReminderFolder::current())
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(folder.agentService());
}

class NotifierBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only on a bus of the test's own: never start agents or a notification service on the
        // developer's session.
        if (!qEnvironmentVariableIsSet("TAMBER_REQUIRE_SESSION_BUS"))
            GTEST_SKIP() << "the notifier_bus test runs these under dbus-run-session";
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "no session bus";
        server = std::make_unique<StandInNotifications>(QDBusConnection::sessionBus());
        ASSERT_TRUE(server->isRegistered());
        QFile::remove(PendingStore::defaultPath());
        QFile::remove(DeliveredLog::defaultPath());
    }
    void TearDown() override
    {
        // No agent outlives the test: each one leaves once nothing is pending.
        if (server) {
            EXPECT_TRUE(QTest::qWaitFor([] { return !agentRunning(); }, 30'000));
        }
    }

    // The application: a centre that hands delivery to the agent built with the project.
    std::unique_ptr<LocalNotificationCenter> openApplication()
    {
        auto center = std::make_unique<LocalNotificationCenter>(
            PendingStore::defaultPath(), platform::Clock::system(),
            std::make_shared<platform::DesktopNotificationDelivery>(QDBusConnection::sessionBus(), nullptr), &allow);
        center->handDeliveryToAgent(DeliveredLog::defaultPath(), [this](bool hasPending) {
            if (hasPending)
                link.ensureRunning();
        });
        return center;
    }

    std::unique_ptr<StandInNotifications> server;
    NotifierAgentLink link{QStringLiteral(TAMBER_NOTIFIER_PATH)};
};

// A notification service that offers actions, on a connection of its own (as the desktop's is), in
// place of the fixture's.
struct ClickableNotifications {
    explicit ClickableNotifications(const QString& connection)
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection)), name(connection),
          service(bus, {QStringLiteral("body"), QStringLiteral("actions")})
    {
    }
    ~ClickableNotifications() { QDBusConnection::disconnectFromBus(name); }
    QDBusConnection bus;
    QString name;
    testsupport::FakeNotificationService service;
};

// The next whole minute at least `lead` ahead: calendar triggers name minutes.
inline QDateTime nextMinute(qint64 leadMs)
{
    const QDateTime now = QDateTime::currentDateTime();
    QDateTime minute = now.addMSecs(-(now.toMSecsSinceEpoch() % 60'000)).addSecs(60);
    if (now.msecsTo(minute) < leadMs)
        minute = minute.addSecs(60);
    return minute;
}

// A stand-in for the planner installed beside the agent, in `folder`: each start adds a line
// `format` with `value` (a shell word) to the file "planner-started" beside it.
inline bool writeStandInPlanner(const QString& folder, const char* format, const char* value)
{
    QFile planner(QDir(folder).filePath(QStringLiteral("TamberCourseOptimizer")));
    if (!planner.open(QIODevice::WriteOnly))
        return false;
    planner.write(QByteArray("#!/bin/sh\nprintf '") + format + "\\n' \"" + value
                  + "\" >> \"$(dirname \"$0\")/planner-started\"\n");
    planner.close();
    return planner.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace notifierbus

using namespace notifierbus;
