#pragma once
// Two captioned time pickers, START → END, that keep a task's time block usable as the user
// picks (see TodoTimeRange). Reports only committed picks.
#include <QWidget>
#include <functional>

#include "todos/model/todo_screen_rules.h"

class CaptionedTimePicker;

class TodoTimeRangeEditor : public QWidget {
    Q_OBJECT
public:
    explicit TodoTimeRangeEditor(TodoTimeRange range, QWidget* parent = nullptr);
    TodoTimeRange range() const { return m_range; }
    // Shows `range` without reporting a change.
    void setRange(TodoTimeRange range);
    CaptionedTimePicker* startPicker() const { return m_start; }
    CaptionedTimePicker* endPicker() const { return m_end; }

signals:
    void rangeChanged(TodoTimeRange range);

private:
    void display();

    TodoTimeRange m_range;
    CaptionedTimePicker* m_start = nullptr;
    CaptionedTimePicker* m_end = nullptr;
};
