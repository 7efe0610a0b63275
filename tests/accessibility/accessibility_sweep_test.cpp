// Every screen of the planner read through Qt's accessibility interfaces, as the bridge to a
// screen reader reads them: each page, the settings with each of their pages, a course page, the
// task editor and the day details sheet. No control that shows may go without a name, and nothing
// that a click presses may go without a role that says so and a press (or toggle) action.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>
#include <iostream>

#include "screen_walk.h"
#include "shell/content_view.h"
#include "shell/planner_controller.h"
#include "shell/shell_fixtures.h"
#include "shell/window_fixture.h"
#include "support/eventually.h"
#include "todos/views/todo_editor_view.h"

namespace {

// Roles of controls: each needs a name of its own.
bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown: return true;
    default: return false;
    }
}

// Roles that say "this is pressed", and the actions that press.
bool isPressableRole(QAccessible::Role role)
{
    return role == QAccessible::Button || role == QAccessible::CheckBox || role == QAccessible::RadioButton
           || role == QAccessible::PageTab || role == QAccessible::Link || role == QAccessible::ButtonMenu
           || role == QAccessible::ButtonDropDown || role == QAccessible::ComboBox;
}

bool hasPressAction(QAccessibleInterface* element)
{
    QAccessibleActionInterface* actions = element->actionInterface();
    if (!actions)
        return false;
    const QStringList names = actions->actionNames();
    return names.contains(QAccessibleActionInterface::pressAction())
           || names.contains(QAccessibleActionInterface::toggleAction())
           || names.contains(QAccessibleActionInterface::showMenuAction());
}

// A widget a click presses: a button, or one that shows the pointing hand over itself.
bool clickedAsAWhole(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget)
           || (widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor);
}

struct Sweep {
    int screens = 0;
    int elements = 0;
    int controls = 0;
    int pressables = 0;
    QStringList problems;

    // Reads what shows of `element` and below.
    void read(QAccessibleInterface* element, const QString& screen)
    {
        if (!element || !element->isValid() || element->state().invisible)
            return;
        ++elements;
        const QAccessible::Role role = element->role();
        QList<QAccessibleInterface*> children;
        bool pressableChild = false;
        for (int i = 0; i < element->childCount(); ++i)
            if (QAccessibleInterface* child = element->child(i)) {
                children.append(child);
                pressableChild = pressableChild || (isPressableRole(child->role()) && hasPressAction(child));
            }
        if (isControl(role)) {
            ++controls;
            if (element->text(QAccessible::Name).trimmed().isEmpty())
                problems << screen + QStringLiteral(": no name: ") + a11ytest::describeElement(element);
        }
        auto* widget = qobject_cast<QWidget*>(element->object());
        // A painted item that is a button; a widget pressed as a whole, unless it only holds what
        // is pressed (a painted grid of buttons, a picker of its own buttons).
        const bool pressable = widget ? clickedAsAWhole(widget) && !pressableChild : role == QAccessible::Button;
        if (pressable) {
            ++pressables;
            // (A disabled control offers no action until it is enabled.)
            if (!isPressableRole(role) || (!element->state().disabled && !hasPressAction(element)))
                problems << screen + QStringLiteral(": pressed by a click but not a button: ") + a11ytest::describeElement(element);
            else if (element->text(QAccessible::Name).trimmed().isEmpty())
                problems << screen + QStringLiteral(": no name: ") + a11ytest::describeElement(element);
        }
        for (QAccessibleInterface* child : std::as_const(children))
            read(child, screen);
    }

    // The window and every dialog over it.
    void readScreen(const QString& screen)
    {
        ++screens;
        for (QAccessibleInterface* window : a11ytest::shownWindowElements())
            read(window, screen);
    }
};

}  // namespace

TEST(AccessibilitySweep, EveryControlIsNamedAndEveryPressableItemIsAButton)
{
    shelltest::Window w(shelltest::weekdayChoices(5));
    TodoItem timed = shelltest::timedTask(QStringLiteral("Problem set 2"), 780, 840, testsupport::nyTime(2026, 9, 9, 12));
    TodoItem due = shelltest::timedTask(QStringLiteral("Lab report"), std::nullopt, std::nullopt,
                                        testsupport::nyTime(2026, 9, 11, 12));
    w.planner().todoItemsBinding().set({timed, due});
    w.settle();
    Sweep sweep;

    a11ytest::walkEveryScreen(w, timed, [&](const QString& screen) { sweep.readScreen(screen); });
    if (HasFatalFailure())
        return;

    // The pages again in a narrow window, with the bottom bar in place of the sidebar.
    {
        shelltest::Window narrow(shelltest::weekdayChoices(5), 700);
        narrow.planner().todoItemsBinding().set({timed, due});
        narrow.settle();
        for (const auto& [key, name] : a11ytest::pageKeys()) {
            narrow.key(key);
            sweep.readScreen(name + QStringLiteral(", narrow"));
        }
    }

    // The counts, for the record of what was read.
    std::cout << "swept " << sweep.screens << " screens: " << sweep.elements << " elements, " << sweep.controls
              << " controls, " << sweep.pressables << " pressed by a click; " << sweep.problems.size() << " problems\n";
    EXPECT_EQ(sweep.screens, a11ytest::walkedScreenCount() + int(a11ytest::pageKeys().size()));
    EXPECT_TRUE(sweep.problems.isEmpty()) << sweep.problems.join(u'\n').toStdString();
}
