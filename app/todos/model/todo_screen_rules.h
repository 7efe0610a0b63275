#pragma once
// The rules behind the to-do screens, as pure functions: a row's status line, the time-range
// pickers, the task editor's seeding and saving, and the tag manager's add, delete and counts.
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QTime>
#include <optional>

#include "catalog/course.h"
#include "catalog/todo_item.h"
#include "catalog/todo_tag.h"

// ---- Task rows ----

enum class TodoStatusTone { green, accent, secondary };

struct TodoStatusLine {
    QString text;
    QString icon;
    TodoStatusTone tone = TodoStatusTone::secondary;

    friend bool operator==(const TodoStatusLine&, const TodoStatusLine&) = default;
};

// "Completed Sep 5" / "Due Sep 5  •  9 AM–10 AM" (accent when overdue) / "No due date".
TodoStatusLine todoStatusLine(const TodoItem& item, const QDateTime& now, const QLocale& locale = QLocale());
// A day as the locale writes month and day ("Sep 5").
QString todoShortDate(const QDateTime& date, const QLocale& locale = QLocale());
// The "+1 day" button: open tasks with a due date.
bool todoCanExtendDeadline(const TodoItem& item);
// What a screen reader calls the list of tasks shown: "Tasks, 2,000" in the locale's digits.
QString todoListName(qsizetype count, const QLocale& locale = QLocale());

// ---- Time-range editor ----

// A time block being picked; each pick keeps the range usable.
struct TodoTimeRange {
    int startMinutes = 540;
    int endMinutes = 600;

    // A picked start (seconds ignored): at most 11:45 PM; an end it reaches moves an hour on.
    void pickStart(const QTime& time);
    // A picked end: 12:00 AM means midnight ending the day; otherwise at least 15 minutes
    // after the start.
    void pickEnd(const QTime& time);
    // What a picker shows for minutes after midnight: 1440 shows 12:00 AM.
    static QTime displayTime(int minutes);

    friend bool operator==(const TodoTimeRange&, const TodoTimeRange&) = default;
};

// ---- Task editor ----

struct TodoEditorState {
    QString title;
    QString courseID;  // "" means General
    bool hasDueDate = false;
    QDateTime dueDate;
    bool hasScheduledTime = false;
    TodoTimeRange range;
    bool isCompleted = false;
    QSet<QString> selectedTags;

    static TodoEditorState seed(const TodoItem& item, const QList<Course>& courses, const QList<TodoTag>& tags,
                                const std::optional<Course>& lockedCourse, const QDateTime& now);
    // Turning the calendar time on also sets a due date; over a stored range that no calendar
    // could show, the start rule is applied first so the saved block is a real one.
    void setHasScheduledTime(bool on);
    void toggleTag(const TodoTag& tag);
    bool canSave() const;
    // The edited task, or nothing for a blank title.
    std::optional<TodoItem> save(const TodoItem& original, const QList<TodoTag>& tags,
                                 const std::optional<Course>& lockedCourse, const QDateTime& now) const;

    friend bool operator==(const TodoEditorState&, const TodoEditorState&) = default;
};

// Courses of a picker: ordered by code in the localized standard order.
QList<Course> todoCoursesByCode(QList<Course> courses);

// ---- Tag manager ----

// A trimmed, non-blank name that no tag has yet (ignoring case).
bool todoCanAddTag(const QString& name, const QList<TodoTag>& tags);
// Tasks carrying at least one name of the tag (ignoring case); each task counts once.
int todoTagTaskCount(const TodoTag& tag, const QList<TodoItem>& items);
// The task list without the tag's name (every case variant) on any task.
QList<TodoItem> todoItemsWithoutTag(const TodoTag& tag, const QList<TodoItem>& items);
