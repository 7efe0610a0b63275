// Every visit of the Grades page shows what a new page would: the first tracked course of the
// current selection, the top of the page, and the gradebooks and selection as they are now, even
// when they changed (sync, the settings) while another page was shown.
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "catalog/course_catalog.h"
#include "grades/views/grade_screen.h"
#include "grades/views/grades_view.h"
#include "kit/rich_panels.h"
#include "shell_fixtures.h"
#include "window_fixture.h"

using shelltest::Window;

namespace {

QSet<QString> catalogIDs(const QStringList& codes)
{
    QSet<QString> ids;
    for (const Course& course : CourseCatalog::courses())
        if (codes.contains(course.code))
            ids.insert(course.id());
    return ids;
}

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

} // namespace
