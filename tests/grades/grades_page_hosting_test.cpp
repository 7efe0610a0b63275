// The planner's "Grades" page hosts the grade trackers over the planner's own gradebook
// bindings: the page opens on the first tracked course of the selection, an edit lands in the
// planner's store, and a write to the store from elsewhere re-renders the page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "catalog/course_catalog.h"

#include "grade_fixtures.h"
#include "grades/views/grade_screen.h"
#include "grades/views/grades_view.h"
#include "kit/rich_panels.h"
#include "shell/hosted_screens.h"
#include "shell/planner_controller.h"
#include "support/fixtures.h"

using namespace gradetest;

namespace {

// Drives one page through both directions of the binding: the editor's save must reach the store
// as text, and text set in the store must reach the summary badge.
TEST(GradesPageHosting, ThePlannerPageEditsAndFollowsThePlannersGradebooks)
{
    testsupport::TempDefaults temp;
    platform::FixedClock clock(editTime());
    PlannerController planner(temp.store(), clock);
    QSet<QString> selection;
    for (const Course& course : CourseCatalog::courses()) {
        // The selection holds course ids, while the test knows only codes, so the ids are looked
        // up in the catalog. The size check stops the test if a code is missing or matches two
        // ids.
        if (course.code == QStringLiteral("ECON 001") || course.code == QStringLiteral("PHIL 001T"))
            selection.insert(course.id());
    }
    ASSERT_EQ(selection.size(), 2);
    planner.selectedCourseIDsBinding().set(selection);

    HostedScreen hosted = makeGradesPage(planner);
    // Takes ownership of the hosted widget. It is declared after the planner, so the page is
    // destroyed first, while the bindings it uses still have their planner.
    std::unique_ptr<QWidget> owner(hosted.widget);
    auto* page = qobject_cast<GradesView*>(hosted.widget);
    ASSERT_NE(page, nullptr);
    page->show();
    QApplication::processEvents();
    EXPECT_EQ(page->selectedCourse(), SupportedGradeCourse::econ001);

    auto* econ = page->currentScreen();
    QList<QWidget*> rows = econ->findChildren<QWidget*>(QStringLiteral("assessmentRow"));
    ASSERT_EQ(rows.size(), 4);
    QTest::mouseClick(rows[3], Qt::LeftButton, {}, QPoint(4, 4));
    QApplication::processEvents();
    ASSERT_NE(econ->currentEditor(), nullptr);
    econ->currentEditor()->percentageField()->setText(QStringLiteral("88"));
    econ->currentEditor()->save();
    QApplication::processEvents();
    // Decodes the stored text itself instead of asking the page, so the edit must really have been
    // written.
    EXPECT_EQ(Econ001Gradebook::decode(temp.store().string(QStringLiteral("econ001Gradebook")))
                  .score(Econ001Assessment::finalExam),
        88);

    // The final exam is the only score here, so the estimate rests on 59.99 alone. Taking the
    // letter from a rounded 60 could hide a wrong grade.
    temp.store().set(QStringLiteral("econ001Gradebook"),
        QStringLiteral(R"({"problemSetScores":[],"assessmentScores":{"finalExam":59.99}})"));
    QApplication::processEvents();
    // processEvents() does not handle deferred deletes. Without this step a badge waiting for
    // deletion could still be found, and first() might return the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto badges = econ->findChildren<FittingLabel*>(QStringLiteral("summaryBadge"));
    ASSERT_FALSE(badges.isEmpty());
    EXPECT_EQ(badges.first()->text(), QStringLiteral("F"));
}

} // namespace
