// The calendars as a screen reader meets them (atspi_harness.h): a client of the accessibility bus
// goes through Agenda, Week and Month from the keyboard. On each first visit, after a step
// to the next week and month, and after a timed task is added, every class of the stored timetable
// must be in the tree as a button with its name and its hint, and the keyboard's item in a grid
// must have the focus.
//
// This side writes the stored timetable and works out, with the planner's own texts, what each
// stop must show; the client (atspi_calendar_client.py beside this file) drives the planner and
// reads the tree.
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <gtest/gtest.h>

#include "atspi_harness.h"
#include "calendar/model/month_entry.h"
#include "calendar/model/month_layout.h"
#include "calendar/model/monthly_calendar.h"
#include "calendar/model/week_grid_layout.h"
#include "calendar/views/event_row.h"
#include "calendar/views/month_day_details_sheet.h"
#include "catalog/saved_schedule.h"
#include "catalog/schedule_event.h"
#include "platform/foundation/formats.h"
#include "shell/planner_texts.h"
#include "shell/shell_fixtures.h"

namespace {

QJsonObject button(const QString& name, const QString& hint)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("description"), hint}};
}

// A button whose name holds `part` (a task row, whose times are the editor's).
QJsonObject buttonNaming(const QString& part, const QString& hint)
{
    return {{QStringLiteral("contains"), part}, {QStringLiteral("description"), hint}};
}

// One stop of the walk (see the client): what to do, then what must show.
struct Stop {
    QString label;
    QJsonObject action;
    QJsonArray marks;
    QJsonArray expect;
    QStringList absent = {};
    QString focused = {};

    QJsonObject json() const
    {
        QJsonObject out = action;
        if (!focused.isEmpty())
            out.insert(QStringLiteral("focused"), focused);
        out.insert(QStringLiteral("label"), label);
        out.insert(QStringLiteral("marks"), marks);
        out.insert(QStringLiteral("absent"), QJsonArray::fromStringList(absent));
        out.insert(QStringLiteral("expect"), expect);
        return out;
    }
};

QJsonObject keys(const QString& combo)
{
    return {{QStringLiteral("keys"), QJsonArray{combo}}};
}

QJsonObject press(const QString& name)
{
    return {{QStringLiteral("press"), name}};
}

QJsonArray operator+(QJsonArray a, const QJsonArray& b)
{
    for (const QJsonValue& v : b)
        a.append(v);
    return a;
}

QString longDate(const QDate& day)
{
    return QLocale().toString(day, QLocale::LongFormat);
}

// The agenda's rows for the classes of `day`: the agenda shows a day's classes as the day
// details sheet does, with the same row.
QJsonArray classRows(const QList<ScheduledCourseChoice>& choices, const QDate& day)
{
    QJsonArray out;
    for (const ScheduleEvent& event : makeScheduleEvents(choices, mondayStartingWeek(day.startOfDay())))
        if (event.start.toLocalTime().date() == day) {
            const EventRow row(event, false, false, false, {});
            out.append(button(row.accessibleName(), row.accessibleDescription()));
        }
    return out;
}

QJsonArray weekBlocks(const QList<ScheduledCourseChoice>& choices, const QDate& monday)
{
    QJsonArray out;
    for (const ScheduleEvent& event : makeScheduleEvents(choices, monday.startOfDay()))
        out.append(button(weekClassAccessibilityText(event, false, false), EventRow::hint(false)));
    return out;
}

// The day cells of the month of `day`; `extra` items on `extraDay` beside the classes.
QJsonArray monthCells(const QList<ScheduledCourseChoice>& choices, const QDate& day, const QDate& extraDay = {},
                      int extra = 0)
{
    const MonthlyCalendar grid(day.startOfDay());
    QList<Course> courses;
    for (const ScheduledCourseChoice& c : choices)
        courses.append(c.course);
    const QHash<QDate, QList<MonthEntry>> entries = monthEntriesByDay({choices, {}, courses, false}, grid);
    QJsonArray out;
    for (const QDateTime& gridDay : grid.days) {
        const QDate date = gridDay.toLocalTime().date();
        out.append(button(monthDayAccessibilityLabel(date, entries.value(date).size() + (date == extraDay ? extra : 0)),
                          monthDayAccessibilityHint(date == QDate::currentDate())));
    }
    return out;
}

// The week's range above the grid, and the grid's own column headers ("Mon 14", or "M 14" in
// narrow columns): painted, they change with the week only when the grid tells.
QJsonArray weekMarks(const QDate& monday)
{
    QJsonArray marks{weekRangeTitle(monday)};
    for (int i = 0; i < 7; ++i) {
        const QDate day = monday.addDays(i);
        const QString number = u' ' + QString::number(day.day());
        marks.append(QJsonArray{QLocale().dayName(day.dayOfWeek(), QLocale::ShortFormat) + number,
                                QLocale().dayName(day.dayOfWeek(), QLocale::NarrowFormat) + number});
    }
    return marks;
}

QString monthTitle(const QDate& day)
{
    return platform::skeletonText(day, QStringLiteral("MMMMy"));
}

// The walk: Agenda on its first visit and on every day of the week, Week on its first visit and
// the next week, Month on its first visit with one day's details sheet and the next month; then a
// timed task added on the to-do page, and the three calendars again.
QList<Stop> calendarWalk(const QList<ScheduledCourseChoice>& choices, const QDate& today)
{
    const QDate monday = mondayStartingWeek(today.startOfDay()).date();
    const QDate nextMonday = monday.addDays(7);
    const QDate nextMonth = QDate(today.year(), today.month(), 1).addMonths(1);
    const QString agendaDate = QStringLiteral("MMMMd");
    const QString opensTask = QStringLiteral("Opens task editor");
    const QString task = QStringLiteral("Read the field notes");

    QList<Stop> walk;
    walk.append({QStringLiteral("Agenda, first visit"), keys(QStringLiteral("ctrl+1")),
                 {platform::skeletonText(today, agendaDate)}, classRows(choices, today)});
    for (int i = 0; i < 7; ++i)
        if (const QDate day = monday.addDays(i); day != today)
            walk.append({QStringLiteral("Agenda, ") + longDate(day), press(longDate(day)),
                         {platform::skeletonText(day, agendaDate)}, classRows(choices, day)});

    walk.append({QStringLiteral("Week, first visit"), keys(QStringLiteral("ctrl+2")), weekMarks(monday),
                 weekBlocks(choices, monday)});
    walk.append({QStringLiteral("Week, the next week"), keys(QStringLiteral("ctrl+Right")), weekMarks(nextMonday),
                 weekBlocks(choices, nextMonday)});
    walk.append({QStringLiteral("Week, this week again"), keys(QStringLiteral("ctrl+Left")), weekMarks(monday),
                 weekBlocks(choices, monday)});
    // The keyboard goes from block to block in reading order, and the block it is on has the focus.
    QList<ScheduleEvent> reading = makeScheduleEvents(choices, monday.startOfDay());
    std::stable_sort(reading.begin(), reading.end(),
                     [](const ScheduleEvent& a, const ScheduleEvent& b) { return a.start < b.start; });
    walk.append({QStringLiteral("Week, the keyboard in the grid"), {{QStringLiteral("focus"), QStringLiteral("Full week timetable")}},
                 weekMarks(monday), {}, {}, weekClassAccessibilityText(reading[0], false, false)});
    walk.append({QStringLiteral("Week, the next block"), keys(QStringLiteral("Right")), weekMarks(monday), {}, {},
                 weekClassAccessibilityText(reading[1], false, false)});

    walk.append({QStringLiteral("Month, first visit"), keys(QStringLiteral("ctrl+6")), {monthTitle(today)},
                 monthCells(choices, today)});
    // The busiest day of the week within this month opens its details sheet.
    QDate busiest = today;
    for (int i = 0; i < 7; ++i)
        if (const QDate day = monday.addDays(i);
            day.month() == today.month() && classRows(choices, day).size() > classRows(choices, busiest).size())
            busiest = day;
    const QString sheetTitle = MonthDayDetailsSheet::title(busiest.startOfDay());
    walk.append({QStringLiteral("Month, the details of ") + longDate(busiest),
                 press(monthDayAccessibilityLabel(busiest, classRows(choices, busiest).size())), {sheetTitle},
                 classRows(choices, busiest)});
    walk.append({QStringLiteral("Month, the details closed"), press(QStringLiteral("Done")), {monthTitle(today)},
                 monthCells(choices, today), {sheetTitle}});
    // The keyboard starts on the selected day and goes from day to day.
    const QDate after = busiest.addDays(1);
    walk.append({QStringLiteral("Month, the keyboard in the grid"), {{QStringLiteral("focus"), QStringLiteral("Monthly calendar")}},
                 {monthTitle(today)}, {}, {}, monthDayAccessibilityLabel(busiest, classRows(choices, busiest).size())});
    walk.append({QStringLiteral("Month, the next day"), keys(QStringLiteral("Right")), {monthTitle(today)}, {}, {},
                 monthDayAccessibilityLabel(after, classRows(choices, after).size())});
    walk.append({QStringLiteral("Month, the next month"), keys(QStringLiteral("ctrl+Right")), {monthTitle(nextMonth)},
                 monthCells(choices, nextMonth)});

    // A task due today from 9 to 10 (the composer's own times), shown on the calendar.
    walk.append({QStringLiteral("To-do, a task typed"),
                 QJsonObject{{QStringLiteral("keys"), QJsonArray{QStringLiteral("ctrl+3")}},
                             {QStringLiteral("type"), QJsonObject{{QStringLiteral("field"), QStringLiteral("Add a task")},
                                                                  {QStringLiteral("text"), task}}},
                             {QStringLiteral("toggle"), QStringLiteral("Show on calendar")}},
                 {}, {}});
    walk.append({QStringLiteral("To-do, the task added"), press(QStringLiteral("Add task")),
                 {QStringLiteral("Edit ") + task}, {}});
    walk.append({QStringLiteral("Agenda, today with the task"),
                 QJsonObject{{QStringLiteral("keys"), QJsonArray{QStringLiteral("ctrl+1")}},
                             {QStringLiteral("press"), longDate(today)}},
                 {platform::skeletonText(today, agendaDate)},
                 classRows(choices, today) + QJsonArray{buttonNaming(task, opensTask)}});
    walk.append({QStringLiteral("Week, with the task"), keys(QStringLiteral("ctrl+2")), weekMarks(monday),
                 weekBlocks(choices, monday) + QJsonArray{buttonNaming(QStringLiteral("Task, ") + task, opensTask)}});
    walk.append({QStringLiteral("Month, with the task"),
                 QJsonObject{{QStringLiteral("keys"), QJsonArray{QStringLiteral("ctrl+6"), QStringLiteral("ctrl+Left")}}},
                 {monthTitle(today)}, monthCells(choices, today, today, 1)});
    return walk;
}

TEST_F(AtSpiTest, EveryClassIsAButtonOnFirstVisitsStepsAndAfterAnEdit)
{
    // The stored timetable, as a student's settings file holds it.
    const QList<ScheduledCourseChoice> choices = shelltest::weekdayChoices(7);
    ASSERT_GE(choices.size(), 5);
    storeSetting(QStringLiteral("savedSchedule"), SavedSchedule::encode(choices));
    storeSetting(QStringLiteral("timeExclusionDefaultsVersion"), 1);

    // What each stop must show. The planner runs in this program's time zone and language, so
    // its texts are these.
    QJsonArray stops;
    for (const Stop& stop : calendarWalk(choices, QDate::currentDate()))
        stops.append(stop.json());
    runClient(QStringLiteral("atspi_calendar_client.py"), {{QStringLiteral("stops"), stops}});
}

}  // namespace
