// Both routes from an empty store to a saved timetable in the planner's own window, offscreen,
// clicking through the real screens: the set-up choice, then either the course picker, the
// search and the options screen, or the import choice and manual entry.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "catalog/saved_schedule.h"
#include "kit/form_controls.h"
#include "setup/course_department_list.h"
#include "setup/course_picker_view.h"
#include "setup/import_rows.h"
#include "setup/manual_timetable_entry_view.h"
#include "shell/adaptive_planner_root.h"
#include "shell/content_view.h"
#include "shell/main_window.h"
#include "shell/slide_stack.h"
#include "platform/foundation/clock.h"
#include "support/eventually.h"
#include "support/fixtures.h"

namespace {

// A planner window on a store of its own, so each test begins without a timetable, and helpers
// that click through its screens.
struct PlannerWindow {
    // The time is fixed, so what the screens show does not depend on the day the tests run.
    PlannerWindow() : clock(testsupport::nyTime(2026, 9, 16, 10, 0))
    {
        // The environment holds the addresses of the store and the clock, so both must outlive the
        // window built from it.
        PlannerEnvironment environment{&defaults.store(), &clock, {}, nullptr, testsupport::newYork()};
        window = std::make_unique<MainWindow>(environment);
        window->resize(900, 820);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
    }
    ContentView& content() { return *window->root()->contentView(); }
    PlannerScreen screen() { return content().shownScreen(); }
    // Ends a running slide at once, so that the next click meets a screen at rest. It is done
    // twice because handling the events in between can start another slide.
    void settle()
    {
        content().stack()->finishSlide();
        QApplication::processEvents();
        content().stack()->finishSlide();
    }
    // A missing widget is recorded as a failure and returned as null; click() checks for that,
    // other callers must do so themselves.
    template <typename T = QAbstractButton>
    T* find(const QString& name)
    {
        T* found = content().findChild<T*>(name);
        EXPECT_TRUE(found) << qPrintable(name);
        return found;
    }
    // Settles after the click, so the caller can look for widgets on the next screen straight
    // away.
    void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        settle();
    }
    // Reads the course codes back from the store, not from the screen. An empty list stands for
    // nothing saved, for text that does not decode and for choices that do not resolve.
    QStringList storedCodes()
    {
        QStringList codes;
        const std::optional<SavedSchedule> saved = SavedSchedule::decode(defaults.store().string("savedSchedule"));
        if (saved)
            for (const ScheduledCourseChoice& c : saved->resolvedChoices().value_or(QList<ScheduledCourseChoice>{}))
                codes.append(c.course.code);
        return codes;
    }

    // These two come before the window, so they are destroyed after it.
    testsupport::TempDefaults defaults;
    platform::FixedClock clock;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST(SetupFlow, BuildFromPickedCoursesEndsInASavedTimetable)
{
    PlannerWindow w;
    ASSERT_EQ(w.screen(), PlannerScreen::setupChoice);
    w.click(w.find("buildTimetable"));
    ASSERT_EQ(w.screen(), PlannerScreen::coursePicker);

    auto* picker = w.content().findChild<CoursePickerView*>();
    ASSERT_TRUE(picker);
    for (const char* query : {"linear algebra", "data structures"}) {
        picker->searchBar()->field()->setText(QString::fromUtf8(query));
        CourseDepartmentListView* list = picker->list();
        // The first course under the best-matching department.
        const QModelIndex first = list->listModel()->index(1);
        ASSERT_TRUE(first.isValid());
        // A click on the list is sent to its viewport, because visualRect gives positions in the
        // viewport's coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
    }
    EXPECT_EQ(picker->counterTitle(), "2 courses selected");
    w.click(w.find("continueButton"));
    // The options may take a while to appear, so this wait is given a longer limit than the
    // others.
    ASSERT_EVENTUALLY_EQ_WITH_TIMEOUT(w.screen(), PlannerScreen::options, 20000);
    // The wait can end as soon as the new screen is current, while it is still sliding in.
    w.settle();

    auto* card = w.find("scheduleOptionCard1");
    w.click(card);
    ASSERT_EVENTUALLY_EQ(w.screen(), PlannerScreen::home);
    // Stored in code order: the algebra course was picked first and comes last.
    EXPECT_EQ(w.storedCodes(), (QStringList{"CPSC 035", "MATH 027"}));
}

TEST(SetupFlow, EnteringByHandEndsInASavedTimetable)
{
    PlannerWindow w;
    w.click(w.find("addCurrentTimetable"));
    ASSERT_EQ(w.screen(), PlannerScreen::importChoice);
    // Back and forth once, as a user finding their way would.
    w.click(w.find("backButton"));
    ASSERT_EQ(w.screen(), PlannerScreen::setupChoice);
    w.click(w.find("addCurrentTimetable"));
    w.click(w.find("manualEntry"));
    ASSERT_EQ(w.screen(), PlannerScreen::manualEntry);

    auto* entry = w.content().findChild<ManualTimetableEntryView*>();
    ASSERT_TRUE(entry);
    for (const char* code : {"ECON 001", "ASLG 001"}) {
        entry->searchBar()->field()->setText(QString::fromUtf8(code));
        // first() below needs a row to exist.
        ASSERT_FALSE(entry->resultRows().isEmpty());
        CourseOptionPickerRow* row = entry->resultRows().first();
        EXPECT_EQ(row->course().code, QString::fromUtf8(code));
        // Triggering the menu's entry adds the course, which stays chosen when the next search
        // replaces the results.
        row->sectionMenu()->actions().first()->trigger();
    }
    ASSERT_TRUE(entry->saveButton()->isEnabled());
    w.click(entry->saveButton());
    ASSERT_EVENTUALLY_EQ(w.screen(), PlannerScreen::home);
    // Again in code order and not in the order of entry, which was ECON first.
    EXPECT_EQ(w.storedCodes(), (QStringList{"ASLG 001", "ECON 001"}));
}

// The planner window at each step of both routes, for a person to look at; runs only when asked:
// TAMBER_SCREENSHOT_DIR=/tmp/shots tests_setup --gtest_filter='*FlowScreenshots*'
TEST(SetupFlowScreenshots, WindowLightDarkWideNarrow)
{
    const QString folder = qEnvironmentVariable("TAMBER_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TAMBER_SCREENSHOT_DIR to write screenshots";
    auto& standard = platform::UserDefaults::standard();
    for (const bool dark : {false, true}) {
        // The appearance is set in the standard store and not in the window's own, before the
        // window is built.
        standard.set("appDarkMode", dark);
        for (const int width : {900, 420}) {
            PlannerWindow w;
            w.window->resize(width, 820);
            w.settle();
            const QString suffix = QStringLiteral("-%1-%2.png").arg(dark ? "dark" : "light").arg(width);
            // Names combine step, appearance and width, as in window-setup-dark-420.png.
            const auto shot = [&](const QString& name) { w.window->grab().save(folder + "/window-" + name + suffix); };
            shot("setup");
            w.click(w.find("buildTimetable"));
            auto* picker = w.content().findChild<CoursePickerView*>();
            picker->searchBar()->field()->setText("algebra");
            QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {},
                              picker->list()->visualRect(picker->list()->listModel()->index(1)).center());
            w.settle();
            shot("picker");
            w.click(w.find("backButton"));
            w.click(w.find("addCurrentTimetable"));
            shot("import-choice");
            w.click(w.find("manualEntry"));
            auto* entry = w.content().findChild<ManualTimetableEntryView*>();
            entry->searchBar()->field()->setText("econ 001");
            entry->resultRows().first()->sectionMenu()->actions().first()->trigger();
            w.settle();
            shot("manual");
            w.click(entry->saveButton());
            w.settle();
            shot("saved");
        }
    }
    // The last round leaves dark mode on, so the key is removed before other tests run in this
    // process.
    standard.remove("appDarkMode");
}
