#pragma once
// The course sections of the task list as a window over the whole list. Every row's height is
// worked out from its text alone, so the list knows its full height and where each task sits,
// but only the rows in or near view exist as widgets: a list of thousands of tasks costs what a
// screenful does. Rows are keyed by task id and brought up to date in place; when only a few rows
// or sections come or go, they move with the app's dropdown motion.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <deque>
#include <vector>

#include "catalog/todo_item.h"
#include "catalog/todo_tag.h"
#include "todos/model/todo_list_model.h"

class QAbstractScrollArea;
class QVariantAnimation;
class TodoTaskRow;
class TodoSectionHeader;
struct TodoTitleMeasure;

// The height of a task title wrapped at `width` in the rows' title font, the height a
// word-wrapping label gives it. Plain titles are wrapped from the advances of their words, which
// are shaped once; `byWords` tells whether that way was taken.
int todoWrappedTitleHeight(const QString& title, int width, bool* byWords = nullptr);
// A task title's advance in the rows' title font; plain titles add up the advances of their pieces.
double todoTitleAdvance(const QString& title);
// The height a row gives a title in lines `width` wide: one line when its advance fits, else its
// wrapped height. `remembered` uses the measures kept per title; otherwise the title is measured
// afresh, as a title seen for the first time is.
int todoTitleHeight(const QString& title, int width, bool remembered = true);
// Measures ahead what a list's first layout needs of these tasks' titles at any width (their
// pieces, or the advance of one that is not plain), from `from` on: at least one title, then
// until `budgetMs` have passed. With a `listWidth`, the open tasks' rows are measured at that
// list width as well and their titles' sort keys made. Returns where to go on, `items.size()`
// once all are measured. Main thread only.
qsizetype measureTodoTitlesAhead(const QList<TodoItem>& items, qsizetype from, int budgetMs, int listWidth = -1);
// Measures the titles of `items` ahead in idle turns of the event loop, a few milliseconds each,
// at the expected list width (expectTodoListWidth) when one is known, so that a list's first
// layout finds them known; a later call replaces the tasks still to go. Nothing without a GUI
// application, which alone has fonts to measure with. Main thread only.
void measureTodoTitlesWhileIdle(const QList<TodoItem>& items);
// Whether titles given to measureTodoTitlesWhileIdle are still waiting to be measured.
bool measuringTodoTitlesAhead();
// The width a task list will be shown at, known before the list is made (from the column that
// will hold it), or -1. Titles are measured ahead at it, and a list that has not been laid out
// yet takes it as its width, so that its first layout finds its rows measured. Main thread only.
void expectTodoListWidth(int width);
int expectedTodoListWidth();

// What a row's buttons do with their task.
struct TodoRowActions {
    std::function<void(const TodoItem&)> toggle;
    std::function<void(const TodoItem&)> edit;
    std::function<void(const TodoItem&)> extend;
    std::function<void(const TodoItem&)> remove;
};

class TodoTaskList : public QWidget {
    Q_OBJECT
public:
    explicit TodoTaskList(TodoRowActions actions, QWidget* parent = nullptr);
    ~TodoTaskList() override;

    // Shows `groups` in order. With `animated`, a change of a few rows or sections moves them in
    // and out; a bigger change (a filter switch) is shown at once.
    void setGroups(const QList<TodoCourseGroup>& groups, const QList<TodoTag>& tags, const QDateTime& now, bool animated);

    // The row showing a task while it exists (in or near view), else null.
    QWidget* row(const QUuid& id) const;
    // Scrolls the enclosing page so that a task's row is in view, and returns the row (null when
    // the task is not in the list).
    QWidget* revealRow(const QUuid& id);
    // Row widgets that exist at the moment (the window, not the whole list).
    int realizedRowCount() const;

    // A row's buttons, in reading order.
    enum class RowPart { complete, edit, extend, remove };
    // The task that takes a row's place when it leaves the list: the next one, else the one before.
    std::optional<QUuid> neighbourOf(const QUuid& id) const;
    // Scrolls a task's row into view and gives `part` of it the keyboard focus (its text, which
    // opens the editor, when that part is not shown). False when the task is not listed.
    // `result` (what the key just did: "Deleted Quiz") is read with the button the focus lands
    // on, until the focus leaves it: a screen reader always reads where the focus went, while a
    // separate status may be dropped among the many changes of the list.
    bool focusRow(const QUuid& id, RowPart part = RowPart::edit, const QString& result = {});
    // For a list made ahead and not shown yet: makes now the rows its first frame will show
    // when its parent is shown at the top of a view `viewHeight` tall, so that showing it
    // makes none (shown lower, it shows fewer of them).
    void makeRowsAhead(int viewHeight);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        bool header = false;
        int group = 0;  // index into m_groups
        int index = 0;  // the item's index in its group (rows)
        QUuid id;       // the task (rows); a section is known by its group's id
        int y = 0;
        int height = 0;
    };
    // A row's heights at the last few widths asked, for the title and parts they were taken with.
    struct Measure {
        QString title;
        bool extend = false;
        bool chips = false;
        std::shared_ptr<TodoTitleMeasure> words;
        std::array<std::pair<int, int>, 4> heights = {{{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}};  // (width, height)
        int next = 0;  // the slot the next width takes
        // From this width of its text lines on, the title is known to take one line.
        int oneLineFrom = std::numeric_limits<int>::max();
        bool oneLineKnown = false;
        // Where the task's row stood before the change numbered `stoodIn`, and the changes it was
        // last bound in and last counted as kept in: a change tells what came and went from these,
        // without sets of thousands of identifiers.
        struct Standing {
            quint64 stoodIn = 0;
            int stoodAt = 0;
            quint64 boundIn = 0;
            quint64 keptIn = 0;
        } standing;
    };

    // Points m_rowMeasures at the measures of m_groups' tasks, in list order.
    void bindMeasures();
    // What the rows of one width share: their lines width and their heights with one line of
    // title, by whether they show "+1 day" and tags.
    struct RowSums {
        explicit RowSums(int width);
        int linesWidth[2];
        int oneLineHeight[2][2];
    };
    int rowHeight(Measure& m, int width, const RowSums& sums) const;
    int headerHeight() const;
    void computePositions(int width);
    QRect visibleBand() const;
    void watchScrollArea();
    void watchFirstFrame(QAbstractScrollArea* area);
    void settleAfterFirstFrame();
    void place();
    // Makes, places and shows the rows within `view` (in the list's coordinates); hides the rest.
    void placeIn(const QRect& view);
    TodoTaskRow* takeRow();
    // The list is one stop of Tab: the buttons of one row (the one last focused, else the first in
    // view) take Tab, the others only a click or the list's keys.
    void applyTabStops();
    // Up/Down, Page Up/Down, Home/End and Left/Right from a row's button; true when taken.
    bool moveFocus(TodoTaskRow* row, QWidget* part, int key);
    // The indexes into m_entries of the rows, in list order.
    std::vector<int> rowEntries() const;
    void finishMotion();
    // Where rows (on their measures, under the change's number) and sections (by group id)
    // stood before a change.
    struct Positions {
        quint64 change = 0;
        QHash<QString, int> sections;
    };
    void startMotion(const Positions& old, const QList<QPair<QPixmap, QRect>>& leaving);

    TodoRowActions m_actions;
    QList<TodoCourseGroup> m_groups;
    QList<TodoTag> m_tags;
    QDateTime m_now;
    std::vector<Entry> m_entries;
    int m_width = -1;
    int m_total = 0;
    // Measures by task, kept where they were made (a deque does not move its elements), so that
    // m_rowMeasures may point at them.
    std::deque<Measure> m_measures;
    QHash<QUuid, Measure*> m_measureIndex;
    std::vector<Measure*> m_rowMeasures;
    quint64 m_changes = 0;  // the changes of groups so far (Measure::Standing)
    mutable int m_headerHeight = -1;
    mutable int m_otherWidth = -1;
    mutable int m_otherTotal = 0;
    bool m_tabOrderStale = true;

    QUuid m_current;                           // the row whose buttons take Tab
    QHash<QUuid, TodoTaskRow*> m_rows;         // realised rows by task
    QList<TodoTaskRow*> m_spare;               // hidden rows ready for another task
    QHash<QString, TodoSectionHeader*> m_headers;  // by group id
    QPointer<QAbstractScrollArea> m_area;
    QPointer<QWidget> m_areaViewport;  // the filter compares with it: m_area may be mid-destruction
    QPointer<QWidget> m_areaContent;
    // Rows beyond the view are made only once the first frame with the list is painted.
    bool m_settled = false;
    bool m_settling = false;
    QPointer<QWidget> m_windowWatch;

    // The dropdown motion in flight: widgets moving from one place to another, arriving ones
    // fading in, and pictures of departed ones fading out.
    QVariantAnimation* m_motion = nullptr;
    struct Moving {
        QPointer<QWidget> widget;
        int fromY = 0;
        bool arriving = false;
    };
    QList<Moving> m_moving;
    QList<QWidget*> m_ghosts;
    bool m_placing = false;
};
