#pragma once
// The task list behind the to-do page: its inputs, its view state, what shows where and in
// which order, the counters, and the actions on a task. Widget-free, so every rule is tested
// without a screen; the page owns one and draws from it.
#include <QCollatorSortKey>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "catalog/course.h"
#include "catalog/todo_item.h"
#include "catalog/todo_tag.h"
#include "platform/foundation/clock.h"
#include "platform/ui/binding.h"

// The status filter; its raw values are the labels of the filter buttons, in this order.
enum class TodoListFilter { active, completed };
inline constexpr std::array<TodoListFilter, 2> kAllTodoListFilters = {TodoListFilter::active,
                                                                      TodoListFilter::completed};
QString rawValue(TodoListFilter filter);
std::optional<TodoListFilter> todoListFilterFromRawValue(const QString& raw);

// One section of the list. Never empty.
struct TodoCourseGroup {
    QString id;        // the course key, or "general"
    QString title;     // the course code, or "General"
    QString subtitle;  // the course title, or "Tasks not tied to a course"
    // The course's colour; none for "General", which takes the theme's accent at paint time.
    std::optional<CourseAccent> accent;
    QList<TodoItem> items;  // in display order

    friend bool operator==(const TodoCourseGroup&, const TodoCourseGroup&) = default;
};

class TodoListModel {
public:
    TodoListModel(platform::Binding<QList<TodoItem>> items, platform::Binding<QList<TodoTag>> tags, QList<Course> courses,
                  std::optional<Course> scopedCourse, std::function<void()> onCompleted,
                  const platform::Clock& clock = platform::Clock::system());

    // Inputs.
    platform::Binding<QList<TodoItem>> items;
    platform::Binding<QList<TodoTag>> tags;
    QList<Course> courses;
    std::optional<Course> scopedCourse;
    std::function<void()> onCompleted;

    // View state (composer, filters, sheets).
    QString newItemTitle;
    QString selectedCourseID;  // "" means no course
    QDateTime selectedDueDate;
    bool hasScheduledTime = false;
    int selectedStartMinutes = 540;
    int selectedEndMinutes = 600;
    QSet<QString> selectedTags;
    std::optional<QString> selectedFilterTag;
    TodoListFilter filter = TodoListFilter::active;
    std::optional<TodoItem> editingItem;
    bool isManagingTags = false;

    // Puts the view state back as a new model starts with it; the inputs stay.
    void resetViewState();

    // Derived from the inputs and the filters. The counts and the sections come from one pass over
    // the list, remembered for that very list; the list after an edit, which shares every
    // unchanged task with the one before, is worked out from the tasks that changed alone. The
    // task lists are made afresh on every call.
    QList<TodoItem> relevantItems() const;
    int remainingCount() const;
    int completedCount() const;
    QList<TodoItem> visibleItems() const;
    QList<TodoCourseGroup> groups() const;

    // Display order for the current filter; a stable sort.
    QList<TodoItem> sorted(const QList<TodoItem>& list) const;
    // True when the day of `date` lies before today.
    bool isOverdue(const QDateTime& date) const;
    // The first tag whose name equals `name` ignoring case.
    std::optional<TodoTag> tag(const QString& name) const;

    // Composer.
    // The course of `courses` whose key is `selectedCourseID`, if any.
    std::optional<Course> selectedCourse() const;
    void toggleComposerTag(const TodoTag& tag);
    // The task the composer would add now; nothing for a blank title.
    std::optional<TodoItem> composedItem() const;
    // Appends the composed task (one write) and readies the composer for the next one: title,
    // switch and tags cleared; course, day and times kept. False when the title is blank.
    bool addItem();

    // Actions on the stored task with the same id; each writes the list once.
    void update(const TodoItem& item);
    void toggle(const TodoItem& item);
    void extendDeadline(const TodoItem& item);
    void remove(const TodoItem& item);  // "delete"

    const platform::Clock& clock() const { return *m_clock; }

private:
    struct Derived;
    // The counts and sections of the list as it is now.
    const Derived& derived() const;
    std::shared_ptr<const Derived> derive(const QList<TodoItem>& list) const;
    // The same, from `known` (made with the same courses and filters) and the few tasks that
    // changed since; nothing when more changed than that or tasks were removed.
    std::shared_ptr<const Derived> rederive(const Derived& known, const QList<TodoItem>& list) const;
    bool isRelevant(const TodoItem& item) const;
    // Whether task `a` of `list` shows before task `b` in the display order (positions break ties).
    bool displaysBefore(const QList<TodoItem>& list, int a, int b) const;
    bool passesFilters(const TodoItem& item) const;
    // Puts `order` (indices into `list`) in display order, as sorted does.
    void sortInDisplayOrder(const QList<TodoItem>& list, std::vector<int>& order) const;

    const platform::Clock* m_clock;
    mutable std::shared_ptr<const Derived> m_derived;
};

// The start of the day of `instant` in `zone` (the user's time zone unless told otherwise).
// Loops over many tasks pass one zone in: asking for the system zone costs a file lookup.
QDateTime todoStartOfDay(const QDateTime& instant, const QTimeZone& zone);
QDateTime todoStartOfDay(const QDateTime& instant);
// A title's collation key for the current locale, as the list sorts by it: made once per title
// and kept (per thread), so that keys made ahead in idle turns serve the main thread's sorts.
QCollatorSortKey todoTitleSortKey(const QString& title);
// Tag names compared as the lists compare them: equal ignoring case.
bool todoTagNamesMatch(const QString& a, const QString& b);
