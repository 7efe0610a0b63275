// The keyboard and a screen reader meet only what shows: Tab never reaches what the settings
// cover, the focus lands on a named control after every page change, sheet and edit, no frame
// without a name is a Tab stop, and after an edit the tree and the Tab order follow the screen.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>

#include "calendar/views/event_row.h"
#include "grades/views/grade_score_editor_view.h"
#include "grades/views/grade_screen.h"
#include "grades/views/grades_view.h"
#include "kit/focus_order.h"
#include "kit/form_controls.h"
#include "settings/views/settings_view.h"
#include "setup/import_rows.h"
#include "setup/manual_timetable_entry_view.h"
#include "shell/content_view.h"
#include "shell/nav_controls.h"
#include "shell/planner_controller.h"
#include "shell/planner_home.h"
#include "shell/shell_fixtures.h"
#include "screen_walk.h"
#include "shell/window_fixture.h"
#include "support/eventually.h"
#include "todos/views/todo_list_view.h"

namespace {

using shelltest::Window;
using shelltest::catalogIDs;

QString describe(QWidget* w)
{
    if (!w)
        return QStringLiteral("nothing");
    QString out = QStringLiteral("%1 \"%2\" named \"%3\"")
                      .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), FocusOrder::spokenName(w));
    // Where it sits: the named ancestors.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty())
            out += QStringLiteral(" in ") + p->objectName();
    return out;
}

// The focus, after Tab from where it is.
QWidget* tab(Window& w)
{
    QWidget* from = QApplication::focusWidget();
    QTest::keyClick(from ? from : w.window.get(), Qt::Key_Tab);
    QApplication::processEvents();
    return QApplication::focusWidget();
}

bool isNamedStop(QWidget* w)
{
    return w && w->isVisible() && !FocusOrder::spokenName(w).isEmpty();
}

QList<TodoItem> someTasks(int count)
{
    QList<TodoItem> out;
    for (int i = 0; i < count; ++i)
        out.append(shelltest::timedTask(QStringLiteral("Task %1").arg(i + 1), std::nullopt, std::nullopt,
                                        testsupport::nyTime(2026, 9, 10 + i, 12)));
    return out;
}

// Visible Tab stops without a name anywhere in the window.
QStringList unnamedStops(QWidget* window)
{
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (FocusOrder::isTabStop(w) && FocusOrder::spokenName(w).isEmpty())
            out << describe(w);
    return out;
}

QRect rectIn(QWidget* w, QWidget* root)
{
    return QRect(w->mapTo(root, QPoint(0, 0)), w->size());
}

// The first is wholly below the second, or level with it and wholly after it: read or reached
// before it, it is out of the screen's order.
bool comesAfter(const QRect& a, const QRect& b)
{
    if (a.top() >= b.bottom())
        return true;
    const bool level = a.top() < b.bottom() && b.top() < a.bottom();
    return level && a.left() >= b.right();
}

// The scroll area `w` moves in, if any: what is pinned outside it is not compared with what
// scrolls inside it.
QWidget* scrollOf(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QAbstractScrollArea*>(p))
            return p;
    return nullptr;
}

bool inLayout(QLayout* layout, QWidget* w)
{
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w || (item->layout() && inLayout(item->layout(), w)))
            return true;
    }
    return false;
}

// The layout items from `layout` down to the one that holds `w`; empty when it holds none.
QList<QLayoutItem*> itemPath(QLayout* layout, QWidget* w)
{
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w)
            return {item};
        if (QList<QLayoutItem*> inner = itemPath(item->layout(), w); !inner.isEmpty()) {
            inner.prepend(item);
            return inner;
        }
    }
    return {};
}

// Whether `a` stands after `b` in its parent's layout: compared as the blocks the layout holds
// them in, where they part, so that a column of texts beside a badge reads down the column and
// then the badge, though the badge is level with the column's first line only.
bool laidOutAfter(QLayout* layout, QWidget* a, QWidget* b)
{
    const QList<QLayoutItem*> pa = itemPath(layout, a);
    const QList<QLayoutItem*> pb = itemPath(layout, b);
    qsizetype i = 0;
    while (i + 1 < pa.size() && i + 1 < pb.size() && pa[i] == pb[i])
        ++i;
    const auto rect = [](QLayoutItem* item) { return item->widget() ? item->widget()->geometry() : item->geometry(); };
    return comesAfter(rect(pa[i]), rect(pb[i]));
}

// Where the accessibility tree under `root` reads a laid-out widget before one shown above it,
// and where Tab goes from a control to one shown above it.
QStringList orderProblems(QWidget* root)
{
    QStringList out;
    QList<QWidget*> parents{root};
    parents += root->findChildren<QWidget*>();
    for (QWidget* parent : std::as_const(parents)) {
        if (!parent->isVisible() || !parent->layout())
            continue;
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(parent);
        if (!element)
            continue;
        QWidget* previous = nullptr;
        for (int i = 0; i < element->childCount(); ++i) {
            QAccessibleInterface* child = element->child(i);
            auto* w = child ? qobject_cast<QWidget*>(child->object()) : nullptr;
            if (!w || !w->isVisible() || w->size().isEmpty() || !inLayout(parent->layout(), w))
                continue;
            if (previous && laidOutAfter(parent->layout(), previous, w))
                out << QStringLiteral("read %1 before %2").arg(describe(previous), describe(w));
            previous = w;
        }
    }
    QWidget* window = root->window();
    QWidget* previous = nullptr;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!root->isAncestorOf(w) || !FocusOrder::isTabStop(w))
            continue;
        if (previous && scrollOf(previous) == scrollOf(w) && comesAfter(rectIn(previous, root), rectIn(w, root)))
            out << QStringLiteral("Tab from %1 to %2").arg(describe(previous), describe(w));
        previous = w;
    }
    return out;
}

// Records every window shown meanwhile but the planner's own and its sheets, boxes and menus: a
// widget shown before it has a parent opens as a window of its own and takes the keyboard from
// the planner's window.
struct StrayWindows : QObject {
    QStringList shown;
    StrayWindows() { qApp->installEventFilter(this); }
    ~StrayWindows() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && !qobject_cast<QMainWindow*>(w) && !qobject_cast<QDialog*>(w) && !qobject_cast<QMenu*>(w)
            && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup)
            shown << describe(w);
        return false;
    }
};

}  // namespace

// Sixty Tabs with the settings open over a page, and on a settings page: every stop is shown,
// named and inside the settings' top layer, never on the page or the settings list beneath.
TEST(ScreenLayers, TabStaysInTheTopLayerOfTheSettings)
{
    struct Case {
        const char* name;
        Qt::Key page;
        std::optional<SettingsPage> settingsPage;
    };
    for (const Case& c : {Case{"over To-do", Qt::Key_3, std::nullopt}, Case{"over Grades", Qt::Key_4, std::nullopt},
                          Case{"on a page over Grades", Qt::Key_4, SettingsPage::calendar}}) {
        SCOPED_TRACE(c.name);
        Window w(shelltest::weekdayChoices(5));
        w.planner().todoItemsBinding().set(someTasks(4));
        w.settle();
        w.key(c.page);
        w.key(Qt::Key_Comma);
        ASSERT_EQ(w.content().shownScreen(), PlannerScreen::settings);
        auto* settings = w.content().findChild<SettingsView*>();
        ASSERT_NE(settings, nullptr);
        if (c.settingsPage)
            w.click(QStringLiteral("settingsRow.") + SettingsPages::rawValue(*c.settingsPage));
        ASSERT_EQ(settings->shownPage(), c.settingsPage);
        const int tasksBefore = int(w.planner().todoItemsBinding().value().size());
        for (int i = 0; i < 60; ++i) {
            QWidget* focus = tab(w);
            ASSERT_TRUE(isNamedStop(focus)) << "stop " << i + 1 << ": " << describe(focus).toStdString();
            // The sidebar beside the settings shows and stays in reach.
            ASSERT_TRUE(settings->topLayer()->isAncestorOf(focus) || w.content().sidebar()->isAncestorOf(focus))
                << "stop " << i + 1 << ": " << describe(focus).toStdString();
        }
        // Nothing typed beneath: Return on the last stop changes no task.
        EXPECT_EQ(int(w.planner().todoItemsBinding().value().size()), tasksBefore);
    }
}

// After each page key, the settings key, Escape, a course page closed and a task completed, the
// keyboard is on a named control of what shows, and back on the opener after a close.
TEST(ScreenLayers, FocusLandsOnANamedControlAfterEveryChange)
{
    Window w(shelltest::weekdayChoices(5));
    w.planner().todoItemsBinding().set(someTasks(3));
    w.settle();
    const auto expectNamedFocusIn = [&](QWidget* area, const char* step) {
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(isNamedStop(focus) && area->isAncestorOf(focus)) << step << ": " << describe(focus).toStdString();
    };
    for (const Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6}) {
        w.key(key);
        expectNamedFocusIn(&w.content(), "a page key");
        // Even from a control of the page left.
        if (PlannerHome* home = w.content().home())
            if (QWidget* first = FocusOrder::firstNamedTabStop(home->pageContent()))
                first->setFocus();
    }

    // The settings, and Escape back to where the keyboard was.
    w.key(Qt::Key_3);
    QWidget* opener = QApplication::focusWidget();
    ASSERT_TRUE(isNamedStop(opener));
    const QString openerName = FocusOrder::spokenName(opener);
    w.key(Qt::Key_Comma);
    auto* settings = w.content().findChild<SettingsView*>();
    ASSERT_NE(settings, nullptr);
    expectNamedFocusIn(settings->topLayer(), "settings opened");
    // A page of the settings, and back to its row.
    w.click(QStringLiteral("settingsRow.Reminders"));
    expectNamedFocusIn(settings->topLayer(), "a settings page opened");
    w.key(Qt::Key_Escape, Qt::NoModifier);
    ASSERT_EVENTUALLY_EQ(settings->shownPage(), std::nullopt);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("settingsRow.Reminders"));
    w.key(Qt::Key_Escape, Qt::NoModifier);
    ASSERT_EVENTUALLY_EQ(w.content().shownScreen(), PlannerScreen::home);
    w.settle();
    ASSERT_TRUE(isNamedStop(QApplication::focusWidget()));
    EXPECT_EQ(FocusOrder::spokenName(QApplication::focusWidget()), openerName);

    // A course page opened from an agenda row gives the keyboard back to that row.
    w.key(Qt::Key_1);
    EventRow* row = nullptr;
    for (EventRow* found : w.content().findChildren<EventRow*>())
        if (FocusOrder::isTabStop(found))
            row = row ? row : found;
    ASSERT_NE(row, nullptr);
    row->setFocus();
    const QString rowName = FocusOrder::spokenName(row);
    QTest::keyClick(row, Qt::Key_Space);
    w.settle();
    ASSERT_EQ(w.content().shownScreen(), PlannerScreen::courseDetail);
    expectNamedFocusIn(w.content().screenWidget(), "course page opened");
    w.planner().closeCourseDetails();
    w.settle();
    ASSERT_EQ(w.content().shownScreen(), PlannerScreen::home);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(FocusOrder::spokenName(QApplication::focusWidget()), rowName);

    // A task completed with the keyboard: the focus stays in the list, on a named control.
    w.key(Qt::Key_3);
    ASSERT_NE(w.content().home(), nullptr);
    auto* list = qobject_cast<TodoListView*>(w.content().home()->pageContent());
    ASSERT_NE(list, nullptr);
    QAbstractButton* complete = nullptr;
    for (QAbstractButton* b : list->findChildren<QAbstractButton*>(QStringLiteral("todo.complete")))
        if (FocusOrder::isTabStop(b) && (!complete || b->mapTo(list, QPoint()).y() < complete->mapTo(list, QPoint()).y()))
            complete = b;
    ASSERT_NE(complete, nullptr) << list->findChildren<QAbstractButton*>(QStringLiteral("todo.complete")).size();
    complete->setFocus();
    QTest::keyClick(complete, Qt::Key_Space);
    ASSERT_EVENTUALLY([&] {
        int open = 0;
        for (const TodoItem& item : w.planner().todoItemsBinding().value())
            open += item.isCompleted ? 0 : 1;
        return open == 2;
    }());
    ASSERT_EVENTUALLY(isNamedStop(QApplication::focusWidget()) && list->isAncestorOf(QApplication::focusWidget()));
    // The completed row leaves the list after its animation.
    const auto rowShows = [&](const QString& title) {
        for (QLabel* label : list->findChildren<QLabel*>(QStringLiteral("todo.title")))
            if (label->isVisible() && label->text() == title)
                return true;
        return false;
    };
    ASSERT_EVENTUALLY(!rowShows(QStringLiteral("Task 1")));
    w.settle();
    EXPECT_TRUE(isNamedStop(QApplication::focusWidget()) && list->isAncestorOf(QApplication::focusWidget()))
        << describe(QApplication::focusWidget()).toStdString();

    // A lab score saved: its section is made anew under the keyboard, which stays on the page.
    w.planner().selectedCourseIDsBinding().set(catalogIDs({QStringLiteral("CPSC 035")}));
    w.key(Qt::Key_4);
    auto* grades = qobject_cast<GradesView*>(w.content().home()->pageContent());
    ASSERT_NE(grades, nullptr);
    auto* add = grades->currentScreen()->findChild<QAbstractButton*>(QStringLiteral("addButton"));
    ASSERT_NE(add, nullptr);
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Space);
    w.settle();
    QPointer<GradeScoreEditorView> editor = grades->currentScreen()->currentEditor();
    ASSERT_TRUE(editor);
    if (editor->nameField())
        editor->nameField()->setText(QStringLiteral("Lab 1"));
    editor->percentageField()->setText(QStringLiteral("90"));
    ASSERT_TRUE(editor->canSave());
    editor->save();
    ASSERT_EVENTUALLY(!editor || !editor->isVisible());
    w.settle();
    ASSERT_EVENTUALLY(isNamedStop(QApplication::focusWidget()) && grades->isAncestorOf(QApplication::focusWidget()));
}

// Through the building flow from a first start: each step, the build's progress, the options and
// the planner after choosing one give the keyboard a named control of their own.
TEST(ScreenLayers, FocusFollowsTheBuildingFlow)
{
    Window w;
    ASSERT_EQ(w.content().shownScreen(), PlannerScreen::setupChoice);
    const auto expectNamedFocusInScreen = [&](const char* step) {
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && !FocusOrder::spokenName(focus).isEmpty() && focus->isVisible()
                    && w.content().screenWidget()->isAncestorOf(focus))
            << step << ": " << describe(focus).toStdString();
    };
    w.click(QStringLiteral("buildTimetable"));
    ASSERT_EQ(w.content().shownScreen(), PlannerScreen::coursePicker);
    expectNamedFocusInScreen("course picker");
    w.planner().selectedCourseIDsBinding().set(catalogIDs({QStringLiteral("MATH 027"), QStringLiteral("ECON 001")}));
    w.settle();
    w.click(QStringLiteral("continueButton"));
    if (w.content().shownScreen() == PlannerScreen::building)
        expectNamedFocusInScreen("building");
    ASSERT_EVENTUALLY_EQ_WITH_TIMEOUT(w.content().shownScreen(), PlannerScreen::options, 20000);
    w.settle();
    expectNamedFocusInScreen("options");
    w.click(QStringLiteral("scheduleOptionCard1"));
    ASSERT_EVENTUALLY_EQ(w.content().shownScreen(), PlannerScreen::home);
    w.settle();
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(isNamedStop(focus) && w.content().isAncestorOf(focus)) << describe(focus).toStdString();
}

// No frame, scroll area or container without a name is a Tab stop, on any page, the settings
// and their pages, or a course page.
TEST(ScreenLayers, NoUnnamedTabStop)
{
    Window w(shelltest::weekdayChoices(5));
    w.planner().todoItemsBinding().set(someTasks(3));
    w.settle();
    StrayWindows strays;
    QStringList problems;
    const auto sweep = [&](const QString& screen) {
        for (const QString& p : unnamedStops(w.window.get()))
            problems << screen + QStringLiteral(": ") + p;
    };
    for (const Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6}) {
        w.key(key);
        sweep(QStringLiteral("page key %1").arg(QChar(key)));
    }
    w.planner().showCourseDetails(w.planner().state().events.first());
    w.settle();
    sweep(QStringLiteral("course page"));
    w.planner().closeCourseDetails();
    w.settle();
    w.key(Qt::Key_Comma);
    sweep(QStringLiteral("settings"));
    for (SettingsPage page : SettingsPages::allCases()) {
        w.planner().selectedSettingsPageBinding().set(std::nullopt);
        w.settle();
        w.click(QStringLiteral("settingsRow.") + SettingsPages::rawValue(page));
        sweep(QStringLiteral("settings, ") + SettingsPages::rawValue(page));
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(strays.shown.isEmpty()) << "shown as windows: " << strays.shown.join(u'\n').toStdString();
}

// After an edit that rebuilds part of a screen, the tree reads it and Tab goes through it in the
// order it shows: a score added on Math 27 and a lab on CS35, courses added by hand and a search
// narrowed and widened.
TEST(ScreenLayers, ReadingAndTabOrderFollowTheScreenAfterAnEdit)
{
    Window w(shelltest::weekdayChoices(2));
    w.planner().selectedCourseIDsBinding().set(catalogIDs({QStringLiteral("MATH 027"), QStringLiteral("CPSC 035")}));
    w.settle();
    w.key(Qt::Key_4);
    auto* grades = qobject_cast<GradesView*>(w.content().home()->pageContent());
    ASSERT_NE(grades, nullptr);

    struct Edit {
        SupportedGradeCourse course;
        const char* key;
        const char* book;
    };
    for (const Edit& e :
         {Edit{SupportedGradeCourse::math27, "math27Gradebook",
               R"({"homeworkScores":[{"id":"6F1E7C1A-2B1C-4D5E-8F90-A1B2C3D4E5F6","name":"HW1","percentage":95}],"assessmentScores":{}})"},
          Edit{SupportedGradeCourse::cs35, "cs35Gradebook",
               R"({"labScores":[{"id":"7A1E7C1A-2B1C-4D5E-8F90-A1B2C3D4E5F6","name":"Lab 1","percentage":88}]})"}}) {
        SCOPED_TRACE(e.key);
        grades->selectCourse(e.course);
        w.settle();
        // The screen as it first shows, then after the score is stored.
        EXPECT_TRUE(orderProblems(grades).isEmpty()) << orderProblems(grades).join(u'\n').toStdString();
        w.defaults.store().set(QString::fromLatin1(e.key), QString::fromUtf8(e.book));
        w.settle();
        QApplication::processEvents();
        const QStringList problems = orderProblems(grades);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    }

    // Entering a timetable by hand.
    w.planner().mutate(PlannerAnimation::none, [](PlannerState& s) { s.isEnteringTimetableManually = true; });
    w.settle();
    ASSERT_EQ(w.content().shownScreen(), PlannerScreen::manualEntry);
    auto* entry = w.content().findChild<ManualTimetableEntryView*>();
    ASSERT_NE(entry, nullptr);
    for (const char* text : {"econ 001", "cpsc 03", "cpsc"}) {
        entry->searchBar()->field()->setText(QString::fromUtf8(text));
        w.settle();
        ASSERT_FALSE(entry->resultRows().isEmpty()) << text;
        if (QString::fromUtf8(text).startsWith(u'e'))
            entry->resultRows().first()->sectionMenu()->actions().first()->trigger();
        w.settle();
        QApplication::processEvents();
        const QStringList problems = orderProblems(w.content().screenWidget());
        EXPECT_TRUE(problems.isEmpty()) << text << ":\n" << problems.join(u'\n').toStdString();
    }
}

namespace {

// What the accessibility bridge is told: Qt tells it of each widget it shows or hides (a
// "showing" change), one by one, as it sends the widget its show or hide event. Counted here
// from those events; and each widget shown while it lies beneath another layer or waits aside.
struct EventCount : QObject {
    int shown = 0;
    int hidden = 0;
    // Widgets made or moved under another (the bridge's "children added").
    int added = 0;
    QStringList shownBeneath;
    // Shown in the copy under the settings at any time, sliding included.
    int shownInCopy = 0;

    // Beneath the settings while they cover it whole (at rest), or kept aside.
    static bool beneath(QObject* object)
    {
        for (QObject* o = object; o; o = o->parent()) {
            const QString name = o->objectName();
            if (name == QLatin1StringView("keptPages"))
                return true;
            if (name == QLatin1StringView("settingsUnderlay") || name == QLatin1StringView("settingsListUnderlay")) {
                auto* settings = o->parent()->findChild<SettingsView*>(QString(), Qt::FindDirectChildrenOnly);
                if (!settings)
                    settings = qobject_cast<SettingsView*>(o->parent());
                return settings && settings->pos() == QPoint(0, 0) && settings->shownOffset() == 0;
            }
        }
        return false;
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType() || event->spontaneous())
            return false;
        if (event->type() == QEvent::Show) {
            ++shown;
            for (QObject* o = watched; o; o = o->parent())
                if (o->objectName() == QLatin1StringView("settingsUnderlay"))
                    ++shownInCopy;
            if (beneath(watched) && shownBeneath.size() < 20)
                shownBeneath << describe(static_cast<QWidget*>(watched));
        } else if (event->type() == QEvent::Hide) {
            ++hidden;
        } else if (event->type() == QEvent::ChildAdded) {
            if (static_cast<QChildEvent*>(event)->child()->isWidgetType())
                ++added;
        }
        return false;
    }
};

}  // namespace

// The eight page keys over and over: nothing beneath the settings, and no page kept aside, tells
// a screen reader it is showing; no page visited again is made anew, and the screen beneath the
// settings is not shown as they slide in. The counts of one cycle are printed.
TEST(ScreenLayers, PageKeysTellOnlyWhatShows)
{
    Window w(shelltest::weekdayChoices(5));
    w.planner().todoItemsBinding().set(someTasks(40));
    w.settle();
    // Each page's widget as its keys show it: a page shown again is the one shown before.
    QHash<int, QPointer<QWidget>> firstPages;
    QStringList madeAgain;
    const auto cycle = [&] {
        for (const Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6, Qt::Key_Comma}) {
            w.key(key);
            PlannerHome* home = w.content().home();
            if (!home || !home->pageContent())
                continue;
            QPointer<QWidget>& first = firstPages[int(key)];
            if (!first)
                first = home->pageContent();
            else if (first != home->pageContent())
                madeAgain << QString::fromLatin1(home->pageContent()->metaObject()->className());
        }
        // Its slide in ended (the copy beneath hidden again), as a person's next key would find it.
        ASSERT_EVENTUALLY([&] {
            for (QWidget* copy : w.content().findChildren<QWidget*>(QStringLiteral("settingsUnderlay")))
                if (copy->isVisible())
                    return false;
            return true;
        }());
        w.key(Qt::Key_Escape, Qt::NoModifier);
        ASSERT_EVENTUALLY_EQ(w.content().shownScreen(), PlannerScreen::home);
        w.settle();
    };
    cycle();  // every page made once
    EventCount count;
    qApp->installEventFilter(&count);
    constexpr int kCycles = 3;
    for (int i = 0; i < kCycles; ++i)
        cycle();
    qApp->removeEventFilter(&count);
    std::cout << "a cycle of the eight page keys: " << count.shown / kCycles << " shown, " << count.hidden / kCycles
              << " hidden, " << count.added / kCycles << " added\n";
    EXPECT_TRUE(count.shownBeneath.isEmpty()) << count.shownBeneath.join(u'\n').toStdString();
    // Sliding in, the settings show a picture of the copy beneath them; the copy itself stays
    // hidden. At most the scroll bar of a page the copy made (with its holder) is shown as the
    // picture lays it out; shown live, the copy would show each of its widgets, some thirty.
    EXPECT_LE(count.shownInCopy, 2 * kCycles);
    // The month page, painted whole, is the one page made at each visit.
    madeAgain.removeAll(QStringLiteral("MonthlyScheduleView"));
    EXPECT_TRUE(madeAgain.isEmpty()) << madeAgain.join(u' ').toStdString();
}

// Every screen a person reaches, once as it first shows and once more after tasks were added,
// completed and a grade stored: the tree reads it, and Tab goes through it, in the screen's order.
TEST(ScreenLayers, EveryScreenReadsInTheScreensOrderBeforeAndAfterEdits)
{
    Window w(shelltest::weekdayChoices(5));
    const TodoItem timed =
        shelltest::timedTask(QStringLiteral("Problem set 2"), 780, 840, testsupport::nyTime(2026, 9, 9, 12));
    QList<TodoItem> tasks{timed};
    for (int day = 10; day <= 12; ++day)
        tasks << shelltest::timedTask(QStringLiteral("Reading %1").arg(day), std::nullopt, std::nullopt,
                                      testsupport::nyTime(2026, 9, day, 12));
    w.planner().todoItemsBinding().set(tasks);
    w.planner().selectedCourseIDsBinding().set(catalogIDs({QStringLiteral("MATH 027"), QStringLiteral("CPSC 035")}));
    w.settle();

    int screens = 0;
    QStringList problems;
    const auto check = [&](const QString& screen) {
        ++screens;
        QApplication::processEvents();
        QWidget* shown = QApplication::activeModalWidget();
        for (const QString& problem : orderProblems(shown ? shown : w.content().screenWidget()))
            problems << screen + QStringLiteral(": ") + problem;
    };
    a11ytest::walkEveryScreen(w, timed, check);
    if (HasFatalFailure())
        return;

    // Edits that make rows, cards and sections anew: tasks added at both ends and one completed,
    // a homework score stored.
    w.planner().openSettings();
    w.settle();
    w.key(Qt::Key_3);
    QList<TodoItem> edited = w.planner().todoItemsBinding().value();
    edited.prepend(shelltest::timedTask(QStringLiteral("First draft"), std::nullopt, std::nullopt,
                                        testsupport::nyTime(2026, 9, 9, 8)));
    edited << shelltest::timedTask(QStringLiteral("Final essay"), std::nullopt, std::nullopt,
                                   testsupport::nyTime(2026, 9, 20, 12));
    edited[2].isCompleted = true;
    w.planner().todoItemsBinding().set(edited);
    w.defaults.store().set(QStringLiteral("math27Gradebook"),
                           QStringLiteral(R"({"homeworkScores":[{"id":"6F1E7C1A-2B1C-4D5E-8F90-A1B2C3D4E5F6","name":"HW1","percentage":95}],"assessmentScores":{}})"));
    w.settle();
    a11ytest::walkEveryScreen(w, timed, [&](const QString& screen) { check(screen + QStringLiteral(", after edits")); });
    if (HasFatalFailure())
        return;

    std::cout << "read " << screens << " screens in their order; " << problems.size() << " problems\n";
    EXPECT_EQ(screens, 2 * a11ytest::walkedScreenCount());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}
