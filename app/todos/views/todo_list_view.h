#pragma once
// The task list page: header and count, statistics, status filter, tag filter bar, composer,
// course sections of task rows (or the filter's empty state), and the editor and tag manager
// sheets. The sections are a window over the list (TodoTaskList): rows exist only in or near
// view, are kept per task id and updated in place, so a change to one task touches one row, and
// the composer keeps its focus and typed text through every change.
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

#include "catalog/course.h"
#include "catalog/todo_item.h"
#include "catalog/todo_tag.h"
#include "platform/foundation/clock.h"
#include "platform/ui/binding.h"
#include "todos/model/todo_list_model.h"

class QVBoxLayout;
class CompactDatePicker;
class FilledButton;
class HorizontalStrip;
class MenuPicker;
class SoftLineEdit;
class SwitchRow;
class ThemedLabel;
class TodoStatisticsCard;
class TodoTaskList;
class TodoTimeRangeEditor;
class QAbstractButton;

class TodoListView : public QWidget {
    Q_OBJECT
public:
    TodoListView(platform::Binding<QList<TodoItem>> items, platform::Binding<QList<TodoTag>> tags, QList<Course> courses,
                 std::optional<Course> scopedCourse, std::function<void()> onCompleted,
                 const platform::Clock& clock = platform::Clock::system(), QWidget* parent = nullptr);

    TodoListModel& model() { return m_model; }
    void setCourses(QList<Course> courses);

    void setFilter(TodoListFilter filter);
    // Shows only the tasks with that tag (all for none); the chip the keyboard is on says what
    // the list now holds.
    void setFilterTag(const std::optional<QString>& name);
    // "+1 day": one more day for the task, said with the button the keyboard stays on.
    void extendDeadline(const TodoItem& item);
    // Opens the editor sheet for a task; saving goes through the model's update.
    void editItem(const TodoItem& item);
    void manageTags();
    // Re-reads the lists and brings every block up to date.
    void refresh();

    // Kept aside for a later visit instead of being destroyed: the windows it opened (sheets, the
    // date picker) close as they would with the page, and it stops following the lists.
    void keepAside();
    // For a page made ahead and not shown yet: makes the task rows it will show first at the top
    // of a view `viewHeight` tall.
    void makeRowsAhead(int viewHeight);
    // Brings a page kept aside back in the state a new page starts in (composer, filters, no
    // sheet) and renders it from the lists as they are now, exactly as a new page would.
    void reset();

    // The row showing a task while it exists: rows are made only for the part of the list in or
    // near view. revealRow scrolls the page to a listed task first.
    QWidget* row(const QUuid& id) const;
    QWidget* revealRow(const QUuid& id);

private:
    void buildComposer(QVBoxLayout* page);
    TodoTimeRangeEditor* rangeEditor();
    void refreshHeader();
    void refreshTagBar();
    void refreshComposer();
    void refreshSections();
    void addFromComposer();
    // Runs a row's `change` to `item` (complete, restore, delete), puts the focus where one more
    // Return does no harm, and says `result`.
    void afterRowAction(const TodoItem& item, const std::function<void()>& change, const QString& result);
    void onTagsChanged();

    // What the counts and the sections were last rendered from: they depend on nothing else.
    struct Rendered {
        QList<TodoItem> items;
        QList<TodoTag> tags;
        QList<Course> courses;
        TodoListFilter filter;
        std::optional<QString> filterTag;
        QDate today;
        QLocale locale;
        bool matches(const Rendered& other) const;
    };

    TodoListModel m_model;
    const platform::Clock* m_clock;
    QList<TodoTag> m_lastTags;
    std::optional<Rendered> m_rendered;
    bool m_keptAside = false;

    ThemedLabel* m_badge = nullptr;
    TodoStatisticsCard* m_statistics = nullptr;
    QAbstractButton* m_segments[2] = {};
    ThemedLabel* m_segmentCounts[2] = {};
    FilledButton* m_manageButton = nullptr;
    HorizontalStrip* m_tagStrip = nullptr;
    QList<QAbstractButton*> m_tagChips;  // "All", then one per tag of m_tagChipTags
    QList<TodoTag> m_tagChipTags;
    QWidget* m_composer = nullptr;
    SoftLineEdit* m_title = nullptr;
    FilledButton* m_add = nullptr;
    MenuPicker* m_coursePicker = nullptr;
    CompactDatePicker* m_dueDate = nullptr;
    MenuPicker* m_tagMenu = nullptr;
    QWidget* m_tagRow = nullptr;
    SwitchRow* m_scheduleSwitch = nullptr;
    QVBoxLayout* m_composerStack = nullptr;
    TodoTimeRangeEditor* m_range = nullptr;  // made on first use
    TodoTaskList* m_list = nullptr;
    QWidget* m_emptyState = nullptr;
    ThemedLabel* m_emptyTitle = nullptr;
    ThemedLabel* m_emptyDetail = nullptr;
};
