/*
 * Runs LocalNotificationCenter against a real file in a temporary directory, with a settable
 * clock, a scripted permission prompt and a delivery that only logs. The file is the state carried
 * from one center to the next: ending a scope and calling open() again stands for an application
 * restart. The clock, the log and the prompt belong to the fixture, so they carry on across those
 * restarts. Time moves when a test sets the clock, and its effect shows after either a reopen or a
 * call to deliverDue().
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <qcoro/qcorotimer.h>

#include "platform/notifications/local_notification_center.h"
#include "reminder_fixtures.h"

using namespace reminderfixtures;
using platform::AuthorizationOption;
using platform::AuthorizationStatus;
using platform::CalendarTrigger;
using platform::LocalNotificationCenter;
using platform::NotificationRequest;
using platform::PresentationOption;
using platform::PresentationOptions;
using platform::TimeIntervalTrigger;
using testsupport::newYork;
using testsupport::nyTime;

namespace {

struct Shown {
    QString identifier;
    PresentationOptions options;
};

// Stands in for the screen: it logs the identifier and options, and returns true as if the
// notification had been shown.
class RecordingDelivery final : public platform::NotificationDelivery {
public:
    // The log is borrowed, not owned, so it has to outlive the center that holds this delivery.
    explicit RecordingDelivery(QList<Shown>* log) : m_log(log) {}
    QCoro::Task<bool> present(NotificationRequest request, PresentationOptions options) override
    {
        m_log->append(Shown{request.identifier, options});
        co_return true;
    }

private:
    QList<Shown>* m_log;
};

struct Prompt {
    // Three outcomes: true allows, false refuses, and nullopt is a prompt closed without an
    // answer.
    std::optional<bool> answer = true;
    int count = 0;
    // The returned function captures this object by pointer, so the Prompt must stay in place for
    // as long as a center may ask.
    LocalNotificationCenter::AuthorizationPrompt fn()
    {
        return [this](platform::AuthorizationOptions) -> QCoro::Task<std::optional<bool>> {
            // Counted before the wait, so two overlapping prompts would show up as two.
            ++count;
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));  // the user takes a moment
            // Read after the wait, so the answer is the one set when the prompt ends, not when it
            // began.
            co_return answer;
        };
    }
};

// Builds a request that fires at a New York wall-clock minute; the title comes from the id, so "a"
// gets "a title".
NotificationRequest at(const QString& id, const QDateTime& when)
{
    return NotificationRequest{id, {id + QStringLiteral(" title"), QStringLiteral("body"), true},
                               CalendarTrigger::matching(when, newYork())};
}

class LocalNotificationCenterTest : public ::testing::Test {
protected:
    // The "n" folder is not made by the fixture, so a first save also has to cope with a missing
    // directory.
    QString path() const { return m_dir.filePath(QStringLiteral("n/notifications.json")); }
    std::unique_ptr<LocalNotificationCenter> open()
    {
        // Each center gets a new delivery and prompt function, but they point at the same log and
        // Prompt, so counts add up over restarts.
        return std::make_unique<LocalNotificationCenter>(path(), clock, std::make_shared<RecordingDelivery>(&shown),
                                                         prompt.fn());
    }

    QTemporaryDir m_dir;
    platform::FixedClock clock{nyTime(2026, 9, 1, 8)};
    QList<Shown> shown;
    Prompt prompt;
};

}  // namespace

// With the clock at 08:00, "a" ends up due at 10:00, "b" at 09:00 the next day and "c" at 09:00
// today. Setting the clock to 12:00 before the last starts leaves "b" alone.
TEST_F(LocalNotificationCenterTest, PendingRequestsPersistAndPassedOnesAreDroppedAtStart)
{
    {
        auto center = open();
        EXPECT_TRUE(run(center->add(at(QStringLiteral("a"), nyTime(2026, 9, 1, 9)))));
        EXPECT_TRUE(run(center->add(at(QStringLiteral("b"), nyTime(2026, 9, 2, 9)))));
        EXPECT_TRUE(run(center->add(
            NotificationRequest{QStringLiteral("c"), {QStringLiteral("C"), {}, false}, TimeIntervalTrigger{3600}})));
        // The same identifier replaces, in place.
        auto replacement = at(QStringLiteral("a"), nyTime(2026, 9, 1, 10));
        replacement.content.title = QStringLiteral("replaced");
        EXPECT_TRUE(run(center->add(replacement)));
        // A minute already gone would never fire.
        EXPECT_FALSE(run(center->add(at(QStringLiteral("late"), nyTime(2026, 9, 1, 7, 59)))));
        const auto pending = run(center->pendingRequests());
        ASSERT_EQ(pending.size(), 3);
        // Index 0 shows that the replacement took over the old position instead of going to the
        // end.
        EXPECT_EQ(pending[0], replacement);
        // The burst of additions reaches the file on the next turn of the event loop.
        QCoreApplication::processEvents();
        // Read while the center is still open, so the content cannot come from a save made on
        // destruction.
        QFile written(path());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.readAll().contains("\"replaced\""));
    }
    // After the center is gone the file must still be complete JSON; fromJson gives a null
    // document when parsing fails.
    EXPECT_FALSE(QJsonDocument::fromJson([&] {
                     QFile f(path());
                     f.open(QIODevice::ReadOnly);
                     return f.readAll();
                 }()).isNull());
    {
        auto center = open();  // the next start, same morning
        const auto pending = run(center->pendingRequests());
        ASSERT_EQ(pending.size(), 3);
        EXPECT_EQ(pending[0].content.title, QStringLiteral("replaced"));
        EXPECT_EQ(std::get<TimeIntervalTrigger>(pending[2].trigger).seconds, 3600.0);
        EXPECT_EQ(center->nextFireDate(), nyTime(2026, 9, 1, 9));  // "c": an hour after it was added
        run(center->removePendingRequests({QStringLiteral("c"), QStringLiteral("unknown")}));
    }
    clock.set(nyTime(2026, 9, 1, 12));  // the application was closed past "a"
    {
        auto center = open();
        const auto pending = run(center->pendingRequests());
        ASSERT_EQ(pending.size(), 1);
        EXPECT_EQ(pending[0].identifier, QStringLiteral("b"));
        // Requests missed while closed are dropped silently, not shown late.
        EXPECT_TRUE(shown.isEmpty());
    }
    EXPECT_EQ(run(open()->pendingRequests()).size(), 1);
}

TEST_F(LocalNotificationCenterTest, DueRequestsArePresentedAsTheDelegateSays)
{
    auto center = open();
    QSignalSpy delivered(center.get(), &LocalNotificationCenter::delivered);
    // Added out of order on purpose: the expected 09:00 before 09:05 then has to come from the due
    // times.
    run(center->add(at(QStringLiteral("second"), nyTime(2026, 9, 1, 9, 5))));
    run(center->add(at(QStringLiteral("first"), nyTime(2026, 9, 1, 9))));
    run(center->add(at(QStringLiteral("later"), nyTime(2026, 9, 1, 18))));

    clock.set(nyTime(2026, 9, 1, 9, 10));
    center->deliverDue();  // without a delegate nothing is shown in the foreground
    ASSERT_EQ(delivered.size(), 2);
    EXPECT_EQ(delivered[0][0].toString(), QStringLiteral("first"));
    // The second signal argument tells whether the request was shown. The signal is sent even when
    // it was not.
    EXPECT_FALSE(delivered[0][1].toBool());
    EXPECT_TRUE(shown.isEmpty());

    center->setPresentationDelegate([](const NotificationRequest&) {
        return PresentationOptions(PresentationOption::banner | PresentationOption::sound);
    });
    // Exactly the trigger's minute, which already counts as due.
    clock.set(nyTime(2026, 9, 1, 18));
    center->deliverDue();
    // One entry, so the two requests delivered earlier are not presented again once a delegate
    // exists.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].identifier, QStringLiteral("later"));
    EXPECT_EQ(shown[0].options, PresentationOption::banner | PresentationOption::sound);
    EXPECT_TRUE(run(center->pendingRequests()).isEmpty());
    EXPECT_FALSE(center->nextFireDate().isValid());
}

TEST_F(LocalNotificationCenterTest, ThePermissionPromptIsAskedOnceAndItsAnswerKept)
{
    prompt.answer = std::nullopt;  // closed without an answer: asked again next time
    // The temporary center dies at the end of the statement, so the next line reads the status
    // through a new one.
    EXPECT_EQ(run(open()->requestAuthorization(AuthorizationOption::alert)), std::nullopt);
    EXPECT_EQ(run(open()->authorizationStatus()), AuthorizationStatus::notDetermined);

    prompt.answer = false;
    {
        // QCoro tasks start running when called, so the second request arrives while the first is
        // still inside the prompt's 5 ms wait. Running them one after the other would not test the
        // sharing.
        auto center = open();
        // Two requests at once share one prompt.
        auto one = center->requestAuthorization(AuthorizationOption::alert | AuthorizationOption::sound);
        auto two = center->requestAuthorization(AuthorizationOption::alert | AuthorizationOption::sound);
        EXPECT_EQ(run(std::move(one)), false);
        EXPECT_EQ(run(std::move(two)), false);
    }
    // One prompt for the closed attempt and one for the two shared requests.
    EXPECT_EQ(prompt.count, 2);
    // A prompt would now say yes, so the refusals below can only come from the stored answer.
    prompt.answer = true;
    auto center = open();
    EXPECT_EQ(run(center->authorizationStatus()), AuthorizationStatus::denied);
    EXPECT_EQ(run(center->requestAuthorization(AuthorizationOption::alert)), false);
    EXPECT_EQ(prompt.count, 2);
}

TEST_F(LocalNotificationCenterTest, AnUnreadableFileIsKeptAside)
{
    QDir().mkpath(QFileInfo(path()).absolutePath());
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Cut off inside the array, so it does not parse, although the authorization value before
        // the cut looks usable.
        f.write("{\"authorization\": \"authorized\", \"requests\": [");
    }
    auto center = open();
    // Nothing is salvaged from the broken file: the status starts over as undetermined.
    EXPECT_EQ(run(center->authorizationStatus()), AuthorizationStatus::notDetermined);
    // The center stays usable, and this addition must not disturb the copy set aside.
    EXPECT_TRUE(run(center->add(at(QStringLiteral("a"), nyTime(2026, 9, 1, 9)))));
    QFile kept(path() + QStringLiteral(".unreadable"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{\"authorization\": \"authorized\", \"requests\": ["));
}
