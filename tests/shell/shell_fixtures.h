#pragma once
// A planner over a store of its own, a fixed clock (Wednesday 9 September 2026, 10:00 in New
// York) and the New York calendar, for the shell's tests.
#include <QSignalSpy>
#include <memory>

#include "catalog/course_catalog.h"
#include "catalog/saved_schedule.h"
#include "platform/defaults/ini_file.h"
#include "platform/foundation/clock.h"
#include "shell/planner_controller.h"
#include "shell/planner_settings.h"
#include "support/fixtures.h"

namespace shelltest {

// A task with a time block (or none), due at `due`.
inline TodoItem timedTask(const QString& title, std::optional<int> start, std::optional<int> end,
                          std::optional<QDateTime> due = std::nullopt, bool completed = false)
{
    TodoItem item;
    item.title = title;
    item.startMinutes = start;
    item.endMinutes = end;
    item.dueDate = due;
    item.isCompleted = completed;
    return item;
}

// `count` plain tasks titled `prefix` and their number from 1, each with an identifier of its own.
inline QList<TodoItem> numberedTasks(int count, const QString& prefix)
{
    QList<TodoItem> items;
    for (int i = 0; i < count; ++i) {
        TodoItem item;
        item.title = prefix + QString::number(i + 1);
        items.append(item);
    }
    return items;
}

// The first `count` catalog courses whose first section meets on weekdays, with that section.
inline QList<ScheduledCourseChoice> weekdayChoices(int count)
{
    QList<ScheduledCourseChoice> choices;
    QSet<int> usedDays;
    for (const Course& course : CourseCatalog::courses()) {
        if (choices.size() >= count)
            break;
        if (course.options.isEmpty() || course.options.first().meetings.isEmpty() || course.fallHalfTerm())
            continue;
        const CourseOption& option = course.options.first();
        bool weekday = true;
        for (const CourseMeeting& m : option.meetings)
            weekday = weekday && m.weekday >= 2 && m.weekday <= 6;
        if (!weekday)
            continue;
        // No two choices share a weekday and time: a plausible timetable.
        bool clash = false;
        for (const ScheduledCourseChoice& c : choices)
            for (const CourseMeeting& a : c.option.meetings)
                for (const CourseMeeting& b : option.meetings)
                    clash = clash || (a.weekday == b.weekday && a.startMinutes < b.endMinutes && b.startMinutes < a.endMinutes);
        if (!clash)
            choices.append({course, option});
    }
    return choices;
}

struct Planner {
    explicit Planner(const QList<ScheduledCourseChoice>& stored = {},
                     QDateTime now = testsupport::nyTime(2026, 9, 9, 10, 0))
        : clock(now)
    {
        if (!stored.isEmpty())
            defaults.store().set(QStringLiteral("savedSchedule"), SavedSchedule::encode(stored));
        controller = std::make_unique<PlannerController>(defaults.store(), clock, PlannerServices{},
                                                         testsupport::newYork());
    }
    PlannerController& operator*() { return *controller; }
    PlannerController* operator->() { return controller.get(); }

    testsupport::TempDefaults defaults;
    platform::FixedClock clock;
    std::unique_ptr<PlannerController> controller;
};

// A student's stored task list: 2,001 tasks, "Task 1" to "Task 2001".
inline QString studentsTasksText()
{
    return TodoItem::encode(numberedTasks(2001, QStringLiteral("Task ")));
}

// A student's settings file: a timetable of three weekday courses and `tasks` as the task list.
inline QByteArray studentsSettingsFile(const QString& tasks)
{
    const QSettings::SettingsMap map{
        {PlannerSettings::savedSchedule.key(), SavedSchedule::encode(weekdayChoices(3))},
        {PlannerSettings::timeExclusionDefaultsVersion.key(), QStringLiteral("1")},
        {PlannerSettings::todoItems.key(), tasks},
    };
    return *platform::inifile::fastBytes(map);
}

}  // namespace shelltest
