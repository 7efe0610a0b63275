#include "settings/views/todos_page.h"

#include <QVBoxLayout>

#include "catalog/course_catalog.h"
#include "kit/settings_kit.h"
#include "settings/views/bound_rows.h"
#include "settings/views/settings_view.h"
#include "todos/views/todo_export_settings_view.h"
#include "todos/views/todo_import_settings_view.h"
#include "todos/views/todo_tag_views.h"

QWidget* makeTodosPage(const SettingsViewFields& f)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("todosPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The settings card keeps room below itself for its shadow; the next card starts 16 points
    // below the card itself, not below that room.
    const int afterCelebration = std::max(0, 16 - SettingsCard::shadowRoom());

    auto* celebration = new SettingsCard;
    celebration->setObjectName(QStringLiteral("celebrationCard"));
    celebration->body()->addWidget(makeBoundToggleRow(celebration, QStringLiteral("celebrateRow"),
                                                      QStringLiteral("party.popper.fill"), 19,
                                                      QObject::tr("Celebrate completed tasks"),
                                                      fixedDetail(QObject::tr("Show confetti when you finish a to-do")),
                                                      f.celebratesCompletedTodos));
    column->addWidget(celebration);
    column->addSpacing(afterCelebration);

    auto* tags = new TodoTagSettingsCard(f.todoTags, f.todoItems);
    tags->setObjectName(QStringLiteral("todoTagSettingsCard"));
    column->addWidget(tags);
    column->addSpacing(16);
    auto* import = new TodoImportSettingsView(f.todoItems, f.todoTags, CourseCatalog::courses());
    import->setObjectName(QStringLiteral("todoImportSettingsView"));
    column->addWidget(import);
    column->addSpacing(16);
    auto* exporter = new TodoExportSettingsView(f.todoItems.value(), CourseCatalog::courses());
    exporter->setObjectName(QStringLiteral("todoExportSettingsView"));
    column->addWidget(exporter);

    // The export card works on a copy of the list: a new stored list (an import just above, a
    // sync) is handed to it again, and the tag card counts again.
    f.todoItems.onChanged(page, [exporter, tags, items = f.todoItems] {
        exporter->setItems(items.value());
        tags->refresh();
    });
    f.todoTags.onChanged(page, [tags] { tags->refresh(); });
    return page;
}
