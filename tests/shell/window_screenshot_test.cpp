// Renders the planner window to PNG files for a person to look at; runs only when asked to:
// TAMBER_SCREENSHOT_DIR=/tmp/shots tests_shell --gtest_filter='*Screenshots*'
#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include "catalog/time_exclusion.h"
#include "platform/defaults/user_defaults.h"
#include "shell/content_view.h"
#include "shell/main_window.h"
#include "shell/planner_navigation.h"
#include "shell/slide_stack.h"
#include "shell_fixtures.h"

namespace {

// Encodes three tasks in the form the planner reads from its store. Their days, 9 to 11 September
// 2026, start at the day the test's clock is fixed on, so one is due today and two follow. Times
// are minutes after midnight: 600 to 660 is 10:00 to 11:00.
QString tasksText()
{
    QList<TodoItem> items;
    auto add = [&](const char* title, int start, int end, int day) {
        TodoItem t;
        t.title = QString::fromLatin1(title);
        t.startMinutes = start;
        t.endMinutes = end;
        t.dueDate = testsupport::nyTime(2026, 9, day, 12, 0);
        items.append(t);
    };
    add("Problem set 2", 600, 660, 9);
    add("Read chapter 3", 1140, 1200, 10);
    add("Lab write-up", 840, 900, 11);
    return TodoItem::encode(items);
}

}  // namespace

// Nothing is asserted about the pictures. Two colour modes by two widths make four passes, and a
// pass saves one picture per page plus eight of overlays and flow steps.
TEST(WindowScreenshots, PagesOverlaysAndFlowLightDarkWideNarrow)
{
    const QString dir = qEnvironmentVariable("TAMBER_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set TAMBER_SCREENSHOT_DIR to write the screenshots";
    QDir().mkpath(dir);
    auto& standard = platform::UserDefaults::standard();
    for (const bool dark : {false, true}) {
        standard.set(QStringLiteral("appDarkMode"), dark);
        // 1180 shows the sidebar; 700 lies below the 800 at which the bottom bar replaces it, yet
        // above the window's minimum of 640.
        for (const int width : {1180, 700}) {
            // With /tmp/shots, dark and 700, the settings picture becomes
            // /tmp/shots/dark-700-settings.png.
            const QString prefix = dir + QStringLiteral("/%1-%2-").arg(dark ? "dark" : "light").arg(width);
            // Store and clock are declared before the window, which gets pointers to them, so they
            // are destroyed after it. Each pass needs a new store because the last one ended in a
            // reset.
            testsupport::TempDefaults defaults;
            platform::FixedClock clock(testsupport::nyTime(2026, 9, 9, 10, 0));
            // Stored before the window is made: with no saved schedule it would open on the set-up
            // choice.
            defaults.store().set(QStringLiteral("savedSchedule"), SavedSchedule::encode(shelltest::weekdayChoices(6)));
            defaults.store().set(QStringLiteral("todoItems"), tasksText());
            defaults.store().set(QStringLiteral("classTimeExclusions"),
                                 TimeExclusion::encode(TimeExclusion::defaultSleepPeriods()));
            defaults.store().set(QStringLiteral("timeExclusionDefaultsVersion"), 1);
            MainWindow window(PlannerEnvironment{&defaults.store(), &clock, {}, nullptr, testsupport::newYork()});
            window.resize(width, window.height());
            window.show();
            QApplication::setActiveWindow(&window);
            PlannerController& p = window.root()->planner();
            auto shoot = [&](const QString& name) {
                // Repeated because handling events can start another slide, which the next round
                // then finishes.
                for (int i = 0; i < 3; ++i) {
                    window.root()->contentView()->stack()->finishSlide();
                    QApplication::processEvents();
                }
                QTest::qWait(450);  // slides of the screens' own
                window.grab().save(prefix + name + QStringLiteral(".png"));
            };
            for (SchedulePage page : kAllSchedulePages) {
                PlannerNavigation::showPlannerPage(p, page);
                shoot(QStringLiteral("page-") + rawValue(page));
            }
            PlannerNavigation::showPlannerPage(p, SchedulePage::agenda);
            p.showCourseDetails(p.state().events.first());
            shoot(QStringLiteral("course-detail"));
            p.closeCourseDetails();
            p.openSettings();
            shoot(QStringLiteral("settings"));
            // The settings are still open here, and the explanation shows above them.
            p.showAlgorithmExplanation();
            shoot(QStringLiteral("ranking"));
            p.closeAlgorithmExplanation();
            p.editCourses();
            shoot(QStringLiteral("picker"));
            p.buildSchedule();
            shoot(QStringLiteral("building"));
            // Waits up to 400 times 25 ms, ten seconds, with events running, and stops once the
            // options show.
            for (int i = 0; i < 400 && !p.state().isShowingScheduleOptions; ++i)
                QTest::qWait(25);
            shoot(QStringLiteral("options"));
            p.selectSchedule(p.state().scheduleOptions.first());
            shoot(QStringLiteral("after-select"));
            // Comes last, since it clears the timetable the other pictures need.
            p.resetAllSettings();
            standard.set(QStringLiteral("appDarkMode"), dark);  // the reset wrote the shared key of the test store only
            shoot(QStringLiteral("setup-choice"));
        }
    }
    // The standard store outlives the loops, whose last pass leaves dark mode on.
    standard.remove(QStringLiteral("appDarkMode"));
}
