/*
 * Shows a card of export options and writes the matching tasks to a file. Format, status, sort
 * order and the detail switches are kept in the user defaults and read from there whenever they
 * are needed; the course choice and the file name live in the card alone. A handler stores its
 * choice and calls refresh(), which reads the options back, counts the matching tasks and updates
 * the texts and the button. New tasks or courses also rebuild the course menu, which is derived
 * from both lists. exportFile() uses the same filter as the count, asks m_chooser for a path and
 * saves there.
 */
#include "todos/views/todo_export_settings_view.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QSet>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "kit/option_controls.h"
#include "platform/foundation/regular_file.h"
#include "platform/foundation/text.h"
#include "platform/ui/colors.h"

using platform::FontWeight;

namespace {

// Returned without the dot, which the callers add where they need it. It serves the save dialog,
// the proposed file name and the hint, so the three agree.
QString extensionOf(TodoExportFormat format)
{
    return format == TodoExportFormat::csv ? QStringLiteral("csv") : QStringLiteral("json");
}

// The default chooser. It blocks in exec() until the dialog closes and returns an empty string
// when nothing was chosen, which exportFile() takes as a cancel.
QString chooseWithDialog(QWidget* parent, const QString& proposedPath, TodoExportFormat format)
{
    QFileDialog dialog(parent, TodoExportSettingsView::tr("Export to-do list"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added by the dialog to a name typed without an extension: "list" becomes "list.csv" for CSV.
    dialog.setDefaultSuffix(extensionOf(format));
    dialog.setNameFilter(format == TodoExportFormat::csv ? TodoExportSettingsView::tr("CSV file (*.csv)")
                                                         : TodoExportSettingsView::tr("JSON file (*.json)"));
    // The proposed path is split, so that the dialog opens in its folder with the name already
    // filled in.
    dialog.setDirectory(QFileInfo(proposedPath).absolutePath());
    dialog.selectFile(QFileInfo(proposedPath).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString formatDescription(TodoExportFormat format)
{
    return format == TodoExportFormat::csv
        ? TodoExportSettingsView::tr("CSV opens as a table in spreadsheet apps.")
        : TodoExportSettingsView::tr("JSON keeps structured task data for apps and backups.");
}

// Uses the raw value as both label and value. The picked value goes into the defaults as it is, so
// changing a raw value alters the text on screen and also stops settings saved earlier from
// matching.
template <typename E, std::size_t N>
QList<MenuPicker::Entry> entriesOf(const std::array<E, N>& all)
{
    QList<MenuPicker::Entry> entries;
    for (E value : all)
        entries.append({rawValue(value), rawValue(value)});
    return entries;
}

// A titled row: the title on the left, the picker on the right.
QWidget* optionRow(const QString& title, MenuPicker* picker)
{
    // Made without a parent; the layout the caller adds the row to gives it one.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(new ThemedLabel(title, roundedTextFont(15, FontWeight::Medium), &AppPalette::ink), 0,
                      Qt::AlignVCenter);
    layout->addStretch(1);
    // The visible title is a separate label, so the picker needs it as its own accessible name.
    picker->setAccessibleName(title);
    layout->addWidget(picker, 0, Qt::AlignVCenter);
    return row;
}

ThemedLabel* secondaryText(const QString& text, double points, FontWeight weight = FontWeight::Medium)
{
    return new ThemedLabel(text, roundedTextFont(points, weight), &AppPalette::secondaryInk, true);
}

}  // namespace

// The defaults and the clock are kept by address and must outlive the card, while the tasks and
// courses are the card's own lists, replaced through setItems() and setCourses().
TodoExportSettingsView::TodoExportSettingsView(QList<TodoItem> items, QList<Course> courses,
                                               platform::UserDefaults& defaults, const platform::Clock& clock,
                                               QWidget* parent)
    : RoundedPanel(24, &AppPalette::card, parent),
      m_items(std::move(items)),
      m_courses(std::move(courses)),
      m_defaults(&defaults),
      m_clock(&clock),
      m_chooser(&chooseWithDialog)
{
    setObjectName(QStringLiteral("todoExportSettingsView"));
    setAttribute(Qt::WA_TranslucentBackground);
    repaintOnThemeChange(this);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(18, 18, 18, 18);
    stack->setSpacing(18);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new SymbolBadge(QStringLiteral("square.and.arrow.up"), symbolPointsBesideText(21), &AppPalette::ink),
                       0, Qt::AlignVCenter);
    heading->addWidget(new ThemedLabel(tr("Export to-do list"), roundedTextFont(21, FontWeight::Bold), &AppPalette::ink, true),
                       1, Qt::AlignVCenter);
    stack->addLayout(heading);
    stack->addWidget(secondaryText(tr("Choose which tasks and details to save. Your lists stay as they are."), 14));

    auto* formatBlock = new QVBoxLayout;
    formatBlock->setSpacing(8);
    QStringList formatLabels;
    // The segments follow the order of kAllTodoExportFormats, so the picked index can be used
    // directly to look up the format in that array.
    for (TodoExportFormat f : kAllTodoExportFormats)
        formatLabels.append(rawValue(f));
    m_formatPicker = new SegmentedPicker(formatLabels);
    m_formatPicker->setObjectName(QStringLiteral("todoExportFormat"));
    m_formatPicker->setAccessibleName(tr("File format"));
    connect(m_formatPicker, &SegmentedPicker::picked, this, [this](int index) {
        m_defaults->set(TodoExportKeys::format.key(), rawValue(kAllTodoExportFormats[size_t(index)]));
        refresh();
    });
    formatBlock->addWidget(m_formatPicker);
    // Starts empty; refresh() fills it in, as it does the hint, the count and the button text.
    m_formatDescription = secondaryText(QString(), 12);
    m_formatDescription->setObjectName(QStringLiteral("todoExportFormatDescription"));
    formatBlock->addWidget(m_formatDescription);
    stack->addLayout(formatBlock);

    auto* options = new QVBoxLayout;
    options->setSpacing(12);
    m_statusPicker = new MenuPicker;
    m_statusPicker->setObjectName(QStringLiteral("todoExportStatus"));
    m_statusPicker->setEntries(entriesOf(kAllTodoExportStatuses));
    connect(m_statusPicker, &MenuPicker::picked, this, [this](const QVariant& value) {
        m_defaults->set(TodoExportKeys::status.key(), value.toString());
        refresh();
    });
    m_coursePicker = new MenuPicker;
    m_coursePicker->setObjectName(QStringLiteral("todoExportCourse"));
    // Unlike the other choices, the course is not written to the defaults, so it is gone with the
    // card.
    connect(m_coursePicker, &MenuPicker::picked, this, [this](const QVariant& value) {
        m_courseScope = value.toString();
        refresh();
    });
    m_sortPicker = new MenuPicker;
    m_sortPicker->setObjectName(QStringLiteral("todoExportSort"));
    m_sortPicker->setEntries(entriesOf(kAllTodoExportSorts));
    connect(m_sortPicker, &MenuPicker::picked, this, [this](const QVariant& value) {
        m_defaults->set(TodoExportKeys::sort.key(), value.toString());
        refresh();
    });
    options->addWidget(optionRow(tr("Tasks"), m_statusPicker));
    options->addWidget(new Rule([] { return QColor(Qt::transparent); }));
    options->addWidget(optionRow(tr("Course"), m_coursePicker));
    options->addWidget(new Rule([] { return QColor(Qt::transparent); }));
    options->addWidget(optionRow(tr("Sort by"), m_sortPicker));
    stack->addLayout(options);
    stack->addWidget(new Rule([] { return QColor(Qt::transparent); }));

    auto* details = new QVBoxLayout;
    details->setSpacing(14);
    details->addWidget(new ThemedLabel(tr("INCLUDED DETAILS"), roundedTextFont(11, FontWeight::Bold, 1.4),
                                       &AppPalette::secondaryInk));
    details->addWidget(secondaryText(tr("Task ID, title, and completion status are always included."), 12));
    // The order here fixes the index of each switch in m_switches, and the values array in
    // refresh() must list the flags in the same order. A swap would still compile and show one
    // setting on the switch of another.
    const struct {
        QString label;
        const platform::DefaultsKey<bool>* key;
    } switches[5] = {
        {tr("Course details"), &TodoExportKeys::courseDetails},
        {tr("Due date"), &TodoExportKeys::dueDate},
        {tr("Scheduled start and end times"), &TodoExportKeys::scheduledTime},
        {tr("Completion date"), &TodoExportKeys::completionDate},
        {tr("Tags"), &TodoExportKeys::tags},
    };
    for (int i = 0; i < 5; ++i) {
        auto* row = new SwitchRow(switches[i].label);
        row->setObjectName(QStringLiteral("todoExportSwitch.") + switches[i].key->key());
        // The handler captures the pointer to the key, not a reference into the table, which is
        // gone once the constructor returns.
        const auto* key = switches[i].key;
        connect(row, &QAbstractButton::toggled, this, [this, key](bool on) {
            m_defaults->set(key->key(), on);
            refresh();
        });
        m_switches[i] = row;
        details->addWidget(row);
    }
    stack->addLayout(details);
    stack->addWidget(new Rule([] { return QColor(Qt::transparent); }));

    auto* name = new QVBoxLayout;
    name->setSpacing(8);
    name->addWidget(new ThemedLabel(tr("Filename"), roundedTextFont(14, FontWeight::Bold), &AppPalette::ink));
    // Not connected to anything: no other control depends on the typed name, and
    // proposedFilename() reads it at export.
    m_filename = new SoftLineEdit;
    m_filename->setObjectName(QStringLiteral("todoExportFilename"));
    m_filename->setAccessibleName(tr("Export filename"));
    name->addWidget(m_filename);
    m_hint = secondaryText(QString(), 12);
    m_hint->setObjectName(QStringLiteral("todoExportHint"));
    name->addWidget(m_hint);
    stack->addLayout(name);

    m_count = new ThemedLabel(QString(), roundedTextFont(14, FontWeight::Semibold), &AppPalette::secondaryInk, true);
    m_count->setObjectName(QStringLiteral("todoExportCount"));
    stack->addWidget(m_count);

    m_button = new FilledButton(QStringLiteral("square.and.arrow.up"), QString(), roundedTextFont(16, FontWeight::Bold),
                                [] { return QColor(Qt::white); }, &prominentFill, 16, QMargins(16, 16, 16, 16));
    m_button->setObjectName(QStringLiteral("todoExportButton"));
    connect(m_button, &QAbstractButton::clicked, this, &TodoExportSettingsView::exportFile);
    stack->addWidget(m_button);

    // Both calls come last because they write to the widgets made above. refresh() does not fill
    // the course menu, so that has its own call.
    rebuildCourseMenu();
    refresh();
}

void TodoExportSettingsView::setItems(QList<TodoItem> items)
{
    m_items = std::move(items);
    // New tasks can bring in courses the menu does not list yet, or take away the last task of one
    // it does.
    rebuildCourseMenu();
    refresh();
}

void TodoExportSettingsView::setCourses(QList<Course> courses)
{
    m_courses = std::move(courses);
    // The menu shows course codes and is sorted by them, so new courses can change both its labels
    // and its order.
    rebuildCourseMenu();
    refresh();
}

void TodoExportSettingsView::setSaveLocationChooser(SaveLocationChooser chooser)
{
    // An empty chooser brings back the save dialog, so m_chooser can be called without a check.
    m_chooser = chooser ? std::move(chooser) : SaveLocationChooser(&chooseWithDialog);
}

TodoExportFormat TodoExportSettingsView::format() const
{
    // A stored text that matches no format gives JSON instead of an error; status() and
    // sortOrder() fall back in the same way to all tasks and to the due date.
    return todoExportFormatFromRawValue(m_defaults->string(TodoExportKeys::format.key())).value_or(TodoExportFormat::json);
}

TodoExportStatus TodoExportSettingsView::status() const
{
    return todoExportStatusFromRawValue(m_defaults->string(TodoExportKeys::status.key())).value_or(TodoExportStatus::all);
}

TodoExportSort TodoExportSettingsView::sortOrder() const
{
    return todoExportSortFromRawValue(m_defaults->string(TodoExportKeys::sort.key())).value_or(TodoExportSort::dueDate);
}

TodoExportFields TodoExportSettingsView::fields() const
{
    // A key with nothing stored yields its own fallback.
    const auto flag = [this](const platform::DefaultsKey<bool>& key) { return m_defaults->boolean(key.key(), key.fallback); };
    // The flags are matched by position, and since they are all bool the compiler would not notice
    // two of them swapped.
    return {flag(TodoExportKeys::courseDetails), flag(TodoExportKeys::dueDate), flag(TodoExportKeys::scheduledTime),
            flag(TodoExportKeys::completionDate), flag(TodoExportKeys::tags)};
}

QString TodoExportSettingsView::courseLabel(const QString& key) const
{
    // A key without a matching course is returned unchanged, so tasks whose course is not in
    // m_courses still get a menu entry, labelled with the ID.
    for (const Course& course : m_courses) {
        if (course.id() == key)
            return course.code;
    }
    return key;
}

QStringList TodoExportSettingsView::courseIDs() const
{
    QStringList keys;
    QSet<QString> seen;
    // Collects each course ID once, in order of first appearance: tasks with c2, none, c1, c2 give
    // c2, c1. Tasks without a course are skipped, as the menu has a fixed entry for them.
    for (const TodoItem& item : m_items) {
        if (item.courseID && !seen.contains(*item.courseID)) {
            seen.insert(*item.courseID);
            keys.append(*item.courseID);
        }
    }
    // Sorted by the label the user sees, not by the ID. The sort is stable, so courses with equal
    // labels stay in order of first appearance.
    platform::stableSortLocalized(keys, [this](const QString& key) { return courseLabel(key); });
    return keys;
}

QList<TodoItem> TodoExportSettingsView::matchingItems() const
{
    // The count and the export both come through here, so the number on the card is the number of
    // tasks written under the same options.
    return TodoExportBuilder::filteredItems(m_items, status(), m_courseScope, sortOrder(), m_courses);
}

QString TodoExportSettingsView::countText(int count)
{
    // Singular and plural are separate texts: 0 gives the "no tasks" line, 1 gives "1 task ready
    // to export", 3 gives "3 tasks ready to export".
    if (count == 0)
        return tr("No tasks match these options.");
    return count == 1 ? tr("%1 task ready to export").arg(count) : tr("%1 tasks ready to export").arg(count);
}

QString TodoExportSettingsView::proposedFilename() const
{
    // Must be built like the placeholder in refresh(), which shows the user this same name. The
    // result has no extension; exportFile() appends it.
    const QString fallback = QStringLiteral("TamberPlan-Todos-") + TodoExportBuilder::dayString(m_clock->now());
    return TodoExportBuilder::safeFilename(m_filename->text(), fallback);
}

void TodoExportSettingsView::rebuildCourseMenu()
{
    // The values "all" and "general" share m_courseScope with the course IDs and are passed to the
    // filter in the same way.
    QList<MenuPicker::Entry> entries = {{tr("All courses & general"), QStringLiteral("all")},
                                        {tr("General tasks only"), QStringLiteral("general")}};
    for (const QString& key : courseIDs())
        entries.append({courseLabel(key), key});
    // A chosen course stays chosen while the card lives, even once it has no task left.
    if (std::none_of(entries.begin(), entries.end(), [this](const MenuPicker::Entry& e) { return e.value == m_courseScope; }))
        entries.append({courseLabel(m_courseScope), m_courseScope});
    // m_courseScope is now sure to be among the entries, so the current value set next has one to
    // match. If the chosen course has just lost its last task, its entry stands at the end,
    // outside the sorted part.
    m_coursePicker->setEntries(entries);
    m_coursePicker->setCurrentValue(m_courseScope);
}

void TodoExportSettingsView::refresh()
{
    const TodoExportFormat f = format();
    // Relies on CSV being the second entry of kAllTodoExportFormats, from which the segments were
    // made.
    m_formatPicker->setCurrentIndex(f == TodoExportFormat::csv ? 1 : 0);
    m_formatDescription->setText(formatDescription(f));
    m_statusPicker->setCurrentValue(rawValue(status()));
    m_sortPicker->setCurrentValue(rawValue(sortOrder()));
    const TodoExportFields flags = fields();
    const bool values[5] = {flags.includesCourse, flags.includesDueDate, flags.includesScheduledTime,
                            flags.includesCompletionDate, flags.includesTags};
    for (int i = 0; i < 5; ++i) {
        // Without the blocker setChecked() would emit toggled, whose handler writes to the
        // defaults and calls refresh() again. Fallback values would then be stored as if the user
        // had chosen them.
        const QSignalBlocker block(m_switches[i]);
        m_switches[i]->setChecked(values[i]);
    }
    m_filename->setPlaceholderText(QStringLiteral("TamberPlan-Todos-") + TodoExportBuilder::dayString(m_clock->now()));
    m_hint->setText(tr("The .%1 extension is added automatically.").arg(extensionOf(f)));
    // The whole list is filtered again on each refresh(), so the count follows every option just
    // stored.
    const int count = int(matchingItems().size());
    m_count->setText(countText(count));
    m_button->setText(tr("Export %1").arg(rawValue(f)));
    m_button->setAccessibleName(m_button->text());
    // With nothing to export the button is disabled; exportFile() makes the same check for itself.
    m_button->setEnabled(count > 0);
    m_button->update();
}

void TodoExportSettingsView::exportFile()
{
    const QList<TodoItem> matching = matchingItems();
    if (matching.isEmpty())
        return;
    const TodoExportFormat f = format();
    // The bytes are made before the chooser opens. The dialog runs its own event loop, so
    // setItems() may be called meanwhile, and the file still holds the tasks as they were at the
    // click.
    const QByteArray data = TodoExportBuilder::data(matching, m_courses, f, fields());

    // The location can come back empty when the system reports none, and then the home folder is
    // used.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    // A name of week1 with CSV chosen is proposed as week1.csv in that folder.
    const QString proposed = QDir(folder).filePath(proposedFilename() + u'.' + extensionOf(f));
    // The path is used as returned and does not affect the content: a name ending in .json picked
    // while CSV is chosen still receives CSV data.
    const QString path = m_chooser(this, proposed, f);
    if (path.isEmpty())
        return;

    // Written beside the target and put in its place only when complete on the disk, so a failure
    // leaves any old file whole; the alert names the file and the system's cause.
    if (const platform::FileWrite written = platform::saveWholeFile(path, data); !written.ok())
        showError(platform::fileProblemText(path, written.problem, written.systemText));
}

void TodoExportSettingsView::showError(const QString& message)
{
    // Made on the heap because open() returns at once and the alert outlives this call. It deletes
    // itself when closed, or goes with the card as its child.
    auto* alert = new QMessageBox(QMessageBox::Warning, tr("Couldn\u2019t export to-do list"), message, QMessageBox::NoButton, this);
    alert->addButton(tr("OK"), QMessageBox::RejectRole);
    alert->setObjectName(QStringLiteral("todoExportErrorAlert"));
    // The message contains a file path, and with automatic detection a name that looks like markup
    // would be rendered as rich text.
    alert->setTextFormat(Qt::PlainText);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}
