/*
 * Runs the reminders page of the settings screen on in-memory bindings and checks which rows it
 * reveals, which values it writes and how it reports a sample notification. A harness fills the
 * view's fields, stands a small coroutine in for the scheduler and gathers messages through a
 * presenter callback. Tests find controls by object name, act on them, then compare the ordered
 * write log and the collected messages. Answers can arrive through the event loop, so the tests
 * that await one poll or wait for it instead of reading at once.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <qcoro/qcorotimer.h>

#include "kit/option_controls.h"
#include "kit/reveal_box.h"
#include "kit/settings_kit.h"
#include "settings/views/settings_view.h"
#include "support/eventually.h"
#include "support/fixtures.h"

namespace {

using BoolB = platform::Binding<bool>;
using IntB = platform::Binding<qint64>;

// A binding over an integer that records every write, in order, into `log`.
IntB loggedInt(qint64 initial, const QString& name, std::shared_ptr<QStringList> log)
{
    // The three closures below each hold a copy of this binding, and the tests need those copies
    // to share one value: what the setter stores, the getter must read back.
    IntB inner = IntB::local(initial);
    return IntB([inner] { return inner.value(); },
                [inner, name, log](const qint64& v) {
                    // Logged before the value is set, so a write made by a listener during set
                    // would come after the one that caused it. Nothing is compared first, so
                    // storing an equal value is logged too.
                    log->append(QStringLiteral("%1=%2").arg(name).arg(v));
                    inner.set(v);
                },
                [inner](QObject* c, std::function<void()> f) { return inner.onChanged(c, std::move(f)); });
}

// Its callbacks capture this, so an instance has to stay where it was built; tests create it in
// place or behind a unique_ptr.
struct RemindersHarness {
    std::shared_ptr<QStringList> writes = std::make_shared<QStringList>();
    // The odd minute makes a picker that falls back to the current time recognisable: 10:17 can't
    // be mistaken for the stored 9:00.
    platform::FixedClock clock{testsupport::nyTime(2026, 9, 9, 10, 17)};
    SettingsViewFields f;
    std::unique_ptr<SettingsView> view;
    QStringList shown;
    int sends = 0;
    QList<ReminderDemoKind> kinds;

    explicit RemindersHarness(qint64 lead = 15, qint64 hour = 9, qint64 minute = 0, bool granted = true,
                              int answerAfterMs = 0)
    {
        f.selectedPage = platform::Binding<std::optional<SettingsPage>>::local(SettingsPage::reminders);
        f.classRemindersEnabled = BoolB::local(false);
        f.classWakeAlarmsEnabled = BoolB::local(false);
        f.dailyTodoReminderEnabled = BoolB::local(false);
        // Only these three bindings write to the log. The switches use plain local ones, so an
        // empty log says nothing about them.
        f.classReminderLeadMinutes = loggedInt(lead, "lead", writes);
        f.dailyTodoReminderHour = loggedInt(hour, "hour", writes);
        f.dailyTodoReminderMinute = loggedInt(minute, "minute", writes);
        f.clock = &clock;
        f.sendReminderDemo = [this, granted, answerAfterMs](ReminderDemoKind kind, QList<ScheduledCourseChoice>,
                                                            QList<TodoItem>) -> QCoro::Task<bool> {
            // Counted before any wait, so a test can read the count right after the click while
            // the answer is still pending.
            ++sends;
            kinds.append(kind);
            // With 0 the coroutine runs to its end without suspending; with 20 it resumes from the
            // event loop after the timer's first timeout.
            if (answerAfterMs > 0) {
                QTimer timer;
                timer.start(answerAfterMs);
                co_await timer;
            }
            co_return granted;
        };
        // The view receives the fields here, so they must all be filled by now. Later changes go
        // through the bindings, not by replacing a field.
        view = std::make_unique<SettingsView>(f);
        view->setMessagePresenter([this](QWidget*, const QString& m) { shown.append(m); });
        view->resize(700, 1200);
        view->show();
    }
    // Searches whichever layer is on top at the time of the call and gives null when no descendant
    // has both this object name and type T.
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return view->topLayer()->findChild<T*>(name);
    }
};

TEST(RemindersPage, DefaultsShowNoDependentRowsAndTheAlarmSwitchCannotChange)
{
    RemindersHarness h;
    auto* classes = h.find<ToggleRow>("classRemindersRow");
    ASSERT_NE(classes, nullptr);
    EXPECT_EQ(classes->detailLabel()->text(), "Get an alert before your next class");
    EXPECT_FALSE(h.find<RevealBox>("reminderLeadRow")->isRevealed());
    EXPECT_FALSE(h.find<RevealBox>("summaryTimeRow")->isRevealed());
    auto* alarms = h.find<ToggleRow>("wakeAlarmsRow");
    EXPECT_FALSE(alarms->toggle()->isEnabled());
    EXPECT_EQ(alarms->detailLabel()->text(), "Wake up automatically for early classes");
    // isVisibleTo asks about visibility relative to the view, so the check does not depend on the
    // window really being on screen.
    EXPECT_TRUE(h.find("wakeAlarmNote")->isVisibleTo(h.view.get()));
    // A stored true (which no control here can write) still shows its own detail.
    h.f.classWakeAlarmsEnabled.set(true);
    EXPECT_EQ(alarms->detailLabel()->text(), "Adjust each day to your first early class");
    EXPECT_FALSE(alarms->toggle()->isEnabled());
    EXPECT_EQ(h.find<QAbstractButton>("classReminderDemo")->accessibleDescription(),
              "Sends a sample notification in about one second");

    // Switching on shows the lead row (with its divider) with 15 chosen; the time row has none.
    QTest::mouseClick(classes->toggle(), Qt::LeftButton);
    EXPECT_TRUE(h.f.classRemindersEnabled.value());
    auto* leadRow = h.find<RevealBox>("reminderLeadRow");
    EXPECT_TRUE(leadRow->isRevealed());
    EXPECT_EQ(leadRow->findChildren<SettingsDivider*>().size(), 1);
    EXPECT_EQ(h.find<MenuPicker>("reminderLeadPicker")->currentLabel(), "15 minutes before");
    EXPECT_EQ(classes->detailLabel()->text(), "Notify me before each upcoming class");
    QTest::mouseClick(h.find<ToggleRow>("morningSummaryRow")->toggle(), Qt::LeftButton);
    EXPECT_TRUE(h.find<RevealBox>("summaryTimeRow")->isRevealed());
    EXPECT_TRUE(h.find<RevealBox>("summaryTimeRow")->findChildren<SettingsDivider*>().isEmpty());
    // Both dependent rows were just revealed with 15 and 9:00 in them; showing a stored value must
    // not count as choosing it.
    EXPECT_TRUE(h.writes->isEmpty());
}

TEST(RemindersPage, AnOfferedLeadIsChosenAnOddOneIsLeftAlone)
{
    // 25 minutes is not among the offered leads, so the picker has no current value, and the
    // stored number must not be rounded to an offered one.
    RemindersHarness h(25);
    auto* lead = h.find<MenuPicker>("reminderLeadPicker");
    EXPECT_EQ(lead->currentValue(), QVariant());
    EXPECT_TRUE(h.writes->isEmpty());
    // The argument selects an entry, not a number of minutes: 5 stores 45.
    lead->pick(5);
    EXPECT_EQ(*h.writes, QStringList{"lead=45"});
    EXPECT_EQ(lead->currentLabel(), "45 minutes before");
    // A value written elsewhere is shown without being written back.
    h.f.classReminderLeadMinutes.set(10);
    // Drops "lead=45" and also "lead=10", which the test's own set logged. After the next set, a
    // lone "lead=25" shows that the page added no write of its own.
    h.writes->clear();
    EXPECT_EQ(lead->currentLabel(), "10 minutes before");
    h.f.classReminderLeadMinutes.set(25);
    EXPECT_EQ(lead->currentValue(), QVariant());
    EXPECT_EQ(*h.writes, QStringList{"lead=25"});
}

TEST(RemindersPage, SummaryTimeShowsTheStoredTimeAndWritesHourThenMinute)
{
    RemindersHarness h;
    auto* picker = h.find<CaptionedTimePicker>("summaryTimePicker");
    EXPECT_EQ(picker->time(), QTime(9, 0));
    // One edit changes both parts, 9 to 18 and 0 to 45, and must produce two writes in that order.
    picker->field()->setTime(QTime(18, 45));
    EXPECT_EQ(*h.writes, (QStringList{"hour=18", "minute=45"}));

    // No day has an hour 30, so the picker shows the clock's 10:17 and leaves the stored values
    // alone.
    RemindersHarness odd(15, 30, 0);
    EXPECT_EQ(odd.find<CaptionedTimePicker>("summaryTimePicker")->time(), QTime(10, 17));
    EXPECT_TRUE(odd.writes->isEmpty());
}

TEST(RemindersPage, DemonstrationsReportTheSchedulersAnswerAndChangeNoSetting)
{
    // Each answer gets a fresh harness with a 20 ms delay, long enough for the check that nothing
    // is shown yet to run before the first answer.
    for (const bool granted : {true, false}) {
        RemindersHarness h(15, 9, 0, granted, 20);
        h.find<QAbstractButton>("classReminderDemo")->click();
        h.find<QAbstractButton>("taskSummaryDemo")->click();
        // The taps return at once; the answers come later.
        EXPECT_TRUE(h.shown.isEmpty());
        ASSERT_EVENTUALLY_EQ(h.shown.size(), 2);
        EXPECT_EQ(h.kinds, (QList<ReminderDemoKind>{ReminderDemoKind::classReminder, ReminderDemoKind::taskSummary}));
        const QString expected = granted ? "A sample notification will appear in about one second. It does not change "
                                           "your reminder settings."
                                         : "Notifications are disabled for TamberPlan. Enable them in the iPhone Settings "
                                           "app to try the demonstration.";
        EXPECT_EQ(h.shown.last(), expected);
        EXPECT_EQ(h.view->demoResultMessage(), expected);
        EXPECT_TRUE(h.writes->isEmpty());
        EXPECT_FALSE(h.f.classRemindersEnabled.value());
    }
}

TEST(RemindersPage, AnAnswerAfterTheScreenClosedIsDropped)
{
    auto h = std::make_unique<RemindersHarness>(15, 9, 0, true, 30);
    h->find<QAbstractButton>("classReminderDemo")->click();
    auto sends = h->sends;
    // Only the view goes, while the 30 ms answer is pending; the harness lives on so its message
    // list can still be inspected.
    h->view.reset();
    // Waits well past the 30 ms delay, so a late message would have had time to appear.
    QTest::qWait(80);
    EXPECT_EQ(sends, 1);
    EXPECT_TRUE(h->shown.isEmpty());
}

TEST(RemindersPage, WithoutASchedulerTheDemonstrationSaysNotificationsAreOff)
{
    // No demonstration callback is set here, and the page has to report that in the same words as
    // a refusal.
    SettingsViewFields f;
    f.selectedPage = platform::Binding<std::optional<SettingsPage>>::local(SettingsPage::reminders);
    SettingsView view(f);
    QStringList shown;
    view.setMessagePresenter([&](QWidget*, const QString& m) { shown.append(m); });
    view.topLayer()->findChild<QAbstractButton*>("taskSummaryDemo")->click();
    ASSERT_EVENTUALLY_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Notifications are disabled"));
}

}  // namespace
