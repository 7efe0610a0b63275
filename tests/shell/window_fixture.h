#pragma once
// The planner window offscreen over a store of its own and the fixed clock (Wednesday
// 9 September 2026, 10:00 in New York), with helpers to click by object name and to let slides
// and queued events settle.
#include <QAbstractButton>
#include <QApplication>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "catalog/course_catalog.h"
#include "catalog/saved_schedule.h"
#include "platform/foundation/clock.h"
#include "shell/adaptive_planner_root.h"
#include "shell/content_view.h"
#include "shell/main_window.h"
#include "shell/planner_home.h"
#include "shell/slide_stack.h"
#include "support/fixtures.h"

namespace shelltest {

// The planner's window on `environment`, shown, active and exposed (`width` wide where given).
inline std::unique_ptr<MainWindow> shownWindow(PlannerEnvironment environment, int width = 0)
{
    auto window = std::make_unique<MainWindow>(std::move(environment));
    if (width > 0)
        window->resize(width, window->height());  // the content keeps its 820 below the menu bar
    window->show();
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

struct Window {
    explicit Window(const QList<ScheduledCourseChoice>& stored = {}, int width = 1180)
        : clock(testsupport::nyTime(2026, 9, 9, 10, 0))
    {
        if (!stored.isEmpty())
            defaults.store().set(QStringLiteral("savedSchedule"), SavedSchedule::encode(stored));
        PlannerEnvironment environment{&defaults.store(), &clock, {}, nullptr, testsupport::newYork()};
        window = shownWindow(environment, width);
        settle();
    }
    PlannerController& planner() { return window->root()->planner(); }
    ContentView& content() { return *window->root()->contentView(); }
    void settle()
    {
        content().stack()->finishSlide();
        QApplication::processEvents();
        content().stack()->finishSlide();
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QWidget* target = QApplication::focusWidget();
        if (!target || !target->isVisible())
            target = window.get();
        QTest::keyClick(target, Qt::Key(key), modifiers);
        settle();
    }
    // The button of that name that shows: screens on their way out (and pages kept for later)
    // may hold one of the same name.
    void click(const QString& name)
    {
        QAbstractButton* button = nullptr;
        for (QAbstractButton* found : content().findChildren<QAbstractButton*>(name))
            if (!button || (found->isVisible() && !button->isVisible()))
                button = found;
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
        settle();
    }

    testsupport::TempDefaults defaults;
    platform::FixedClock clock;
    std::unique_ptr<MainWindow> window;
};

// The catalog identifiers of every course with one of these codes (a shared code names both).
inline QSet<QString> catalogIDs(const QStringList& codes)
{
    QSet<QString> ids;
    for (const Course& course : CourseCatalog::courses())
        if (codes.contains(course.code))
            ids.insert(course.id());
    return ids;
}

}  // namespace shelltest
