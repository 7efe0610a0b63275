#pragma once
// A walk through every screen a person reaches in the planner window: the six pages, a day's
// details over the month, a course page, the task editor over `timed`, the settings' list and
// each settings page. `read` is called with the screen's name while it shows.
#include <QAccessible>
#include <QApplication>
#include <QString>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "calendar/views/month_day_details_sheet.h"
#include "calendar/views/monthly_schedule_view.h"
#include "settings/views/settings_view.h"
#include "shell/content_view.h"
#include "shell/planner_controller.h"
#include "shell/window_fixture.h"
#include "support/eventually.h"
#include "todos/views/todo_editor_view.h"

namespace a11ytest {

// An element as a failure names it: its role (in hex), the class and object name of what it reads
// (a painted item has none) and its name.
inline QString describeElement(QAccessibleInterface* e)
{
    QString out = QString::number(int(e->role()), 16) + u' ';
    if (QObject* o = e->object())
        out += QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(o->metaObject()->className()), o->objectName());
    else
        out += QStringLiteral("painted item");
    return out + QStringLiteral(" named \"%1\"").arg(e->text(QAccessible::Name));
}

// The elements of what shows as a window of its own: the planner's window and every dialog over it.
inline QList<QAccessibleInterface*> shownWindowElements()
{
    QList<QAccessibleInterface*> out;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            out.append(QAccessible::queryAccessibleInterface(top));
    return out;
}

inline const QList<std::pair<Qt::Key, QString>>& pageKeys()
{
    static const QList<std::pair<Qt::Key, QString>> pages = {
        {Qt::Key_1, QStringLiteral("Agenda")}, {Qt::Key_2, QStringLiteral("Week")}, {Qt::Key_3, QStringLiteral("To-do")},
        {Qt::Key_4, QStringLiteral("Grades")}, {Qt::Key_5, QStringLiteral("Map")},  {Qt::Key_6, QStringLiteral("Month")}};
    return pages;
}

// Screens the walk reads: the pages, three sheets and pages over them, the settings' list and
// its pages.
inline int walkedScreenCount() { return pageKeys().size() + 3 + 1 + int(SettingsPages::allCases().size()); }

// Fails the calling test (fatally) where a screen cannot be reached.
inline void walkEveryScreen(shelltest::Window& w, const TodoItem& timed, const std::function<void(const QString&)>& read)
{
    for (const auto& [key, name] : pageKeys()) {
        w.key(key);
        read(name);
    }

    // The day details sheet of a day with classes and the task, over the month page.
    auto* month = w.content().findChild<MonthlyScheduleView*>();
    ASSERT_NE(month, nullptr);
    month->tapDay(testsupport::nyTime(2026, 9, 9));
    w.settle();
    ASSERT_TRUE(month->sheet());
    read(QStringLiteral("Day details"));
    month->sheet()->reject();
    w.settle();

    // A course page.
    ASSERT_FALSE(w.planner().state().events.isEmpty());
    w.planner().showCourseDetails(w.planner().state().events.first());
    w.settle();
    read(QStringLiteral("Course page"));
    w.planner().closeCourseDetails();
    w.settle();

    // The task editor, read while it shows (it runs its own loop) and then cancelled.
    bool editorRead = false;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        if (auto* editor = qobject_cast<TodoEditorView*>(QApplication::activeModalWidget())) {
            read(QStringLiteral("Task editor"));
            editorRead = true;
            editor->reject();
        }
    });
    reader.start(20);
    w.key(Qt::Key_1);
    w.planner().mutate(PlannerAnimation::none, [&](PlannerState& s) { s.editingCalendarTodo = timed; });
    ASSERT_EVENTUALLY(editorRead);
    reader.stop();
    ASSERT_EVENTUALLY(!QApplication::activeModalWidget());
    w.settle();

    // The settings' list, then each of their pages.
    w.planner().openSettings();
    ASSERT_EVENTUALLY(w.content().shownScreen() == PlannerScreen::settings);
    w.settle();
    auto* settings = w.content().findChild<SettingsView*>();
    ASSERT_NE(settings, nullptr);
    // Read at rest: while the settings slide in, the screen they cover still shows beside them.
    ASSERT_EVENTUALLY(settings->pos() == QPoint(0, 0) && settings->shownOffset() == 0);
    read(QStringLiteral("Settings"));
    for (SettingsPage page : SettingsPages::allCases()) {
        w.planner().selectedSettingsPageBinding().set(std::nullopt);
        w.settle();
        w.click(QStringLiteral("settingsRow.") + SettingsPages::rawValue(page));
        ASSERT_EQ(settings->shownPage(), page);
        read(QStringLiteral("Settings, ") + SettingsPages::rawValue(page));
    }
}

}  // namespace a11ytest
