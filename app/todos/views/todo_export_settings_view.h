#pragma once
// The "Export to-do list" card: format, which tasks, their order, which details, the file
// name; shows how many tasks match and saves the file where the user chooses. The options are
// kept in the settings store; the task list is never changed.
#include <QList>
#include <functional>

#include "catalog/course.h"
#include "catalog/todo_item.h"
#include "kit/themed_widgets.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/clock.h"
#include "todos/model/todo_export_builder.h"

class FilledButton;
class MenuPicker;
class SegmentedPicker;
class SoftLineEdit;
class SwitchRow;

// The settings keys of the export options.
namespace TodoExportKeys {
inline constexpr platform::DefaultsKey<const char*> format{"todoExportFormat", "JSON"};
inline constexpr platform::DefaultsKey<const char*> status{"todoExportStatus", "All tasks"};
inline constexpr platform::DefaultsKey<const char*> sort{"todoExportSort", "Due date"};
inline constexpr platform::DefaultsKey<bool> courseDetails{"todoExportCourseDetails", true};
inline constexpr platform::DefaultsKey<bool> dueDate{"todoExportDueDate", true};
inline constexpr platform::DefaultsKey<bool> scheduledTime{"todoExportScheduledTime", true};
inline constexpr platform::DefaultsKey<bool> completionDate{"todoExportCompletionDate", true};
inline constexpr platform::DefaultsKey<bool> tags{"todoExportTags", true};
}  // namespace TodoExportKeys

class TodoExportSettingsView : public RoundedPanel {
    Q_OBJECT
public:
    // Asks where to save; gets the proposed path (folder, cleaned name and the format's
    // extension) and returns the chosen path, or "" when the user cancels.
    using SaveLocationChooser =
        std::function<QString(QWidget* parent, const QString& proposedPath, TodoExportFormat format)>;

    TodoExportSettingsView(QList<TodoItem> items, QList<Course> courses,
                           platform::UserDefaults& defaults = platform::UserDefaults::standard(),
                           const platform::Clock& clock = platform::Clock::system(), QWidget* parent = nullptr);

    // A newer task or course list from the settings page.
    void setItems(QList<TodoItem> items);
    void setCourses(QList<Course> courses);
    void setSaveLocationChooser(SaveLocationChooser chooser);

    // The options as stored (a missing or unknown value reads as its default).
    TodoExportFormat format() const;
    TodoExportStatus status() const;
    TodoExportSort sortOrder() const;
    TodoExportFields fields() const;
    QString courseScope() const { return m_courseScope; }

    // The course keys of the course menu: every course that has a task, ordered by label.
    QStringList courseIDs() const;
    // The course code for a key, or the key itself when no course has it.
    QString courseLabel(const QString& key) const;
    // The tasks an export writes now, in file order.
    QList<TodoItem> matchingItems() const;
    // "No tasks match these options." / "1 task ready to export" / "3 tasks ready to export"
    static QString countText(int count);
    // The name proposed for the file, without extension: the typed name cleaned, or the dated default.
    QString proposedFilename() const;

    // Builds the file, asks where to save it and writes it.
    void exportFile();

private:
    void rebuildCourseMenu();
    void refresh();
    void showError(const QString& message);

    QList<TodoItem> m_items;
    QList<Course> m_courses;
    platform::UserDefaults* m_defaults;
    const platform::Clock* m_clock;
    SaveLocationChooser m_chooser;
    QString m_courseScope = QStringLiteral("all");

    SegmentedPicker* m_formatPicker = nullptr;
    ThemedLabel* m_formatDescription = nullptr;
    MenuPicker* m_statusPicker = nullptr;
    MenuPicker* m_coursePicker = nullptr;
    MenuPicker* m_sortPicker = nullptr;
    SwitchRow* m_switches[5] = {};
    SoftLineEdit* m_filename = nullptr;
    ThemedLabel* m_hint = nullptr;
    ThemedLabel* m_count = nullptr;
    FilledButton* m_button = nullptr;
};
