// Renders the to-do cards to PNG files for a person to look at; runs only when asked to:
// TAMBER_SCREENSHOT_DIR=/tmp/shots tests_todos --gtest_filter='*Screenshots*'
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "todos/views/todo_export_settings_view.h"
#include "todos/views/todo_import_settings_view.h"
#include "todos/views/todo_statistics_card.h"
#include "todo_fixtures.h"

using namespace todofixtures;

namespace {

// The settings page's background behind the cards.
class CanvasHost : public QWidget {
public:
    CanvasHost()
    {
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(20, 20, 20, 20);
        m_layout->setSpacing(16);
    }
    void add(QWidget* card) { m_layout->addWidget(card); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppPalette::canvas()); }

private:
    QVBoxLayout* m_layout;
};

}  // namespace

TEST(TodoCardsScreenshots, LightDarkWideNarrow)
{
    const QString folder = qEnvironmentVariable("TAMBER_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TAMBER_SCREENSHOT_DIR to write screenshots";
    auto& defaults = platform::UserDefaults::standard();
    platform::FixedClock clock(testsupport::nyTime(2026, 9, 16, 12));
    QList<TodoItem> items = goldenTasks();
    QList<TodoTag> tags;
    for (const bool dark : {false, true}) {
        defaults.set("appDarkMode", dark);
        for (const int width : {700, 380}) {
            CanvasHost host;
            host.add(new TodoStatisticsCard(items, TodoCalendar{Qt::Monday, testsupport::newYork()}, clock));
            host.add(new TodoImportSettingsView(ListBinding<QList<TodoItem>>::over(items),
                                                ListBinding<QList<TodoTag>>::over(tags), goldenCourses()));
            host.add(new TodoExportSettingsView(items, goldenCourses(), defaults, clock));
            host.resize(width, host.heightForWidth(width) > 0 ? host.heightForWidth(width) : host.sizeHint().height());
            host.show();
            QApplication::processEvents();
            host.resize(width, host.sizeHint().height());
            QApplication::processEvents();
            host.grab().save(QStringLiteral("%1/todo-cards-%2-%3.png").arg(folder, dark ? "dark" : "light").arg(width));
        }
    }
    defaults.remove("appDarkMode");
}
