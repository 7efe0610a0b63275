// Against a real D-Bus daemon: a private session bus started by the test, with the test's own
// org.freedesktop.Notifications service on it. No display is needed.
#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "calendar/class_reminder_scheduler.h"
#include "platform/notifications/desktop_notify_call.h"
#include "platform/notifications/in_app_banner.h"
#include "platform/notifications/local_notification_center.h"
#include "platform/notifications/notification_delivery.h"
#include "platform/widgetkit/widget_center.h"
#include "reminder_fixtures.h"
#include "support/fake_notification_service.h"

using namespace reminderfixtures;
using platform::PresentationOption;
using platform::PresentationOptions;
using testsupport::newYork;
using testsupport::nyTime;

namespace {

PresentationOptions bannerAndSound(const platform::NotificationRequest&)
{
    return PresentationOption::banner | PresentationOption::sound;
}

class SessionBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // scripts/setup installs dbus: a missing daemon is a broken machine, not a reason to skip.
        ASSERT_TRUE(bus.isRunning()) << "dbus-daemon could not be started";
        serviceSide = bus.connect(QStringLiteral("notification-service"));
        appSide = bus.connect(QStringLiteral("application"));
        ASSERT_TRUE(serviceSide.isConnected());
        ASSERT_TRUE(appSide.isConnected());
    }

    testsupport::PrivateSessionBus bus;
    QDBusConnection serviceSide{QStringLiteral("none")};
    QDBusConnection appSide{QStringLiteral("none")};
};

}  // namespace

// A class reminder scheduled by the scheduler comes due and reaches the desktop's service.
TEST_F(SessionBusTest, AClassReminderIsDeliveredToTheNotificationService)
{
    testsupport::FakeNotificationService service(serviceSide);
    ASSERT_TRUE(service.isRegistered());
    QTemporaryDir dir;
    platform::FixedClock clock(nyTime(2026, 9, 7, 9, 40));
    auto prompt = [](platform::AuthorizationOptions) -> QCoro::Task<std::optional<bool>> { co_return true; };
    platform::LocalNotificationCenter center(dir.filePath(QStringLiteral("notifications.json")), clock,
                                             std::make_shared<platform::DesktopNotificationDelivery>(appSide), prompt);
    center.setPresentationDelegate(bannerAndSound);
    ClassReminderScheduler scheduler(center, newYork());
    ASSERT_TRUE(run(scheduler.requestAuthorization()));
    ASSERT_TRUE(run(scheduler.refresh(
        true, 15,
        {choice(QStringLiteral("CPSC 035"), QStringLiteral("Data <Structures> & Algorithms"),
                {meeting(2, 600, 675, QStringLiteral("Science Center 101"))})},
        clock.now())));

    clock.set(nyTime(2026, 9, 7, 9, 45));
    QSignalSpy notified(&service, &testsupport::FakeNotificationService::notified);
    center.deliverDue();
    ASSERT_TRUE(notified.wait(5000));
    ASSERT_EQ(service.received().size(), 1);
    const auto got = service.received().first();
    EXPECT_EQ(got.appName, QStringLiteral("TamberPlan"));
    EXPECT_EQ(got.summary, QStringLiteral("CPSC 035 starts in 15 minutes"));
    // This service reads plain bodies, so nothing is escaped.
    EXPECT_EQ(got.body, QStringLiteral("Data <Structures> & Algorithms \u2022 Science Center 101"));
    EXPECT_EQ(got.hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
    EXPECT_EQ(run(center.pendingRequests()).size(), 13);  // the rest of the term's Mondays wait
}

TEST_F(SessionBusTest, MarkupServersGetEscapedTextsAndNoServiceFallsBackToTheBanner)
{
    const platform::NotificationRequest request{QStringLiteral("reminder-demo.X"),
                                                {QStringLiteral("Demo"), QStringLiteral("Lab <b>A</b> & B"), false},
                                                platform::TimeIntervalTrigger{1}};
    {
        testsupport::FakeNotificationService service(serviceSide, {QStringLiteral("body"), QStringLiteral("body-markup")});
        platform::DesktopNotificationDelivery delivery(appSide);
        EXPECT_TRUE(run(delivery.present(request, PresentationOption::banner)));
        ASSERT_EQ(service.received().size(), 1);
        EXPECT_EQ(service.received().first().body, QStringLiteral("Lab &lt;b&gt;A&lt;/b&gt; &amp; B"));
        EXPECT_TRUE(service.received().first().hints.value(QStringLiteral("suppress-sound")).toBool());
    }
    // The service has gone: the application shows its own banner instead.
    platform::DesktopNotificationDelivery delivery(appSide);
    EXPECT_TRUE(run(delivery.present(request, PresentationOption::banner)));
    ASSERT_NE(platform::InAppBanner::current(), nullptr);
    EXPECT_EQ(platform::InAppBanner::current()->title(), QStringLiteral("Demo"));
    EXPECT_EQ(platform::InAppBanner::current()->body(), QStringLiteral("Lab <b>A</b> & B"));
    platform::InAppBanner::current()->close();
}

// Titles and bodies reach the server as text it can show: no control characters, the text after
// a NUL kept, line breaks only in the body, and both cut to what a server shows.
TEST(DesktopNotifyCall, TextsAreCleanedAndCutToWhatAServerShows)
{
    const QString nul(QChar(0));
    const QString combined = QStringLiteral("e\u0301");  // one character of two units
    struct Case {
        const char* name;
        QString title;
        QString body;
        QString sentTitle;
        QString sentBody;
    };
    const Case cases[] = {
        {"bell and escape sequence", QStringLiteral("Lab\a due"), QStringLiteral("\x1b[31mnow\x1b[0m\x7f\u009b"),
         QStringLiteral("Lab due"), QStringLiteral("[31mnow[0m")},
        {"text after a NUL", QStringLiteral("Read") + nul + QStringLiteral(" ch. 2"),
         QStringLiteral("Essay") + nul + QStringLiteral(" draft"), QStringLiteral("Read ch. 2"),
         QStringLiteral("Essay draft")},
        {"line breaks", QStringLiteral("CPSC 035\nstarts\r\nsoon\u2028now\tat 10"),
         QStringLiteral("a\r\nb\rc\u2029d\te"), QStringLiteral("CPSC 035 starts soon now at 10"),
         QStringLiteral("a\nb\nc\nd e")},
        {"at the limits", QString(100, u't'), QString(500, u'b'), QString(100, u't'), QString(500, u'b')},
        {"past the limits", QString(100 * 1024, u't'), QString(1024 * 1024, u'b'),
         QString(99, u't') + QStringLiteral("\u2026"), QString(499, u'b') + QStringLiteral("\u2026")},
        {"characters of several units", combined.repeated(101), QStringLiteral("\U0001F600").repeated(500),
         combined.repeated(99) + QStringLiteral("\u2026"), QStringLiteral("\U0001F600").repeated(500)},
        {"no space before the ellipsis", QString(98, u't') + QStringLiteral("  next"), QString(),
         QString(98, u't') + QStringLiteral("\u2026"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDBusMessage call
            = platform::desktopNotifyCall({c.title, c.body, false}, false, {QStringLiteral("body")});
        EXPECT_EQ(call.arguments().value(3).toString().toStdString(), c.sentTitle.toStdString());
        EXPECT_EQ(call.arguments().value(4).toString().toStdString(), c.sentBody.toStdString());
    }
    // A server that reads markup gets the cut text escaped: no escape is cut in two.
    const QDBusMessage markup = platform::desktopNotifyCall({QStringLiteral("T"), QString(600, u'&'), false}, false,
                                                            {QStringLiteral("body-markup")});
    EXPECT_EQ(markup.arguments().value(4).toString(), QStringLiteral("&amp;").repeated(499) + QStringLiteral("\u2026"));
}

// A notification names the installed icon and, where the service offers actions, carries the
// default action; a click on it calls the activation handler with the service's activation token.
// Only the service that showed it is believed: the same signal from another program, a click on an
// identifier the service gave someone else, or another action brings nothing forward.
TEST_F(SessionBusTest, AClickOnANotificationActivatesOnlyWhenTheServiceThatShowedItSendsIt)
{
    const platform::NotificationRequest request{QStringLiteral("reminder-demo.X"),
                                                {QStringLiteral("Demo"), QStringLiteral("Body"), false},
                                                platform::TimeIntervalTrigger{1}};
    {
        testsupport::FakeNotificationService plain(serviceSide, {QStringLiteral("body")});
        platform::DesktopNotificationDelivery delivery(appSide);
        ASSERT_TRUE(run(delivery.present(request, PresentationOption::banner)));
        ASSERT_EQ(plain.received().size(), 1);
        EXPECT_EQ(plain.received().first().appIcon, QStringLiteral("kelp.marsh.TamberCourseOptimizer"));
        EXPECT_TRUE(plain.received().first().actions.isEmpty());  // nothing a click could do there
    }
    testsupport::FakeNotificationService service(serviceSide, {QStringLiteral("body"), QStringLiteral("actions")});
    platform::DesktopNotificationDelivery delivery(appSide);
    QList<QVariantMap> activations;
    delivery.setActivationHandler([&](const QVariantMap& platformData) { activations.append(platformData); });
    ASSERT_TRUE(run(delivery.present(request, PresentationOption::banner)));
    ASSERT_TRUE(run(delivery.present(request, PresentationOption::banner)));
    ASSERT_EQ(service.received().size(), 2);
    const testsupport::ReceivedNotification got = service.received().first();
    EXPECT_EQ(got.appIcon, QStringLiteral("kelp.marsh.TamberCourseOptimizer"));
    ASSERT_EQ(got.actions.size(), 2);
    EXPECT_EQ(got.actions.first(), QStringLiteral("default"));

    QDBusConnection other = bus.connect(QStringLiteral("other-program"));
    other.send(QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                          QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"))
               << got.id << QStringLiteral("default"));
    // Returns once the bus has passed the signal on: it reaches the application before the clicks below.
    ASSERT_EQ(other.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                        QStringLiteral("/org/freedesktop/DBus"),
                                                        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")))
                  .type(),
              QDBusMessage::ReplyMessage);
    service.invokeAction(got.id + 100, QStringLiteral("default"));
    service.invokeAction(got.id, QStringLiteral("snooze"));
    service.invokeAction(got.id, QStringLiteral("default"), QStringLiteral("token-1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !activations.isEmpty(); }, 20'000));
    EXPECT_EQ(activations.first().value(QStringLiteral("activation-token")).toString(), QStringLiteral("token-1"));
    // The second notification, clicked without a token: no token of the first goes along.
    service.invokeAction(service.received().last().id, QStringLiteral("default"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return activations.size() >= 2; }, 20'000));
    EXPECT_TRUE(activations.last().isEmpty());
    QTest::qWait(100);  // grace: nothing else arrives
    EXPECT_EQ(activations.size(), 2);
}

TEST_F(SessionBusTest, TextAfterANulReachesTheServer)
{
    testsupport::FakeNotificationService service(serviceSide);
    platform::DesktopNotificationDelivery delivery(appSide);
    const QString nul(QChar(0));
    const platform::NotificationRequest request{
        QStringLiteral("todo.X"),
        {QStringLiteral("Essay") + nul + QStringLiteral(" draft\ndue"),
         QStringLiteral("Read") + nul + QStringLiteral(" ch. 2\a"), false},
        platform::TimeIntervalTrigger{1}};
    EXPECT_TRUE(run(delivery.present(request, PresentationOption::banner)));
    ASSERT_EQ(service.received().size(), 1);
    EXPECT_EQ(service.received().first().summary.toStdString(), "Essay draft due");
    EXPECT_EQ(service.received().first().body.toStdString(), "Read ch. 2");
}

TEST_F(SessionBusTest, WidgetReloadSendsASignalAndWritesAStamp)
{
    QTemporaryDir dir;
    testsupport::DBusMessageRecorder recorder;
    ASSERT_TRUE(serviceSide.connect(QString(), QLatin1String(platform::WidgetCenter::kPath),
                                    QLatin1String(platform::WidgetCenter::kInterface),
                                    QLatin1String(platform::WidgetCenter::kReloadSignal), &recorder,
                                    SLOT(record(QDBusMessage))));
    // The match rule goes to the bus without waiting for an answer; a call on the same connection
    // returns only after the bus has taken it, so the signal cannot overtake it.
    ASSERT_EQ(serviceSide.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                              QStringLiteral("/org/freedesktop/DBus"),
                                                              QStringLiteral("org.freedesktop.DBus"),
                                                              QStringLiteral("GetId")))
                  .type(),
              QDBusMessage::ReplyMessage);
    QSignalSpy recorded(&recorder, &testsupport::DBusMessageRecorder::recorded);
    platform::WidgetCenter center(dir.path(), appSide);
    EXPECT_TRUE(center.reloadTimelines(QStringLiteral("ClassProgressWidget")));
    ASSERT_TRUE(recorded.wait(5000));
    EXPECT_EQ(recorder.messages.first().arguments(), QVariantList{QStringLiteral("ClassProgressWidget")});
    QFile stamp(dir.filePath(QStringLiteral("ClassProgressWidget.reload")));
    ASSERT_TRUE(stamp.open(QIODevice::ReadOnly));
    bool ok = false;
    EXPECT_GT(stamp.readAll().toLongLong(&ok), 0);
    EXPECT_TRUE(ok);

    // A kind that could name another path writes nothing.
    for (const char* bad : {"../ClassProgressWidget", "a/b", "", ".hidden"})
        EXPECT_FALSE(center.reloadTimelines(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ClassProgressWidget.reload")});
}
