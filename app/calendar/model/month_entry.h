#pragma once
// The items of the month calendar: the saved timetable's classes repeated in every grid week and
// the open tasks with a due date, grouped by day in display order.
#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <variant>

#include "calendar/model/monthly_calendar.h"
#include "catalog/saved_schedule.h"
#include "catalog/schedule_event.h"
#include "catalog/todo_item.h"

class MonthEntry {
public:
    static MonthEntry classMeeting(ScheduleEvent event) { return MonthEntry(std::move(event)); }
    static MonthEntry task(TodoItem item) { return MonthEntry(std::move(item)); }

    bool isClassMeeting() const { return std::holds_alternative<ScheduleEvent>(m_payload); }
    const ScheduleEvent* event() const { return std::get_if<ScheduleEvent>(&m_payload); }
    const TodoItem* todo() const { return std::get_if<TodoItem>(&m_payload); }

    // A class: built from catalog values and the start instant only, so the same meeting on the
    // same day keeps its identity when events are made again. A task: "task|" and its UUID.
    QString id() const;
    // The class start or the task's due date.
    QDateTime day() const;
    // A class: the meeting's start minute; a task: its start when its time block is valid, else −1.
    int minutes() const;
    // A class: "CPSC 035 9:30 AM" (locale time); a task: its title.
    QString shortTitle(const QTimeZone& zone = QTimeZone::systemTimeZone()) const;

private:
    explicit MonthEntry(std::variant<ScheduleEvent, TodoItem> payload) : m_payload(std::move(payload)) {}
    std::variant<ScheduleEvent, TodoItem> m_payload;
};

// What the month page knows that the item decisions read.
struct MonthScheduleData {
    QList<ScheduledCourseChoice> choices;
    QList<TodoItem> todoItems;
    QList<Course> courses;  // the selected courses; they colour the tasks
    bool dimsInactiveHalfTermCourses = false;
};

// Each grid day's items in display order, keyed by local date. Days without items have no key;
// open tasks due outside the grid are keyed too (and never looked up).
QHash<QDate, QList<MonthEntry>> monthEntriesByDay(const MonthScheduleData& data, const MonthlyCalendar& grid,
                                                  const QTimeZone& zone = QTimeZone::systemTimeZone());

// The course colour of a class; for a task the colour of its course among `courses`, else the
// theme accent. Read from the current theme at every call.
QColor monthEntryAccent(const MonthEntry& entry, const QList<Course>& courses);
// A class of a half-term course dated outside its half, while dimming is on.
bool monthEntryIsInactive(const MonthEntry& entry, bool dimsInactiveHalfTermCourses,
                          const QTimeZone& zone = QTimeZone::systemTimeZone());
// The course of `courses` whose key is `courseID`, if any.
const Course* courseWithID(const QList<Course>& courses, const std::optional<QString>& courseID);
