/*
 * Reads a to-do file the user picks, merges its tasks and tags into the bound lists and reports
 * the outcome in an alert. The button runs chooseAndImport, which passes a non-empty path to
 * importFile. That method goes through three stages in order: reading the bytes, turning them into
 * tasks, and merging them with the current lists. A failure in either of the first two shows a
 * warning and returns before a binding is written, so the lists stay as they were.
 */
#include "todos/views/todo_import_settings_view.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "platform/foundation/regular_file.h"
#include "todos/model/todo_import_builder.h"
#include "todos/model/todo_import_merge.h"

using platform::FontWeight;

namespace {

// The default chooser. The dialog returns a null string when the user cancels, which
// chooseAndImport sees as an empty path and ignores without an alert.
QString chooseImportFileWithDialog(QWidget* parent)
{
    return QFileDialog::getOpenFileName(
        parent, TodoImportSettingsView::tr("Import to-do list"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        TodoImportSettingsView::tr("To-do files (*.json *.csv *.txt);;JSON file (*.json);;CSV file (*.csv);;Text file (*.txt)"));
}

}  // namespace

TodoImportSettingsView::TodoImportSettingsView(platform::Binding<QList<TodoItem>> items, platform::Binding<QList<TodoTag>> tags,
                                               QList<Course> courses, QWidget* parent)
    : RoundedPanel(24, &AppPalette::card, parent),
      m_items(std::move(items)),
      m_tags(std::move(tags)),
      m_courses(std::move(courses)),
      m_chooser(&chooseImportFileWithDialog)
{
    setObjectName(QStringLiteral("todoImportSettingsView"));
    setAttribute(Qt::WA_TranslucentBackground);
    repaintOnThemeChange(this);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(18, 18, 18, 18);
    stack->setSpacing(14);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new SymbolBadge(QStringLiteral("square.and.arrow.down"), symbolPointsBesideText(21), &AppPalette::ink),
                       0, Qt::AlignVCenter);
    heading->addWidget(new ThemedLabel(tr("Import to-do list"), roundedTextFont(21, FontWeight::Bold), &AppPalette::ink, true),
                       1, Qt::AlignVCenter);
    stack->addLayout(heading);
    stack->addWidget(new ThemedLabel(
        tr("Add tasks from a TamberPlan JSON or CSV file. Existing tasks are kept, and duplicates are skipped."),
        roundedTextFont(13, FontWeight::Medium), &AppPalette::secondaryInk, true));

    auto* button = new FilledButton(QStringLiteral("doc.badge.plus"), tr("Choose JSON or CSV file"),
                                    roundedTextFont(15, FontWeight::Bold), [] { return QColor(Qt::white); },
                                    &AppPalette::accent, 15, QMargins(16, 14, 16, 14));
    button->setObjectName(QStringLiteral("todoImportButton"));
    button->setAccessibleName(button->text());
    connect(button, &QAbstractButton::clicked, this, &TodoImportSettingsView::chooseAndImport);
    stack->addWidget(button);
}

void TodoImportSettingsView::setCourses(QList<Course> courses)
{
    m_courses = std::move(courses);
}

// An empty function puts the file dialog back, so m_chooser can be called without a check in
// chooseAndImport.
void TodoImportSettingsView::setOpenLocationChooser(OpenLocationChooser chooser)
{
    m_chooser = chooser ? std::move(chooser) : OpenLocationChooser(&chooseImportFileWithDialog);
}

void TodoImportSettingsView::chooseAndImport()
{
    const QString path = m_chooser(this);
    if (!path.isEmpty())
        importFile(path);
}

void TodoImportSettingsView::importFile(const QString& path)
{
    const QString errorTitle = tr("Couldn\u2019t import to-do list");
    // Refused before reading, so a huge file costs neither time nor memory, and only a regular
    // file is opened, so a FIFO or a device cannot hold the window.
    const platform::FileRead file = platform::readFile(path, platform::FileRules{TodoImportBuilder::kMaxFileBytes});
    // Size and file type have their own import messages. Other read problems fall to the default
    // case, whose text is made from the path, the problem and the system's own message.
    switch (file.problem) {
    case platform::FileProblem::none:
        break;
    case platform::FileProblem::tooLarge:
        showAlert(errorTitle, todoImportErrorDescription(TodoImportError::tooLarge), true);
        return;
    case platform::FileProblem::notRegular:
        showAlert(errorTitle, todoImportErrorDescription(TodoImportError::unsupportedFile), true);
        return;
    default:
        showAlert(errorTitle, platform::fileProblemText(path, file.problem, file.systemText), true);
        return;
    }
    TodoImportBuilder::ReadNotes notes;
    // The file name's suffix goes along with the bytes, and the courses are the ones last given to
    // setCourses. The result holds either an error or the task list, so the error must be ruled
    // out before std::get takes the list below.
    const auto result = TodoImportBuilder::items(file.bytes, QFileInfo(path).suffix(), m_courses, &notes);
    if (const auto* error = std::get_if<TodoImportError>(&result)) {
        showAlert(errorTitle, todoImportErrorDescription(*error), true);
        return;
    }

    auto merged = TodoImportMerge::merge(m_items.value(), m_tags.value(), std::get<QList<TodoItem>>(result));
    // The reader's notes join the merge result because the alert's title and message are both made
    // from that one object.
    merged.unread = notes;
    // Tags first, so every tag a new task carries is in the list when the tasks arrive.
    if (merged.tagsChanged)
        m_tags.set(merged.tags);
    // A file that adds no task leaves the task binding unwritten, so its listeners are not woken
    // for nothing. The alert below still appears and tells the user what happened.
    if (merged.added > 0)
        m_items.set(merged.items);
    showAlert(merged.alertTitle(), merged.alertMessage(), false);
}

void TodoImportSettingsView::showAlert(const QString& title, const QString& message, bool isError)
{
    // The texts are kept in members because open() returns at once and the box deletes itself when
    // closed, so they can still be read after it is gone. Plain text format keeps a file name or
    // message with markup characters from being drawn as rich text.
    m_alertTitle = title;
    m_alertMessage = message;
    auto* alert = new QMessageBox(isError ? QMessageBox::Warning : QMessageBox::Information, title, message,
                                  QMessageBox::NoButton, this);
    alert->addButton(tr("OK"), QMessageBox::RejectRole);
    alert->setObjectName(QStringLiteral("todoImportAlert"));
    alert->setTextFormat(Qt::PlainText);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}
