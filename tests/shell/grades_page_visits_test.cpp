// Every visit of the Grades page shows what a new page would: the first tracked course of the
// current selection, the top of the page, and the gradebooks and selection as they are now, even
// when they changed (sync, the settings) while another page was shown.
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "catalog/course_catalog.h"
#include "grades/views/grade_score_editor_view.h"
#include "grades/views/grade_screen.h"
#include "grades/views/grades_view.h"
#include "kit/rich_panels.h"
#include "shell/planner_navigation.h"
#include "shell_fixtures.h"
#include "support/eventually.h"
#include "window_fixture.h"

using shelltest::Window;
using shelltest::catalogIDs;

namespace {

TEST(PlannerWindow, GradesPageShowsTheCurrentStateAtEveryVisit)
{
    Window w(shelltest::weekdayChoices(2), 800);
    w.planner().selectedCourseIDsBinding().set(catalogIDs({QStringLiteral("ECON 001"), QStringLiteral("PHIL 001T")}));
    w.settle();
    const auto visit = [&]() -> GradesView* {
        w.key(Qt::Key_4);
        EXPECT_EQ(w.content().shownScreen(), PlannerScreen::home);
        PlannerHome* home = w.content().home();
        return home ? qobject_cast<GradesView*>(home->pageContent()) : nullptr;
    };
    const auto scroll = [&] { return w.content().home()->scrollArea()->verticalScrollBar(); };
    const auto badge = [](GradesView* page) -> QString {
        const auto badges = page->currentScreen()->findChildren<FittingLabel*>(QStringLiteral("summaryBadge"));
        return badges.isEmpty() ? QString() : badges.first()->text();
    };
    const auto notice = [](GradesView* page) {
        return page->currentScreen()->findChild<QWidget*>(QStringLiteral("availabilityNotice")) != nullptr;
    };

    GradesView* page = visit();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->selectedCourse(), SupportedGradeCourse::econ001);
    const QString untouched = badge(page);
    // Another course chosen and the page scrolled: neither outlasts the visit.
    page->selectCourse(SupportedGradeCourse::cs35);
    w.settle();
    scroll()->setValue(scroll()->maximum());
    ASSERT_GT(scroll()->value(), 0);

    // Sync writes the Econ 1 gradebook while the agenda is shown.
    w.key(Qt::Key_1);
    w.defaults.store().set(QStringLiteral("econ001Gradebook"),
        QStringLiteral(R"({"problemSetScores":[],"assessmentScores":{"finalExam":59.99}})"));
    w.settle();
    page = visit();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->selectedCourse(), SupportedGradeCourse::econ001);
    EXPECT_TRUE(page->chip(SupportedGradeCourse::econ001)->isChecked());
    EXPECT_FALSE(page->chip(SupportedGradeCourse::cs35)->isChecked());
    EXPECT_EQ(scroll()->value(), 0);
    EXPECT_NE(badge(page), untouched);
    EXPECT_EQ(badge(page), QStringLiteral("F"));
    EXPECT_FALSE(notice(page));

    // The settings take Econ 1 out of the selection: the page opens on Phil 1T, and Econ 1 is
    // marked as not in the timetable.
    w.key(Qt::Key_2);
    w.planner().selectedCourseIDsBinding().set(catalogIDs({QStringLiteral("PHIL 001T")}));
    w.settle();
    page = visit();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->selectedCourse(), SupportedGradeCourse::phil001t);
    EXPECT_FALSE(notice(page));
    page->selectCourse(SupportedGradeCourse::econ001);
    w.settle();
    EXPECT_TRUE(notice(page));
    EXPECT_EQ(badge(page), QStringLiteral("F"));
}

// The page outlives a visit (another page, the settings opened over it and closed), but nothing
// the user left open on it does: the score editor with a half-typed score and a menu close when
// the page is left, saving nothing, and the page comes back looking exactly as it did new.
TEST(PlannerWindow, GradesPageKeptBetweenVisitsComesBackAsNew)
{
    Window w(shelltest::weekdayChoices(2), 800);
    const auto visit = [&]() -> GradesView* {
        w.key(Qt::Key_4);
        EXPECT_EQ(w.content().shownScreen(), PlannerScreen::home);
        PlannerHome* home = w.content().home();
        return home ? qobject_cast<GradesView*>(home->pageContent()) : nullptr;
    };
    const auto labCount = [&] { return w.defaults.store().string(QStringLiteral("cs35Gradebook")); };
    const auto openMenu = [](GradesView* page) {
        for (QMenu* menu : page->findChildren<QMenu*>())
            if (menu->isVisible())
                return true;
        return false;
    };

    GradesView* page = visit();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->selectedCourse(), SupportedGradeCourse::cs35);
    // How the home looks, with the keyboard away from it (a page key puts it on the page's first
    // control, whose focus ring would differ between visits that start elsewhere).
    const auto looks = [&] {
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        return w.content().home()->grab().toImage();
    };
    const QImage fresh = looks();
    const QString stored = labCount();

    // Each way out: another page, and the settings (whose copy of the home borrows the page).
    for (const bool settings : {false, true}) {
        SCOPED_TRACE(settings);
        // A sheet open over the window holds the keyboard: the settings are opened with it closed.
        QPointer<GradeScoreEditorView> editor;
        if (!settings) {
            QTest::mouseClick(
                page->currentScreen()->findChild<QWidget*>(QStringLiteral("addButton")), Qt::LeftButton);
            w.settle();
            editor = page->currentScreen()->currentEditor();
            ASSERT_TRUE(editor);
            editor->percentageField()->setFocus();
            QTest::keyClicks(editor->percentageField(), "8");
        }
        auto* target = page->currentScreen()->findChild<QAbstractButton*>(QStringLiteral("targetMenuButton"));
        ASSERT_NE(target, nullptr);
        target->click();
        w.settle();
        page->chipStrip()->horizontalScrollBar()->setValue(page->chipStrip()->horizontalScrollBar()->maximum());

        // The open menu holds the keyboard: the page is left as the sidebar and the settings
        // button leave it.
        if (settings)
            w.planner().openSettings();
        else
            PlannerNavigation::navigate(w.planner(), SchedulePage::map);
        w.settle();
        EXPECT_FALSE(editor);
        EXPECT_FALSE(openMenu(page));
        if (settings) {
            ASSERT_EQ(w.content().shownScreen(), PlannerScreen::settings);
            w.key(Qt::Key_Escape, Qt::NoModifier);
            ASSERT_EVENTUALLY_EQ(w.content().shownScreen(), PlannerScreen::home);
        }
        EXPECT_FALSE(page->isAncestorOf(QApplication::focusWidget()));
        GradesView* again = visit();
        EXPECT_EQ(again, page);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->isVisible());
        EXPECT_EQ(again->currentScreen()->currentEditor(), nullptr);
        EXPECT_FALSE(openMenu(again));
        EXPECT_FALSE(again->isAncestorOf(QApplication::focusWidget()));
        EXPECT_EQ(again->chipStrip()->horizontalScrollBar()->value(), 0);
        EXPECT_EQ(looks(), fresh);
        EXPECT_EQ(labCount(), stored);
    }

    // Left untouched, the kept screen still shows a gradebook written while it was away.
    w.key(Qt::Key_1);
    w.defaults.store().set(QStringLiteral("cs35Gradebook"),
        QStringLiteral(R"({"labScores":[{"id":"9B0C7C5E-3F0A-4C4B-9A57-2E1D6B1F0A11","name":"Lab 1","percentage":91}]})"));
    w.settle();
    page = visit();
    ASSERT_NE(page, nullptr);
    EXPECT_NE(w.content().home()->grab().toImage(), fresh);
    EXPECT_NE(page->currentScreen()->findChild<QWidget*>(QStringLiteral("scoreRow")), nullptr);
}

// Made ahead in the idle turns after the start, the page's first visit shows exactly what a page
// made at that visit shows.
TEST(PlannerWindow, GradesPageMadeAheadLooksAsMadeAtTheVisit)
{
    const auto firstVisit = [](bool idleFirst) -> QImage {
        Window w(shelltest::weekdayChoices(2), 800);
        auto* kept = w.content().findChild<QWidget*>(QStringLiteral("keptPages"));
        for (int wait = 0; idleFirst && wait < 100 && !kept->findChild<GradesView*>(); ++wait)
            QTest::qWait(20);
        EXPECT_EQ(kept->findChild<GradesView*>() != nullptr, idleFirst);
        w.key(Qt::Key_4);
        EXPECT_NE(qobject_cast<GradesView*>(w.content().home()->pageContent()), nullptr);
        return w.content().home()->grab().toImage();
    };
    const QImage atVisit = firstVisit(false);
    EXPECT_EQ(firstVisit(true), atVisit);
}

} // namespace
