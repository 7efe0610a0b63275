// Every settings page opened from the list in the planner's own window, as a new user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTest>

#include "kit/settings_kit.h"
#include "settings/views/settings_view.h"
#include "shell/content_view.h"
#include "shell/main_window.h"
#include "shell/planner_controller.h"
#include "shell/planner_settings.h"
#include "shell/slide_stack.h"
#include "support/eventually.h"
#include "support/fixtures.h"

namespace {

// The window is given pointers to the store and the clock, so it is declared after them and
// thereby destroyed first.
struct App {
    testsupport::TempDefaults defaults;
    platform::FixedClock clock{testsupport::nyTime(2026, 9, 9, 10, 0)};
    std::unique_ptr<MainWindow> window;

    explicit App(int width)
    {
        window = std::make_unique<MainWindow>(PlannerEnvironment{&defaults.store(), &clock, {}, nullptr, testsupport::newYork()});
        window->resize(width, 820);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
        planner().openSettings();
        settle();
    }
    PlannerController& planner() { return window->root()->planner(); }
    ContentView& content() { return *window->root()->contentView(); }
    platform::UserDefaults& store() { return defaults.store(); }
    // Ends a running slide, lets queued events run, then ends any slide those events started, so
    // the top layer is the final one when a test looks at it.
    void settle()
    {
        content().stack()->finishSlide();
        QApplication::processEvents();
        content().stack()->finishSlide();
    }
    SettingsView* settings() { return content().findChild<SettingsView*>(); }
    // Back to the list, then a tap on the page's row.
    QWidget* open(SettingsPage page)
    {
        // Clearing the selection first brings the list back from whatever page was open, so the
        // row to tap exists and calls can follow one another.
        planner().selectedSettingsPageBinding().set(std::nullopt);
        settle();
        auto* row = settings()->topLayer()->findChild<QAbstractButton*>("settingsRow." + SettingsPages::rawValue(page));
        EXPECT_NE(row, nullptr);
        row->click();
        settle();
        EXPECT_EQ(settings()->shownPage(), page);
        // This is the page on top now. Callers take the new pointer after each call, as the
        // previous page may no longer be there.
        return settings()->topLayer();
    }
    // A missing widget is reported by name, but null is still returned, because EXPECT does not
    // stop the test.
    template <typename T = QAbstractButton>
    T* in(QWidget* page, const QString& name)
    {
        auto* w = page->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
};

TEST(SettingsPagesInTheApp, EachPageStoresItsSettingsAndThePlannerFollows)
{
    // Both widths run the same steps on a new App with its own store, so the second pass does not
    // see what the first one saved.
    for (const int width : {1180, 700}) {
        App app(width);
        namespace S = PlannerSettings;
        ASSERT_NE(app.settings(), nullptr);

        QWidget* page = app.open(SettingsPage::calendar);
        EXPECT_EQ(app.planner().fullWeekDays().size(), 7);
        QTest::mouseClick(app.in<ToggleRow>(page, "weekendsInWeekRow")->toggle(), Qt::LeftButton);
        EXPECT_FALSE(S::read(app.store(), S::includeWeekendsInFullWeek));
        // Seven days less the two weekend days; the planner has to follow the stored switch
        // without being reopened.
        EXPECT_EQ(app.planner().fullWeekDays().size(), 5);

        page = app.open(SettingsPage::appearance);
        QTest::mouseClick(app.in<ToggleRow>(page, "darkModeRow")->toggle(), Qt::LeftButton);
        EXPECT_TRUE(S::read(app.store(), S::appDarkMode));
        app.in(page, "themeRow.forest")->click();
        EXPECT_EQ(app.store().string("appTheme"), "forest");

        page = app.open(SettingsPage::blockedTimes);
        // The starting count is read rather than assumed, so the check holds whatever ranges the
        // defaults contain.
        const qsizetype before = app.planner().timeExclusionsBinding().value().size();
        app.in(page, "addBlockedTimeButton")->click();
        EXPECT_EQ(app.planner().timeExclusionsBinding().value().size(), before + 1);
        app.in(page, "displayBlockedTimesSwitch")->click();
        EXPECT_FALSE(S::read(app.store(), S::displayBlockedTimes));

        page = app.open(SettingsPage::todos);
        QTest::mouseClick(app.in<ToggleRow>(page, "celebrateRow")->toggle(), Qt::LeftButton);
        EXPECT_TRUE(S::read(app.store(), S::celebrateCompletedTodos));

        page = app.open(SettingsPage::ranking);
        QTest::mouseClick(app.in(page, "rankingSwitch"), Qt::LeftButton);
        EXPECT_FALSE(S::read(app.store(), S::rankScheduleOptions));
        app.in(page, "timeChip.morning")->click();  // disabled while ranking is off
        // click() on a disabled button does nothing, so the preference keeps its initial value.
        EXPECT_EQ(app.planner().preferredClassTime(), PreferredClassTime::none);

        // Without a notification service the switch stays off and the demonstration says so.
        page = app.open(SettingsPage::reminders);
        QStringList shown;
        // The planner answers a refusal with its own modal alert; it is dismissed as it shows.
        QTimer dismiss;
        QObject::connect(&dismiss, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->reject();
        });
        // Must be running before the switch is clicked: a modal alert can hold up the lines after
        // the click, and then only a timer firing inside its event loop could close it.
        dismiss.start(20);
        app.settings()->setMessagePresenter([&](QWidget*, const QString& m) { shown.append(m); });
        QTest::mouseClick(app.in<ToggleRow>(page, "classRemindersRow")->toggle(), Qt::LeftButton);
        // The switch may go on first and return to off once the refusal arrives, so the state is
        // polled.
        ASSERT_EVENTUALLY(!app.in<ToggleRow>(page, "classRemindersRow")->toggle()->isChecked());
        EXPECT_FALSE(S::read(app.store(), S::classRemindersEnabled));
        app.in(page, "classReminderDemo")->click();
        ASSERT_EVENTUALLY_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith("Notifications are disabled"));
    }
}

}  // namespace
