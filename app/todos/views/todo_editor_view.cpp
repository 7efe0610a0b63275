/*
 * Builds a window-modal form over a working copy of one task. The constructor seeds m_state from
 * the task, lists and clock, builds the controls from it and connects them so that edits go back
 * into m_state. Where an edit changes what other controls show or allow, the handler also runs
 * refresh(), which pushes m_state out to the switches, the visible rows and the Save button.
 * save() combines m_item with m_state into the edited task, passes it to the callback and accepts
 * the dialog; Cancel only rejects it.
 */
#include "todos/views/todo_editor_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "kit/date_picker.h"
#include "kit/kit_button.h"
#include "kit/option_controls.h"
#include "platform/ui/colors.h"
#include "todos/model/todo_list_model.h"
#include "todos/views/todo_tag_views.h"
#include "todos/views/todo_time_range_editor.h"

using platform::FontWeight;

namespace {

// Upper-cases the text after translation, so callers pass it in normal case: "Due date" is shown
// as "DUE DATE".
ThemedLabel* sectionHeader(const QString& text)
{
    return new ThemedLabel(text.toUpper(), roundedTextFont(11, FontWeight::Bold, 1.0), &AppPalette::secondaryInk);
}

// A form section: a header, a card of rows, an optional footer.
QVBoxLayout* addSection(QVBoxLayout* page, const QString& header, QWidget** card, const QString& footer = {})
{
    // The returned layout is the inside of the card, where callers add their rows; the header and
    // footer go into the page layout, above and below the card. The panel is made without a parent
    // and gets one when the page layout takes it in.
    page->addWidget(sectionHeader(header));
    auto* panel = new RoundedPanel(14, &AppPalette::card);
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(14, 12, 14, 12);
    rows->setSpacing(10);
    page->addWidget(panel);
    if (!footer.isEmpty())
        page->addWidget(new ThemedLabel(footer, roundedTextFont(12, FontWeight::Medium), &AppPalette::secondaryInk, true));
    if (card)
        *card = panel;
    return rows;
}

// One tag row: the chip, and a check mark when it is chosen.
class TagRow : public KitButton {
public:
    TagRow(const TodoTag& tag, QWidget* parent = nullptr) : KitButton(parent)
    {
        // Being checkable, the row flips its own checked state on a click, before clicked is
        // emitted.
        setCheckable(true);
        setObjectName(QStringLiteral("todoEditorTag.") + tag.name);
        setAccessibleName(tag.name);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->addWidget(new TodoTagLabel(tag, false), 0, Qt::AlignVCenter);
        layout->addStretch(1);
        m_check = new SymbolBadge(QStringLiteral("checkmark"), 14, &AppPalette::accent, QSize(20, 20));
        layout->addWidget(m_check, 0, Qt::AlignVCenter);
        // Following toggled rather than clicked keeps the mark right for setChecked() too, which
        // is how rebuildTagRows() shows the tags already chosen.
        connect(this, &QAbstractButton::toggled, this, [this](bool on) { m_check->setVisible(on); });
        // A new button is unchecked, and toggled is emitted only on a change, so the mark has to
        // be hidden by hand once.
        m_check->setVisible(false);
    }
    // The chip and the mark are child widgets, so the size comes from the layout that holds them.
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    // The row draws nothing of its own; the chip and the mark paint themselves.
    void paintEvent(QPaintEvent*) override {}

private:
    SymbolBadge* m_check;
};

}  // namespace

// The clock is kept by address and must outlive the dialog. The other task arguments are moved
// into members, so the body has to read the members: the parameters are already moved from.
TodoEditorView::TodoEditorView(TodoItem item, QList<Course> courses, QList<TodoTag> tags,
                               std::optional<Course> lockedCourse, std::function<void(const TodoItem&)> onSave,
                               const platform::Clock& clock, QWidget* parent)
    : QDialog(parent),
      m_item(std::move(item)),
      m_courses(std::move(courses)),
      m_tags(std::move(tags)),
      m_lockedCourse(std::move(lockedCourse)),
      m_onSave(std::move(onSave)),
      m_clock(&clock)
{
    // Must come before the controls are built, since they take their first values from m_state.
    m_state = TodoEditorState::seed(m_item, m_courses, m_tags, m_lockedCourse, m_clock->now());
    setObjectName(QStringLiteral("todoEditor"));
    setWindowTitle(tr("Edit task"));
    setWindowModality(Qt::WindowModal);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppPalette::canvas());
    setPalette(pal);
    setAutoFillBackground(true);
    resize(480, 680);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 12, 0, 0);
    outer->setSpacing(8);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 0, 16, 0);
    auto* cancel = new PaintedButton(PaintedButton::Shape::Capsule, &AppPalette::softTint, &AppPalette::accent);
    cancel->setText(tr("Cancel"));
    cancel->setFont(roundedTextFont(14, FontWeight::Semibold));
    cancel->setPadding(12, 7);
    cancel->setObjectName(QStringLiteral("todoEditorCancel"));
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    bar->addWidget(cancel);
    bar->addStretch(1);
    bar->addWidget(new ThemedLabel(tr("Edit task"), roundedTextFont(15, FontWeight::Bold), &AppPalette::ink));
    bar->addStretch(1);
    m_save = new FilledButton(QStringLiteral("checkmark"), tr("Save"), roundedTextFont(14, FontWeight::Bold),
                              [] { return QColor(Qt::white); }, &prominentFill, 10, QMargins(12, 7, 12, 7));
    m_save->setObjectName(QStringLiteral("todoEditorSave"));
    connect(m_save, &QAbstractButton::clicked, this, &TodoEditorView::save);
    bar->addWidget(m_save);
    outer->addLayout(bar);

    auto* scroll = new QScrollArea;
    // The keyboard moves through the controls inside; the frame around them is no Tab stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The page takes the width of the viewport, so the cards stretch with the dialog.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* pageWidget = new QWidget;
    pageWidget->setAutoFillBackground(false);
    auto* page = new QVBoxLayout(pageWidget);
    page->setContentsMargins(16, 8, 16, 16);
    page->setSpacing(8);
    scroll->setWidget(pageWidget);
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area gets all the height left under the bar, so Cancel and Save stay in place
    // while the form scrolls.
    outer->addWidget(scroll, 1);

    // Task
    auto* task = addSection(page, tr("Task"), nullptr);
    m_title = new SoftLineEdit;
    m_title->setObjectName(QStringLiteral("todoEditorTitle"));
    m_title->setPlaceholderText(tr("Task name"));
    m_title->setAccessibleName(tr("Task name"));
    // Set before the connection below: textChanged would run refresh(), which uses switches that
    // are still null at this point.
    m_title->setText(m_state.title);
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_state.title = text;
        refresh();
    });
    task->addWidget(m_title);

    // Course
    auto* course = addSection(page, tr("Course"), nullptr);
    // A locked course is shown as plain text with no picker, so the form offers no way to change
    // it; save() passes m_lockedCourse on.
    if (m_lockedCourse) {
        auto* row = new QHBoxLayout;
        row->addWidget(new SymbolBadge(QStringLiteral("book.closed.fill"), 14, &AppPalette::accent), 0, Qt::AlignVCenter);
        auto* code = new ThemedLabel(m_lockedCourse->code, roundedTextFont(15, FontWeight::Semibold), &AppPalette::ink);
        code->setObjectName(QStringLiteral("todoEditorLockedCourse"));
        row->addWidget(code, 1);
        course->addLayout(row);
    } else {
        auto* picker = new MenuPicker;
        picker->setObjectName(QStringLiteral("todoEditorCourse"));
        // The General entry carries an empty string as its value, so picking it leaves courseID
        // empty.
        QList<MenuPicker::Entry> entries = {{tr("General"), QString()}};
        for (const Course& c : todoCoursesByCode(m_courses))
            entries.append({c.code, c.id()});
        picker->setEntries(entries);
        picker->setCurrentValue(m_state.courseID);
        // Read as "Course, CPSC 021" (or "Course, General"), also right after a pick.
        const auto name = [picker] { picker->setAccessibleName(tr("Course, %1").arg(picker->currentLabel())); };
        name();
        connect(picker, &MenuPicker::picked, this, [this, name](const QVariant& value) {
            m_state.courseID = value.toString();
            name();
        });
        auto* row = new QHBoxLayout;
        row->addWidget(new ThemedLabel(tr("Course"), roundedTextFont(15, FontWeight::Medium), &AppPalette::ink));
        row->addStretch(1);
        row->addWidget(picker);
        course->addLayout(row);
    }

    // Tags
    if (!m_tags.isEmpty()) {
        // Without tags the whole section is left out and m_tagRows stays null, so rebuildTagRows()
        // may run only inside this branch.
        m_tagRows = addSection(page, tr("Tags"), nullptr, tr("Tags make related tasks easier to find."));
        rebuildTagRows();
    }

    // Due date
    auto* due = addSection(page, tr("Due date"), nullptr);
    // Neither this switch nor the calendar one is given its state here; the refresh() at the end
    // of the constructor sets both.
    m_hasDueDate = new SwitchRow(tr("Set a due date"));
    m_hasDueDate->setObjectName(QStringLiteral("todoEditorHasDueDate"));
    connect(m_hasDueDate, &QAbstractButton::toggled, this, [this](bool on) {
        m_state.hasDueDate = on;
        refresh();
    });
    due->addWidget(m_hasDueDate);
    m_dueDate = new CompactDatePicker(tr("Due"));
    m_dueDate->setObjectName(QStringLiteral("todoEditorDueDate"));
    m_dueDate->setAccessibleName(tr("Due"));
    // The stored moment is shown as a local day: 23:30 UTC on 3 March appears as 4 March at UTC+2.
    // A pick replaces it with the local start of the chosen day, so the earlier time of day is
    // kept only while no day is picked.
    m_dueDate->setDate(m_state.dueDate.toLocalTime().date());
    connect(m_dueDate, &CompactDatePicker::picked, this, [this](const QDate& date) { m_state.dueDate = date.startOfDay(); });
    due->addWidget(m_dueDate);

    // Calendar time
    auto* time = addSection(page, tr("Calendar time"), nullptr, tr("Timed tasks appear on their due date in Agenda and Week."));
    m_hasTime = new SwitchRow(tr("Show on calendar"));
    m_hasTime->setObjectName(QStringLiteral("todoEditorHasTime"));
    // The range is handed to the editor again after the state change, so that the row refresh()
    // reveals shows what m_state holds. m_range is created only below, which is fine because this
    // runs on a toggle and refresh() blocks the signals of this switch.
    connect(m_hasTime, &QAbstractButton::toggled, this, [this](bool on) {
        m_state.setHasScheduledTime(on);
        m_range->setRange(m_state.range);
        refresh();
    });
    time->addWidget(m_hasTime);
    m_range = new TodoTimeRangeEditor(m_state.range);
    connect(m_range, &TodoTimeRangeEditor::rangeChanged, this, [this](TodoTimeRange range) { m_state.range = range; });
    time->addWidget(m_range);

    // Status
    auto* status = addSection(page, tr("Status"), nullptr);
    m_completed = new SwitchRow(tr("Completed"));
    m_completed->setObjectName(QStringLiteral("todoEditorCompleted"));
    // refresh() does not touch this switch, so its state is set here, before the connection.
    m_completed->setChecked(m_state.isCompleted);
    connect(m_completed, &QAbstractButton::toggled, this, [this](bool on) { m_state.isCompleted = on; });
    status->addWidget(m_completed);
    page->addStretch(1);

    // The first refresh() needs all the controls above to exist; it sets the two switches and
    // hides the rows that do not apply.
    refresh();
}

void TodoEditorView::rebuildTagRows()
{
    // Expects m_tagRows to exist and to be empty, as rows are only appended.
    for (const TodoTag& tag : std::as_const(m_tags)) {
        auto* row = new TagRow(tag);
        // The click flips the check of the button and toggleTag() separately updates m_state, so
        // the two agree only because they start out equal here.
        row->setChecked(m_state.selectedTags.contains(tag.name));
        connect(row, &QAbstractButton::clicked, this, [this, tag] { m_state.toggleTag(tag); });
        m_tagRows->addWidget(row);
    }
}

void TodoEditorView::refresh()
{
    {
        // Without the blockers setChecked() would emit toggled, and the handlers would change
        // m_state and call refresh() again from inside itself.
        const QSignalBlocker a(m_hasDueDate), b(m_hasTime);
        m_hasDueDate->setChecked(m_state.hasDueDate);
        m_hasTime->setChecked(m_state.hasScheduledTime);
    }
    // While the task is on the calendar it needs its day.
    m_hasDueDate->setEnabled(!m_state.hasScheduledTime);
    // The rows are hidden, not reset: switching the due date off and on again brings back the same
    // day.
    m_dueDate->setVisible(m_state.hasDueDate);
    m_range->setVisible(m_state.hasScheduledTime);
    m_save->setEnabled(m_state.canSave());
    m_save->update();
}

void TodoEditorView::save()
{
    // Checked here as well as through the disabled button, because save() is public and can be
    // called directly. An empty result leaves the dialog open with the input intact.
    const auto edited = m_state.save(m_item, m_tags, m_lockedCourse, m_clock->now());
    if (!edited)
        return;
    // An empty std::function would throw when called. The callback runs before accept(), so the
    // task is already handed over when the dialog reports that it was accepted.
    if (m_onSave)
        m_onSave(*edited);
    accept();
}
