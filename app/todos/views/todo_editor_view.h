#pragma once
// The task editor sheet: name, course, tags, due date, calendar time and status of one task,
// handed back whole through `onSave`. Cancel, Esc or closing hands nothing back.
#include <QDialog>
#include <functional>
#include <optional>

#include "catalog/course.h"
#include "catalog/todo_item.h"
#include "catalog/todo_tag.h"
#include "platform/foundation/clock.h"
#include "todos/model/todo_screen_rules.h"

class CompactDatePicker;
class QVBoxLayout;
class SoftLineEdit;
class SwitchRow;
class MenuPicker;
class TodoTimeRangeEditor;
class FilledButton;

class TodoEditorView : public QDialog {
    Q_OBJECT
public:
    TodoEditorView(TodoItem item, QList<Course> courses, QList<TodoTag> tags, std::optional<Course> lockedCourse,
                   std::function<void(const TodoItem&)> onSave, const platform::Clock& clock = platform::Clock::system(),
                   QWidget* parent = nullptr);

    const TodoEditorState& state() const { return m_state; }
    // "Save": hands the edited task back and closes; nothing for a blank title.
    void save();

private:
    void refresh();
    void rebuildTagRows();

    TodoItem m_item;
    QList<Course> m_courses;
    QList<TodoTag> m_tags;
    std::optional<Course> m_lockedCourse;
    std::function<void(const TodoItem&)> m_onSave;
    const platform::Clock* m_clock;
    TodoEditorState m_state;

    SoftLineEdit* m_title = nullptr;
    QVBoxLayout* m_tagRows = nullptr;
    SwitchRow* m_hasDueDate = nullptr;
    CompactDatePicker* m_dueDate = nullptr;
    SwitchRow* m_hasTime = nullptr;
    TodoTimeRangeEditor* m_range = nullptr;
    SwitchRow* m_completed = nullptr;
    FilledButton* m_save = nullptr;
};
