/*
 * Shows the to-do page: header with counts, statistics, filters, a composer for new tasks, and the
 * grouped task list. User actions change m_model, which reads and writes the bound task and tag
 * lists, and refresh() then brings the widgets in line with it. Changes made elsewhere arrive
 * through the bindings' listeners and take the same route. Actions also decide where the keyboard
 * focus goes and what a screen reader says, so the order of focus moves, model changes and
 * refreshes matters. keepAside() stops the listeners from redrawing until reset() clears the view
 * state and refreshes again.
 */
#include "todos/views/todo_list_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "kit/chips.h"
#include "kit/date_picker.h"
#include "kit/focus_order.h"
#include "kit/live_status.h"
#include "kit/menu_text.h"
#include "kit/option_controls.h"
#include "kit/painted_accessibility.h"
#include "platform/ui/colors.h"
#include "platform/ui/symbols.h"
#include "todos/model/todo_screen_rules.h"
#include "todos/views/todo_editor_view.h"
#include "todos/views/todo_statistics_card.h"
#include "todos/views/todo_tag_views.h"
#include "todos/views/todo_task_list.h"
#include "todos/views/todo_time_range_editor.h"

using platform::FontWeight;

namespace {

// A function rather than a constant, because the buttons take their colours as callables. It is
// passed by address to the manage button and called for a filter segment that is not chosen.
QColor transparent()
{
    return QColor(Qt::transparent);
}

}  // namespace

// Builds the page from top to bottom with labels and counts still empty, then fills them through
// refresh() at the very end. That call touches the header, tag bar, composer, list and empty
// state, so it must stay after all of them are made. The clock is kept by address and has to
// outlive the view.
TodoListView::TodoListView(platform::Binding<QList<TodoItem>> items, platform::Binding<QList<TodoTag>> tags,
                           QList<Course> courses, std::optional<Course> scopedCourse, std::function<void()> onCompleted,
                           const platform::Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_model(std::move(items), std::move(tags), std::move(courses), std::move(scopedCourse), std::move(onCompleted), clock),
      m_clock(&clock)
{
    setObjectName(QStringLiteral("todoListView"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(18);

    // Header
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    const bool scoped = m_model.scopedCourse.has_value();
    auto* title = new ThemedLabel(scoped ? tr("%1 to-dos").arg(m_model.scopedCourse->code) : tr("To-do list"),
                                  roundedTextFont(26, FontWeight::Bold), &AppPalette::ink, true);
    title->setObjectName(QStringLiteral("todoPageTitle"));
    titles->addWidget(title);
    titles->addWidget(new ThemedLabel(scoped ? tr("Tasks for this course") : tr("Keep the small things in one place"),
                                      roundedTextFont(14, FontWeight::Medium), &AppPalette::secondaryInk, true));
    header->addLayout(titles, 1);
    auto* badgePanel = new RoundedPanel(13, [] { return platform::withOpacity(AppPalette::accent(), 0.1); });
    badgePanel->setAttribute(Qt::WA_TranslucentBackground);
    auto* badgeLayout = new QHBoxLayout(badgePanel);
    badgeLayout->setContentsMargins(11, 7, 11, 7);
    m_badge = new ThemedLabel(QString(), roundedTextFont(12, FontWeight::Bold), &AppPalette::accent);
    m_badge->setObjectName(QStringLiteral("todoCountBadge"));
    badgeLayout->addWidget(m_badge);
    header->addWidget(badgePanel, 0, Qt::AlignTop);
    page->addLayout(header);

    m_statistics = new TodoStatisticsCard({}, TodoCalendar::current(), clock);
    page->addWidget(m_statistics);

    // Status filter
    auto* filterPanel = new RoundedPanel(18, &AppPalette::softTint);
    filterPanel->setAttribute(Qt::WA_TranslucentBackground);
    auto* filterRow = new QHBoxLayout(filterPanel);
    filterRow->setContentsMargins(4, 4, 4, 4);
    filterRow->setSpacing(4);
    // The index ties m_segments to kAllTodoListFilters: refreshHeader walks both arrays with the
    // same index to set texts and check marks. The colour callables read m_model.filter when they
    // are called, so a filter change needs a repaint but no new button.
    for (int i = 0; i < 2; ++i) {
        const TodoListFilter filter = kAllTodoListFilters[size_t(i)];
        auto* segment = new FilledButton(
            filter == TodoListFilter::active ? QStringLiteral("list.bullet") : QStringLiteral("clock.arrow.circlepath"),
            rawValue(filter), roundedTextFont(13, FontWeight::Bold),
            [this, filter] { return m_model.filter == filter ? QColor(Qt::white) : AppPalette::secondaryInk(); },
            [this, filter] { return m_model.filter == filter ? prominentFill() : transparent(); }, 14, QMargins(8, 11, 8, 11));
        segment->setObjectName(QStringLiteral("todoFilter.") + rawValue(filter));
        segment->setCheckable(true);
        segment->setAccessibleRole(QAccessible::RadioButton);
        connect(segment, &QAbstractButton::clicked, this, [this, filter] { setFilter(filter); });
        m_segments[i] = segment;
        filterRow->addWidget(segment, 1);
    }
    page->addWidget(filterPanel);

    // Tag filter bar
    auto* tagBar = new QVBoxLayout;
    tagBar->setSpacing(9);
    auto* tagHeader = new QHBoxLayout;
    tagHeader->addWidget(new SymbolBadge(QStringLiteral("tag.fill"), symbolPointsBesideText(12), &AppPalette::secondaryInk), 0,
                         Qt::AlignVCenter);
    tagHeader->addWidget(new ThemedLabel(tr("Tags"), roundedTextFont(12, FontWeight::Bold), &AppPalette::secondaryInk), 0,
                         Qt::AlignVCenter);
    tagHeader->addStretch(1);
    m_manageButton = new FilledButton(QStringLiteral("plus"), QString(), roundedTextFont(12, FontWeight::Bold),
                                      &AppPalette::accent, &transparent, 8, QMargins(6, 4, 6, 4));
    m_manageButton->setObjectName(QStringLiteral("todoManageTags"));
    connect(m_manageButton, &QAbstractButton::clicked, this, &TodoListView::manageTags);
    tagHeader->addWidget(m_manageButton);
    tagBar->addLayout(tagHeader);
    m_tagStrip = new HorizontalStrip(7);
    tagBar->addWidget(m_tagStrip);
    page->addLayout(tagBar);

    buildComposer(page);

    // Sections and the empty state
    TodoRowActions actions;
    // The message is built from the task as it was before the change: one that is completed now is
    // about to be restored, so it reads "Restored". Arguments are evaluated before afterRowAction
    // runs, so the toggle cannot alter the wording.
    actions.toggle = [this](const TodoItem& item) {
        afterRowAction(item, [&] { m_model.toggle(item); },
                       item.isCompleted ? tr("Restored %1").arg(item.title) : tr("Completed %1").arg(item.title));
    };
    actions.edit = [this](const TodoItem& item) { editItem(item); };
    actions.extend = [this](const TodoItem& item) { extendDeadline(item); };
    actions.remove = [this](const TodoItem& item) {
        afterRowAction(item, [&] { m_model.remove(item); }, tr("Deleted %1").arg(item.title));
    };
    m_list = new TodoTaskList(std::move(actions));
    page->addWidget(m_list);

    m_emptyState = new RoundedPanel(22, &AppPalette::card);
    m_emptyState->setObjectName(QStringLiteral("todoEmptyState"));
    m_emptyState->setAttribute(Qt::WA_TranslucentBackground);
    auto* empty = new QVBoxLayout(m_emptyState);
    empty->setContentsMargins(18, 34, 18, 34);
    empty->setSpacing(11);
    empty->addWidget(new SymbolBadge(QStringLiteral("checkmark.circle.fill"), 30, &AppPalette::green), 0, Qt::AlignHCenter);
    m_emptyTitle = new ThemedLabel(QString(), roundedTextFont(17, FontWeight::Bold), &AppPalette::ink, true);
    m_emptyTitle->setAlignment(Qt::AlignHCenter);
    m_emptyTitle->setObjectName(QStringLiteral("todoEmptyTitle"));
    m_emptyDetail = new ThemedLabel(QString(), roundedTextFont(13, FontWeight::Medium), &AppPalette::secondaryInk, true);
    m_emptyDetail->setAlignment(Qt::AlignHCenter);
    empty->addWidget(m_emptyTitle);
    empty->addWidget(m_emptyDetail);
    page->addWidget(m_emptyState);
    page->addStretch(1);

    m_lastTags = m_model.tags.value();
    // While the page is kept aside, changes to the lists are not drawn. Nothing is lost by this,
    // since reset() clears the flag and refreshes from the current values.
    m_model.items.onChanged(this, [this] {
        if (!m_keptAside)
            refresh();
    });
    m_model.tags.onChanged(this, [this] {
        if (!m_keptAside)
            onTagsChanged();
    });
    refresh();
}

// Makes the card for adding a task and connects its controls to the draft fields in m_model.
// Course, tags and schedule are written to the model first and then shown again by
// refreshComposer, so the model stays the source of what the controls show.
void TodoListView::buildComposer(QVBoxLayout* page)
{
    auto* card = new RoundedPanel(18, &AppPalette::card);
    card->setObjectName(QStringLiteral("todoComposer"));
    card->setAttribute(Qt::WA_TranslucentBackground);
    m_composer = card;
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(11);
    const auto divider = [] { return new Rule([] { return QColor(Qt::transparent); }); };

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_title = new SoftLineEdit;
    m_title->setObjectName(QStringLiteral("todoComposerTitle"));
    m_title->setPlaceholderText(tr("Add a task"));
    m_title->setAccessibleName(tr("Add a task"));
    // Keeps the draft title and the add button in step with the field. The button follows the
    // trimmed text, so three spaces leave it disabled. m_add is made a few lines later, which is
    // fine because this runs on edits and the field starts empty.
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model.newItemTitle = text;
        m_add->setEnabled(!text.trimmed().isEmpty());
        m_add->update();
    });
    // Return reaches addFromComposer even while the add button is disabled, so a blank title must
    // be turned away there by the result of addItem().
    connect(m_title, &QLineEdit::returnPressed, this, &TodoListView::addFromComposer);
    titleRow->addWidget(m_title, 1);
    m_add = new FilledButton(QStringLiteral("plus"), QString(), roundedTextFont(15, FontWeight::Bold),
                             [] { return QColor(Qt::white); }, &prominentFill, 19, QMargins(6, 10, 6, 10));
    m_add->setObjectName(QStringLiteral("todoComposerAdd"));
    m_add->setAccessibleName(tr("Add task"));
    m_add->setFixedWidth(40);
    m_add->setEnabled(false);
    connect(m_add, &QAbstractButton::clicked, this, &TodoListView::addFromComposer);
    titleRow->addWidget(m_add);
    stack->addLayout(titleRow);
    stack->addWidget(divider());

    // The composer's controls: 12-point bold ink labels with their symbols on the control fill.
    const QFont controlFont = roundedTextFont(12, FontWeight::Bold);
    const QMargins controlPadding(11, 9, 11, 9);
    auto* courseRow = new QHBoxLayout;
    courseRow->setSpacing(12);
    // With a fixed course no picker is made, which is why refreshComposer tests m_coursePicker
    // before filling it.
    if (m_model.scopedCourse) {
        // The course is fixed here: a plain chip, no menu.
        auto* chip = new RoundedPanel(-1, &AppPalette::softTint);
        chip->setObjectName(QStringLiteral("todoComposerScopedCourse"));
        chip->setAttribute(Qt::WA_TranslucentBackground);
        auto* chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(controlPadding);
        chipRow->setSpacing(6);
        chipRow->addWidget(new SymbolBadge(QStringLiteral("book.closed.fill"), symbolPointsBesideText(12), &AppPalette::ink), 0,
                           Qt::AlignVCenter);
        chipRow->addWidget(new ThemedLabel(m_model.scopedCourse->code, controlFont, &AppPalette::ink), 0, Qt::AlignVCenter);
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        courseRow->addWidget(chip, 0, Qt::AlignVCenter);
    } else {
        m_coursePicker = new MenuPicker;
        m_coursePicker->setObjectName(QStringLiteral("todoComposerCourse"));
        m_coursePicker->setFont(controlFont);
        m_coursePicker->setLook({QStringLiteral("book.closed.fill"), &AppPalette::ink, -1, false, controlPadding});
        connect(m_coursePicker, &MenuPicker::picked, this, [this](const QVariant& value) {
            m_model.selectedCourseID = value.toString();
            refreshComposer();
        });
        courseRow->addWidget(m_coursePicker, 0, Qt::AlignVCenter);
    }
    courseRow->addStretch(1);
    m_dueDate = new CompactDatePicker(tr("Due"));
    m_dueDate->setObjectName(QStringLiteral("todoComposerDue"));
    m_dueDate->setFont(controlFont);
    m_dueDate->setDate(m_model.selectedDueDate.toLocalTime().date());
    // The picker deals in plain dates while the model holds a moment, so a picked day is stored as
    // its start in local time. Showing it converts to local time first, so that the same day comes
    // back.
    connect(m_dueDate, &CompactDatePicker::picked, this, [this](const QDate& date) { m_model.selectedDueDate = date.startOfDay(); });
    courseRow->addWidget(m_dueDate, 0, Qt::AlignVCenter);
    stack->addLayout(courseRow);
    stack->addWidget(divider());

    m_tagRow = new QWidget;
    auto* tagLayout = new QVBoxLayout(m_tagRow);
    tagLayout->setContentsMargins(0, 0, 0, 0);
    tagLayout->setSpacing(11);
    m_tagMenu = new MenuPicker;
    m_tagMenu->setObjectName(QStringLiteral("todoComposerTags"));
    m_tagMenu->setFont(controlFont);
    m_tagMenu->setLook({QStringLiteral("tag"), &AppPalette::ink, 12, false, controlPadding});
    m_tagMenu->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A menu of check marks: each pick toggles one tag and the menu label counts them.
    disconnect(m_tagMenu, &QAbstractButton::clicked, nullptr, nullptr);
    connect(m_tagMenu, &QAbstractButton::clicked, this, [this] {
        // The menu is built anew on each click, so it shows the tags and choices of that moment
        // and needs no refreshing in between. Each action captures its own copy of the tag, so it
        // does not depend on the loop's variable.
        QMenu menu(this);
        for (const TodoTag& tag : m_model.tags.value()) {
            const bool chosen = m_model.selectedTags.contains(tag.name);
            QAction* action = addLiteralAction(
                &menu,
                platform::symbolIcon(chosen ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                                     menu.palette().color(QPalette::WindowText), 16),
                tag.name);
            action->setCheckable(true);  // the state for assistive technology; the symbol shows it
            action->setChecked(chosen);
            connect(action, &QAction::triggered, this, [this, tag] {
                m_model.toggleComposerTag(tag);
                refreshComposer();
            });
        }
        execMenuBelow(&menu, m_tagMenu);
    });
    tagLayout->addWidget(m_tagMenu);
    tagLayout->addWidget(divider());
    stack->addWidget(m_tagRow);

    m_scheduleSwitch = new SwitchRow(tr("Show on calendar"));
    m_scheduleSwitch->setObjectName(QStringLiteral("todoComposerSchedule"));
    m_scheduleSwitch->setFont(controlFont);
    m_scheduleSwitch->setSymbol(QStringLiteral("calendar.badge.plus"));
    // Turning the switch on makes refreshComposer create or show the time block. That method sets
    // the switch with its signals blocked, so this handler does not call itself again.
    connect(m_scheduleSwitch, &QAbstractButton::toggled, this, [this](bool on) {
        m_model.hasScheduledTime = on;
        refreshComposer();
    });
    stack->addWidget(m_scheduleSwitch);
    // The time block below the switch is made when the switch first turns on (rangeEditor).
    m_composerStack = stack;
    page->addWidget(card);
}

// Returns the time block, making it on first use from the minutes held in the model. It is added
// at the end of the composer's stack, directly below the switch. Later calls return the same
// widget, and refreshComposer hides it while the schedule is off.
TodoTimeRangeEditor* TodoListView::rangeEditor()
{
    if (m_range)
        return m_range;
    m_range = new TodoTimeRangeEditor({m_model.selectedStartMinutes, m_model.selectedEndMinutes});
    connect(m_range, &TodoTimeRangeEditor::rangeChanged, this, [this](TodoTimeRange range) {
        m_model.selectedStartMinutes = range.startMinutes;
        m_model.selectedEndMinutes = range.endMinutes;
    });
    m_composerStack->addWidget(m_range);
    // Made now, its fields would come last in the window's Tab order: they go right after the
    // switch, where they stand on the screen.
    QList<QWidget*> fields;
    // The focus chain is a ring, so the walk ends at the first widget outside the editor or on
    // coming back to the editor itself. Widgets that Tab does not stop at are left out. The fields
    // are gathered before any is moved, because setTabOrder changes the chain being walked.
    for (QWidget* w = m_range->nextInFocusChain(); w != m_range && m_range->isAncestorOf(w); w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            fields.append(w);
    }
    // Each field is placed after the one before it: switch to first field, first to second, and so
    // on. Placing them all after the switch would reverse their order.
    QWidget* previous = m_scheduleSwitch;
    for (QWidget* field : std::as_const(fields)) {
        QWidget::setTabOrder(previous, field);
        previous = field;
    }
    return m_range;
}

// An equal list returns early and leaves the page alone. Otherwise the refresh redraws the
// sections and the composer's course menu, both of which depend on the courses.
void TodoListView::setCourses(QList<Course> courses)
{
    if (courses == m_model.courses)
        return;
    m_model.courses = std::move(courses);
    refresh();
}

void TodoListView::setFilter(TodoListFilter filter)
{
    m_model.filter = filter;
    refresh();
}

// Sets the tag filter, or turns it off when given no name, and then has the result read on the
// chip that was used. The reading happens only while a chip holds the focus; a filter changed from
// elsewhere is applied without a word.
void TodoListView::setFilterTag(const std::optional<QString>& name)
{
    m_model.selectedFilterTag = name;
    {
        // The list changes wholesale; what it now holds is said with the chip instead.
        const UntoldWidgetChanges untold(m_list);
        refresh();
    }
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !m_tagChips.contains(focus))
        return;
    // The groups are counted after the refresh, so the number is what the list now shows, with the
    // status filter applied too. Three tasks with the tag, one of them completed, read as "2 tasks
    // tagged ..." under the active filter. For an empty list the empty state's title is read,
    // which the refresh has just set.
    qsizetype shown = 0;
    for (const TodoCourseGroup& group : m_model.groups())
        shown += group.items.size();
    QString result;
    if (shown == 0)
        result = m_emptyTitle->text();
    else if (name)
        result = shown == 1 ? tr("1 task tagged %1").arg(*name) : tr("%1 tasks tagged %2").arg(QLocale().toString(shown), *name);
    else
        result = shown == 1 ? tr("1 task") : tr("%1 tasks").arg(QLocale().toString(shown));
    readWithFocus(focus, result);
}

// Moves the deadline through the model, refreshes, and then tells the new date. Whether the focus
// was in the list is noted first, since the refresh may move or replace rows.
void TodoListView::extendDeadline(const TodoItem& item)
{
    QWidget* focus = QApplication::focusWidget();
    const bool fromList = focus && m_list->isAncestorOf(focus);
    m_model.extendDeadline(item);
    refresh();
    // The task passed in still carries the old date, so the stored one is looked up by its id for
    // the message. If it is gone or has no due date there is nothing to tell.
    const QList<TodoItem> items = m_model.items.value();
    const auto stored = std::find_if(items.begin(), items.end(), [&](const TodoItem& i) { return i.id == item.id; });
    if (stored == items.end() || !stored->dueDate)
        return;
    // The row may have moved with its new date: the keyboard goes with it, to the same button.
    const QString result = tr("%1 now due %2").arg(stored->title, todoShortDate(*stored->dueDate));
    if (fromList && m_list->focusRow(item.id, TodoTaskList::RowPart::extend, result))
        return;
    // The result is read with the widget that has the focus when that widget is visible on this
    // page. Otherwise it is announced on its own, so the focus is not pulled away from another
    // window.
    QWidget* now = QApplication::focusWidget();
    if (now && now->isVisible() && isAncestorOf(now))
        readWithFocus(now, result);
    else
        announce(this, result);
}

// Opens the editor on one task without blocking. An edit comes back through the callback, which
// updates the model and refreshes. The finished signal clears editingItem however the dialog ends,
// and the dialog deletes itself when closed.
void TodoListView::editItem(const TodoItem& item)
{
    m_model.editingItem = item;
    auto* editor = new TodoEditorView(item, m_model.courses, m_model.tags.value(), m_model.scopedCourse,
                                      [this](const TodoItem& edited) {
                                          m_model.update(edited);
                                          refresh();
                                      },
                                      *m_clock, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor, &QDialog::finished, this, [this] { m_model.editingItem.reset(); });
    editor->open();
}

void TodoListView::manageTags()
{
    m_model.isManagingTags = true;
    // The manager gets bindings that wrap the model's own: reads pass straight through, and writes
    // also refresh this page directly. If a listener has already refreshed by then, the second
    // pass finds nothing changed and skips the header and the sections.
    platform::Binding<QList<TodoTag>> tags(
        [this] { return m_model.tags.value(); },
        [this](const QList<TodoTag>& list) {
            m_model.tags.set(list);
            onTagsChanged();
        },
        [this](QObject* context, std::function<void()> onChange) { return m_model.tags.onChanged(context, std::move(onChange)); });
    platform::Binding<QList<TodoItem>> items(
        [this] { return m_model.items.value(); },
        [this](const QList<TodoItem>& list) {
            m_model.items.set(list);
            refresh();
        },
        [this](QObject* context, std::function<void()> onChange) { return m_model.items.onChanged(context, std::move(onChange)); });
    auto* manager = new TodoTagManagerView(tags, items, this);
    manager->setAttribute(Qt::WA_DeleteOnClose);
    connect(manager, &QDialog::finished, this, [this] { m_model.isManagingTags = false; });
    manager->open();
}

// Matches the page to a changed tag list. The filter is cleared before the refresh, so the
// sections are not built for a tag that no longer exists. The name must match exactly: with a
// filter on "Lab", a list that now has "lab" instead turns the filter off.
void TodoListView::onTagsChanged()
{
    const QList<TodoTag> tags = m_model.tags.value();
    // A filter whose exact name is gone turns off.
    if (m_model.selectedFilterTag
        && std::none_of(tags.begin(), tags.end(), [&](const TodoTag& t) { return t.name == *m_model.selectedFilterTag; }))
        m_model.selectedFilterTag.reset();
    m_lastTags = tags;
    // Every chip of the filter bar and every row that shows a tag may change: they are not told
    // one by one (a reader busy with them would drop what the tag manager says), and a reader
    // reads them anew where it meets them.
    const UntoldWidgetChanges untold(this);
    refresh();
}

void TodoListView::addFromComposer()
{
    // The title is taken before addItem() so that the message does not depend on what the model
    // does with its draft. When the model refuses the task, the field, the focus and the list are
    // left as they were.
    const QString title = m_model.newItemTitle.trimmed();
    if (!m_model.addItem())
        return;
    const QString result = tr("Added %1").arg(title);
    const bool fromTitle = m_title->hasFocus();
    // Into the title before "+" is disabled, which would hand the focus on to the Course menu. A
    // screen reader reads the result with the title as the focus lands there: a status said at the
    // same moment is dropped by a reader busy with the list's changes.
    if (!fromTitle)
        readWithFocus(m_title, result);
    m_title->setFocus();
    {
        // With signals blocked the textChanged handler does not run, so the add button has to be
        // disabled by hand below. That comes after the focus has moved to the title.
        const QSignalBlocker block(m_title);
        m_title->clear();
    }
    m_add->setEnabled(false);
    refresh();
    // Already in the title: it is read anew with the result, after the list's changes.
    if (fromTitle)
        readWithFocus(m_title, result);
}

// Runs a change to one task and settles the focus and the spoken result around it. The steps
// depend on their order: find the neighbour while the row still exists, move the focus there,
// change the model, refresh, then correct the focus if the task is still listed or the neighbour
// lost it. An action that did not start from the list skips the focus moves and only has its
// result read or announced.
void TodoListView::afterRowAction(const TodoItem& item, const std::function<void()>& change, const QString& result)
{
    QWidget* focus = QApplication::focusWidget();
    const bool fromList = focus && m_list->isAncestorOf(focus);
    // The focus goes first to the text of the task that will take the row's place, which opens the
    // editor: never to another task's Delete or Mark complete, where one more Return would act.
    // The result is read with that text: a status said apart would be dropped by a screen reader
    // busy with the list's changes.
    const std::optional<QUuid> next = fromList ? m_list->neighbourOf(item.id) : std::nullopt;
    if (next)
        m_list->focusRow(*next, TodoTaskList::RowPart::edit, result);
    change();
    refresh();
    if (!fromList) {
        // The keyboard stays where it is, and the result is read there.
        QWidget* now = QApplication::focusWidget();
        if (now && now->isVisible() && isAncestorOf(now))
            readWithFocus(now, result);
        else
            announce(this, result);
        return;
    }
    // A task still listed keeps the focus on the same button, now with its new name.
    if (m_list->focusRow(item.id, TodoTaskList::RowPart::complete, result))
        return;
    // The task has left the list. If the focus set before the change is still inside the list, the
    // result was already given with that row and is not repeated. If the refresh took the focus
    // away, the neighbour is tried once more.
    QWidget* now = QApplication::focusWidget();
    if (next && now && m_list->isAncestorOf(now))
        return;
    if (next && m_list->focusRow(*next, TodoTaskList::RowPart::edit, result))
        return;
    // No task left in the list.
    QWidget* stop = m_composer->isVisible() ? static_cast<QWidget*>(m_title)
                                            : m_segments[m_model.filter == TodoListFilter::active ? 0 : 1];
    readWithFocus(stop, result);
    FocusOrder::place(stop);
}

// Comparing the data address avoids going through all tasks on each refresh. It works because
// m_rendered holds its own share of the list: a write to the other copy must detach and so gets a
// new address. An equal list in a different buffer counts as changed, which costs a redraw but
// never leaves old rows showing.
bool TodoListView::Rendered::matches(const Rendered& other) const
{
    // The same list, not merely an equal one: a list that is still shared has not changed.
    return items.size() == other.items.size() && items.constData() == other.items.constData() && tags == other.tags
           && courses == other.courses && filter == other.filter && filterTag == other.filterTag
           && today == other.today && locale == other.locale;
}

// Brings all parts of the page in line with the model. The tag bar and the composer are refreshed
// each time, because they also show draft choices and check marks that Rendered does not cover. On
// the first call m_rendered is empty, so everything is drawn. The date is part of the comparison,
// so a call after midnight redraws even with the same tasks.
void TodoListView::refresh()
{
    // Counts, statistics and sections are a function of these alone (the day for what is due
    // and overdue): with none changed, what they show already stands.
    Rendered now{m_model.items.value(), m_model.tags.value(), m_model.courses, m_model.filter,
                 m_model.selectedFilterTag,   m_clock->now().toLocalTime().date(), QLocale()};
    const bool unchanged = m_rendered && m_rendered->matches(now);
    if (!unchanged)
        refreshHeader();
    refreshTagBar();
    refreshComposer();
    if (!unchanged)
        refreshSections();
    m_rendered = std::move(now);
}

// Puts the page to rest and closes the windows opened from it, such as the task editor or the tag
// manager. The flag is set first, so list changes set off by the closing do not reach refresh()
// through the listeners.
void TodoListView::keepAside()
{
    m_keptAside = true;
    // findChildren returns a separate list and searches all levels. A window that deletes itself
    // on close is deleted later through the event loop, so closing one does not disturb this loop.
    for (QWidget* window : findChildren<QWidget*>()) {
        if (window->isWindow())
            window->close();
    }
}

void TodoListView::makeRowsAhead(int viewHeight)
{
    m_list->makeRowsAhead(viewHeight);
}

// Brings a kept page back as if newly opened. The model's view state is reset first because the
// controls are then filled from it, and the refresh at the end also draws changes that came in
// while the page was aside.
void TodoListView::reset()
{
    m_keptAside = false;
    m_model.resetViewState();
    {
        const QSignalBlocker block(m_title);
        // Set, not cleared: a new field has nothing to undo.
        m_title->setText(QString());
    }
    m_add->setEnabled(false);
    m_dueDate->setDate(m_model.selectedDueDate.toLocalTime().date());
    m_lastTags = m_model.tags.value();
    refresh();
}

// Fills the badge, the statistics and the two filter segments. With 3 tasks left and 5 completed,
// the badge reads "3 left" under the active filter and "5 done" under the other, while the
// segments show both counts at once.
void TodoListView::refreshHeader()
{
    const int remaining = m_model.remainingCount();
    const int completed = m_model.completedCount();
    m_badge->setText(m_model.filter == TodoListFilter::active ? tr("%1 left").arg(remaining) : tr("%1 done").arg(completed));
    // The card gets the model's relevant tasks, not the filtered groups used for the sections.
    m_statistics->setItems(m_model.relevantItems());
    const int counts[2] = {remaining, completed};
    for (int i = 0; i < 2; ++i) {
        const TodoListFilter filter = kAllTodoListFilters[size_t(i)];
        m_segments[i]->setText(QStringLiteral("%1  %2").arg(rawValue(filter)).arg(counts[i]));
        m_segments[i]->setChecked(m_model.filter == filter);
        // The count is part of the segment's name, as on the screen: "Active 12".
        m_segments[i]->setAccessibleName(QStringLiteral("%1 %2").arg(rawValue(filter)).arg(counts[i]));
        m_segments[i]->update();
    }
}

// Shows the tags as filter chips and marks the chosen one. Chips are rebuilt when the tags differ
// from the last ones drawn, compared as a whole, so a changed colour counts too. Without tags the
// strip is hidden and the manage button offers to create one.
void TodoListView::refreshTagBar()
{
    const QList<TodoTag> tags = m_model.tags.value();
    m_manageButton->setText(tags.isEmpty() ? tr("Create tag") : tr("Manage"));
    m_manageButton->updateGeometry();
    m_manageButton->update();
    // The same tags keep their chips; only which one is chosen moves.
    if (!m_tagChips.isEmpty() && tags == m_tagChipTags) {
        for (qsizetype i = 0; i < m_tagChips.size(); ++i) {
            // The first chip is "All", so chip i stands for tags[i - 1]: chip 1 is the first tag.
            // A click on a checkable chip can flip its own mark, so the mark is compared with the
            // model and put right, even when the chosen filter was clicked again.
            const bool chosen = i == 0 ? !m_model.selectedFilterTag : m_model.selectedFilterTag == tags[i - 1].name;
            if (m_tagChips[i]->isChecked() != chosen)
                m_tagChips[i]->setChecked(chosen);
        }
        return;
    }
    // The chip list is emptied along with the strip, so no pointer to an old chip stays behind for
    // setFilterTag or the next refresh.
    m_tagStrip->clear();
    m_tagChips.clear();
    m_tagChipTags = tags;
    m_tagStrip->setVisible(!tags.isEmpty());
    if (tags.isEmpty())
        return;
    const auto chipFill = [](bool checked) { return checked ? prominentFill() : AppPalette::softTint(); };
    const auto chipText = [](bool checked) { return checked ? QColor(Qt::white) : AppPalette::ink(); };
    auto* all = new DotChip(QStringLiteral("All"), DotChip::Metrics{6, 0, 11, 11, 8}, {}, chipFill, chipText);
    all->setObjectName(QStringLiteral("todoTagFilter.All"));
    all->setCheckable(true);
    all->setAccessibleRole(QAccessible::RadioButton);
    all->setChecked(!m_model.selectedFilterTag);
    connect(all, &QAbstractButton::clicked, this, [this] { setFilterTag(std::nullopt); });
    m_tagStrip->addWidget(all);
    m_tagChips.append(all);
    for (const TodoTag& tag : tags) {
        // The colour and the name are captured by value, because the chip lives on after the
        // loop's tag is gone.
        auto* chip = new DotChip(tag.name, DotChip::Metrics{6, 7, 11, 11, 8}, [color = tag.color] { return todoTagColor(color); },
                                 chipFill, chipText);
        chip->setObjectName(QStringLiteral("todoTagFilter.") + tag.name);
        chip->setCheckable(true);
        chip->setAccessibleRole(QAccessible::RadioButton);
        chip->setChecked(m_model.selectedFilterTag == tag.name);
        connect(chip, &QAbstractButton::clicked, this, [this, name = tag.name] { setFilterTag(name); });
        m_tagStrip->addWidget(chip);
        m_tagChips.append(chip);
    }
    // Made after the composer, the chips would come after it in Tab order: they go where they
    // stand on the screen, between "Manage" and the composer.
    QWidget* previous = m_manageButton;
    for (QAbstractButton* chip : std::as_const(m_tagChips)) {
        QWidget::setTabOrder(previous, chip);
        previous = chip;
    }
}

// Fills the composer's controls from the model's draft and hides the whole card unless the active
// filter is on. It does not touch the title field, so it can run while the user is typing.
void TodoListView::refreshComposer()
{
    m_composer->setVisible(m_model.filter == TodoListFilter::active);
    if (m_coursePicker) {
        QList<MenuPicker::Entry> entries = {{tr("General"), QString()}};
        for (const Course& course : todoCoursesByCode(m_model.courses))
            entries.append({course.code, course.id()});
        m_coursePicker->setEntries(entries);
        // An empty value stands for "General", the first entry. A stored id for which the model
        // finds no course is shown as "General" too, for example after its course has left the
        // list.
        m_coursePicker->setCurrentValue(m_model.selectedCourse() ? m_model.selectedCourseID : QString());
        const auto course = m_model.selectedCourse();
        m_coursePicker->setAccessibleName(tr("Course, %1").arg(course ? course->code : tr("General")));
    }
    const QList<TodoTag> tags = m_model.tags.value();
    m_tagRow->setVisible(!tags.isEmpty());
    const int chosen = int(m_model.selectedTags.size());
    // With no tag chosen this reads "Add tags", with one "1 tag" and with three "3 tags". The text
    // becomes the picker's single entry, because the click handler builds the real menu itself.
    const QString label = chosen == 0 ? tr("Add tags") : tr("%1 tag%2").arg(chosen).arg(chosen == 1 ? QString() : QStringLiteral("s"));
    m_tagMenu->setEntries({{label, QString()}});
    m_tagMenu->setAccessibleName(label);
    {
        const QSignalBlocker block(m_scheduleSwitch);
        m_scheduleSwitch->setChecked(m_model.hasScheduledTime);
    }
    // The time block is not made until the schedule is first turned on. Once it exists it is
    // updated here even while hidden, so it shows the model's current minutes when it appears
    // again.
    if (m_model.hasScheduledTime || m_range) {
        rangeEditor()->setVisible(m_model.hasScheduledTime);
        m_range->setRange({m_model.selectedStartMinutes, m_model.selectedEndMinutes});
    }
}

// Hands the filtered groups to the list and shows the empty state when there are none. Its title
// and detail are set on each pass, even while hidden, because setFilterTag reads the title when
// the filter leaves no task.
void TodoListView::refreshSections()
{
    const QList<TodoCourseGroup> groups = m_model.groups();
    // Only a list that can be seen moves; a page being built or hidden just shows the result.
    m_list->setGroups(groups, m_model.tags.value(), m_clock->now(), isVisible());

    const bool active = m_model.filter == TodoListFilter::active;
    m_emptyState->setVisible(groups.isEmpty());
    m_emptyTitle->setText(active ? tr("You're all caught up") : tr("No completed tasks yet"));
    m_emptyDetail->setText(active ? tr("Add a task whenever something comes to mind.")
                                  : tr("Tasks you finish will stay here so you can look back or restore them."));
}

QWidget* TodoListView::row(const QUuid& id) const
{
    return m_list->row(id);
}

QWidget* TodoListView::revealRow(const QUuid& id)
{
    return m_list->revealRow(id);
}
