#pragma once
// The "Import to-do list" card: reads one JSON, CSV or text file, adds the tasks that are new
// and the tags they name, and says what happened. Existing tasks and tags are never changed;
// a file that does not read in full changes nothing.
#include <QList>
#include <functional>

#include "catalog/course.h"
#include "catalog/todo_item.h"
#include "catalog/todo_tag.h"
#include "kit/themed_widgets.h"
#include "platform/ui/binding.h"

class QMessageBox;

class TodoImportSettingsView : public RoundedPanel {
    Q_OBJECT
public:
    // Asks for the file to read; returns its path, or "" when the user cancels.
    using OpenLocationChooser = std::function<QString(QWidget* parent)>;

    TodoImportSettingsView(platform::Binding<QList<TodoItem>> items, platform::Binding<QList<TodoTag>> tags, QList<Course> courses,
                           QWidget* parent = nullptr);

    void setCourses(QList<Course> courses);
    void setOpenLocationChooser(OpenLocationChooser chooser);

    // Reads the file at `path` and merges it; ends in the result or the error alert.
    void importFile(const QString& path);
    // Asks for a file and imports it (the button).
    void chooseAndImport();

    // The last alert's texts.
    QString alertTitle() const { return m_alertTitle; }
    QString alertMessage() const { return m_alertMessage; }

private:
    void showAlert(const QString& title, const QString& message, bool isError);

    platform::Binding<QList<TodoItem>> m_items;
    platform::Binding<QList<TodoTag>> m_tags;
    QList<Course> m_courses;
    OpenLocationChooser m_chooser;
    QString m_alertTitle;
    QString m_alertMessage;
};
