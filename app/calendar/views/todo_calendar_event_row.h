#pragma once
// The agenda's row for one task with a time block on the shown day.
#include <functional>
#include <optional>

#include "calendar/views/agenda_timeline_row.h"
#include "catalog/course.h"
#include "catalog/todo_item.h"

class TodoCalendarEventRow : public AgendaTimelineRow {
    Q_OBJECT
public:
    TodoCalendarEventRow(const TodoItem& item, const std::optional<Course>& course, bool isLast,
                         std::function<void()> onSelect, QWidget* parent = nullptr);

    const TodoItem& item() const { return m_item; }
    AgendaRowContent content() const override;

protected:
    // The course's colour, or the theme accent for a task without a known course.
    QColor rowAccent() const override;

private:
    AgendaRowContent madeContent() const;
    TodoItem m_item;
    std::optional<Course> m_course;
    bool m_isLast;
};
