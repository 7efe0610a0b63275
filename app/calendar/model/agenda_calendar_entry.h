#pragma once
// One entry of a day's agenda: a class meeting or a task with a time block on that day.
#include <QString>
#include <QTimeZone>
#include <variant>

#include "catalog/schedule_event.h"
#include "catalog/todo_item.h"

class AgendaCalendarEntry {
public:
    static AgendaCalendarEntry classMeeting(ScheduleEvent event) { return AgendaCalendarEntry(std::move(event)); }
    static AgendaCalendarEntry task(TodoItem item) { return AgendaCalendarEntry(std::move(item)); }

    bool isClassMeeting() const { return std::holds_alternative<ScheduleEvent>(m_payload); }
    // The payload of a class entry, or nullptr.
    const ScheduleEvent* event() const { return std::get_if<ScheduleEvent>(&m_payload); }
    // The payload of a task entry, or nullptr.
    const TodoItem* todo() const { return std::get_if<TodoItem>(&m_payload); }

    // "class-" or "task-" and the payload's upper-case UUID: a class and a task never share an
    // identity, even if their own identifiers were equal.
    QString id() const;
    // A class: hour × 60 + minute of its start on the wall clock of `zone`; a task: its start
    // minute, 0 when it has none.
    int startMinutes(const QTimeZone& zone = QTimeZone::systemTimeZone()) const;

private:
    explicit AgendaCalendarEntry(std::variant<ScheduleEvent, TodoItem> payload) : m_payload(std::move(payload)) {}
    std::variant<ScheduleEvent, TodoItem> m_payload;
};
