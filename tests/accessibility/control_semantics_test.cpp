// The planner's controls read as what they are on every screen: exclusive choices as radio
// buttons or page tabs with their checked state, pickers with the value they show; and an
// accessibility action on a page item, a segment, a chip and a switch does what a click does.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <iostream>

#include "kit/option_controls.h"
#include "kit/settings_kit.h"
#include "screen_walk.h"
#include "settings/views/settings_view.h"
#include "setup/course_department_list.h"
#include "shell/content_view.h"
#include "shell/planner_controller.h"
#include "shell/shell_fixtures.h"
#include "shell/window_fixture.h"
#include "support/eventually.h"
#include "todos/views/todo_editor_view.h"

namespace semantics {

QAccessibleInterface* accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// The showing button of that name (pages kept for later may hold one of the same name).
QAbstractButton* shownButton(shelltest::Window& w, const QString& name)
{
    for (QAbstractButton* b : w.content().findChildren<QAbstractButton*>(name))
        if (b->isVisible())
            return b;
    return nullptr;
}

void act(QObject* object, const QString& action)
{
    QAccessibleInterface* element = accessible(object);
    ASSERT_TRUE(element && element->actionInterface());
    ASSERT_TRUE(element->actionInterface()->actionNames().contains(action)) << action.toStdString();
    element->actionInterface()->doAction(action);
}

// The checked ones of the buttons named `prefix…` that show.
QStringList checkedShowing(shelltest::Window& w, const QString& prefix)
{
    QStringList names;
    for (QAbstractButton* b : w.content().findChildren<QAbstractButton*>())
        if (b->isVisible() && b->objectName().startsWith(prefix) && accessible(b)->state().checked)
            names << b->objectName();
    return names;
}

struct ChoiceSweep {
    int choices = 0;
    int pickers = 0;
    QStringList problems;

    void read(QAccessibleInterface* element, const QString& screen)
    {
        if (!element || !element->isValid() || element->state().invisible)
            return;
        QList<QAccessibleInterface*> children;
        for (int i = 0; i < element->childCount(); ++i)
            if (QAccessibleInterface* child = element->child(i))
                children.append(child);
        // Exclusive choices: checkable siblings of one kind (not switches) of which exactly one
        // is checked.
        QHash<QString, QList<QAccessibleInterface*>> kinds;
        for (QAccessibleInterface* child : std::as_const(children)) {
            const QObject* o = child->object();
            if (!child->state().checkable || child->state().invisible || qobject_cast<const SwitchRow*>(o)
                || qobject_cast<const ToggleSwitch*>(o))
                continue;
            kinds[o ? QString::fromLatin1(o->metaObject()->className()) : QStringLiteral("painted")].append(child);
        }
        for (const QList<QAccessibleInterface*>& group : std::as_const(kinds)) {
            if (group.size() < 2 || std::count_if(group.begin(), group.end(), [](auto* c) { return c->state().checked; }) != 1)
                continue;
            for (QAccessibleInterface* c : group) {
                ++choices;
                if (c->role() != QAccessible::RadioButton && c->role() != QAccessible::PageTab)
                    problems << screen + QStringLiteral(": a choice read as %1: ").arg(int(c->role())) + a11ytest::describeElement(c);
            }
        }
        const bool menuPicker = qobject_cast<const MenuPicker*>(element->object());
        if (menuPicker || element->role() == QAccessible::ComboBox) {
            ++pickers;
            if (element->role() != QAccessible::ComboBox)
                problems << screen + QStringLiteral(": a picker not read as a combo box: ") + a11ytest::describeElement(element);
            else if (menuPicker && element->text(QAccessible::Value).isEmpty())
                problems << screen + QStringLiteral(": a picker without its value: ") + a11ytest::describeElement(element);
        }
        for (QAccessibleInterface* child : std::as_const(children))
            read(child, screen);
    }

    void readScreen(const QString& screen)
    {
        for (QAccessibleInterface* window : a11ytest::shownWindowElements())
            read(window, screen);
    }
};

}  // namespace semantics

using namespace semantics;

TEST(ControlSemantics, AnActionOnAPageItemASegmentAChipAndASwitchDoesWhatAClickDoes)
{
    shelltest::Window w(shelltest::weekdayChoices(5));

    // The sidebar's Map: the page changes and only Map reads as chosen.
    act(shownButton(w, QStringLiteral("sidebarRowMap")), QAccessibleActionInterface::pressAction());
    ASSERT_EVENTUALLY(w.planner().state().page == SchedulePage::map);
    w.settle();
    EXPECT_EQ(checkedShowing(w, QStringLiteral("sidebarRow")), QStringList{QStringLiteral("sidebarRowMap")});

    // The page picker's Week.
    w.key(Qt::Key_1);
    act(shownButton(w, QStringLiteral("segmentWeek")), QAccessibleActionInterface::pressAction());
    ASSERT_EVENTUALLY(w.planner().state().page == SchedulePage::week);
    w.settle();
    EXPECT_EQ(checkedShowing(w, QStringLiteral("segment")), QStringList{QStringLiteral("segmentWeek")});

    // A grade chip, then the same chip again: it stays the one chosen.
    w.key(Qt::Key_4);
    QAbstractButton* econ = nullptr;
    for (QAbstractButton* b : w.content().findChildren<QAbstractButton*>())
        if (b->isVisible() && b->objectName().startsWith(QStringLiteral("chip_")) && !b->isChecked())
            econ = b;
    ASSERT_NE(econ, nullptr);
    const QString chosen = econ->objectName();
    for (int i = 0; i < 2; ++i) {
        act(econ, QAccessibleActionInterface::pressAction());
        ASSERT_EVENTUALLY(checkedShowing(w, QStringLiteral("chip_")) == QStringList{chosen});
        w.settle();
        EXPECT_EQ(checkedShowing(w, QStringLiteral("chip_")), QStringList{chosen});
    }

    // Settings > Appearance > Dark mode: stored, as a click stores it.
    w.planner().openSettings();
    ASSERT_EVENTUALLY(w.content().shownScreen() == PlannerScreen::settings);
    w.settle();
    w.click(QStringLiteral("settingsRow.Appearance"));
    auto* row = w.content().findChild<ToggleRow*>(QStringLiteral("darkModeRow"));
    ASSERT_NE(row, nullptr);
    ASSERT_FALSE(w.defaults.store().boolean(QStringLiteral("appDarkMode")));
    act(row->toggle(), QAccessibleActionInterface::toggleAction());
    ASSERT_EVENTUALLY(w.defaults.store().boolean(QStringLiteral("appDarkMode")));
    EXPECT_TRUE(accessible(row->toggle())->state().checked);
    act(row->toggle(), QAccessibleActionInterface::toggleAction());
    ASSERT_EVENTUALLY(!w.defaults.store().boolean(QStringLiteral("appDarkMode")));
    EXPECT_FALSE(accessible(row->toggle())->state().checked);
}

TEST(ControlSemantics, EveryScreenReadsChoicesAsRadioButtonsAndPickersWithTheirValue)
{
    shelltest::Window w(shelltest::weekdayChoices(5));
    TodoItem timed = shelltest::timedTask(QStringLiteral("Problem set 2"), 780, 840, testsupport::nyTime(2026, 9, 9, 12));
    w.planner().todoItemsBinding().set({timed});
    w.settle();
    ChoiceSweep sweep;
    a11ytest::walkEveryScreen(w, timed, [&](const QString& screen) { sweep.readScreen(screen); });
    if (HasFatalFailure())
        return;

    std::cout << "read " << sweep.choices << " exclusive choices and " << sweep.pickers << " pickers; "
              << sweep.problems.size() << " problems\n";
    // The pages' items, the page picker, the grade chips, Active/Completed, Information/To-dos,
    // the day picker, the themes, the time chips, File format and Sync service at the least.
    EXPECT_GE(sweep.choices, 30);
    // Tasks, Course, Sort by, Reminder time and the task editor's Course at the least.
    EXPECT_GE(sweep.pickers, 5);
    EXPECT_TRUE(sweep.problems.isEmpty()) << sweep.problems.join(u'\n').toStdString();
}

TEST(ControlSemantics, TheCoursePickerReadsChosenCoursesAndOpenDepartments)
{
    shelltest::Window w;
    w.planner().showTimetableBuilder();
    w.settle();
    CourseDepartmentListView* list = nullptr;
    ASSERT_EVENTUALLY((list = w.content().findChild<CourseDepartmentListView*>()));
    ASSERT_EVENTUALLY(list->isVisible());
    QAccessibleInterface* group = accessible(list);
    ASSERT_GT(group->childCount(), 1);
    QAccessibleInterface* department = group->child(0);
    EXPECT_EQ(department->role(), QAccessible::Button);
    EXPECT_TRUE(department->state().expandable);
    ASSERT_FALSE(department->state().expanded);
    const int closed = group->childCount();

    // Opening the department: it reads expanded, and its courses follow it in the list's order.
    department->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EVENTUALLY(group->childCount() > closed);
    EXPECT_TRUE(group->child(0)->state().expanded);
    QAccessibleInterface* course = group->child(1);
    EXPECT_EQ(course->role(), QAccessible::CheckBox);
    EXPECT_FALSE(course->state().checked);

    // Space on the course chooses it: the same element now reads checked.
    list->setFocus();
    list->setCurrentIndex(list->listModel()->index(1));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(w.planner().state().selectedCourseIDs.size(), 1);
    EXPECT_TRUE(group->child(1)->state().checked);
    EXPECT_EQ(group->child(1)->text(QAccessible::Name), course->text(QAccessible::Name));
    EXPECT_EQ(group->focusChild(), group->child(1));
}
