// The "How grading works" sheet as a student meets it: opened from the Grades page on its
// course, switching courses with the chips, closing without touching the page, and keeping
// every text whole in a narrow window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "catalog/app_theme.h"
#include "catalog/course_catalog.h"
#include "grades/views/grades_view.h"
#include "guides/grading_explanation_blocks.h"
#include "guides/grading_explanation_view.h"
#include "kit/live_status.h"
#include "platform/foundation/clock.h"
#include "shell/hosted_screens.h"
#include "shell/planner_controller.h"
#include "support/fixtures.h"

namespace {

void settle()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

QColor centrePixel(QWidget* widget)
{
    // Near the leading edge, clear of the label, where only the chip's fill shows.
    return widget->grab().toImage().pixelColor(3 * widget->devicePixelRatioF(), widget->height() / 2);
}

GradingExplanationView* openSheet(GradesView& page)
{
    QTest::mouseClick(page.guideCard(), Qt::LeftButton);
    settle();
    return page.window()->findChild<GradingExplanationView*>();
}

} // namespace

TEST(GradingExplanationSheet, StartsOnThePagesCourseKeepsItsOwnChoiceAndNeverWritesBack)
{
    // The planner's own Grades page, which opens the sheet from its guide card.
    testsupport::TempDefaults temp;
    platform::FixedClock clock(testsupport::nyTime(2026, 9, 14, 12));
    PlannerController planner(temp.store(), clock);
    QSet<QString> selection;
    for (const Course& course : CourseCatalog::courses()) {
        if (course.code == QStringLiteral("ECON 001"))
            selection.insert(course.id());
    }
    planner.selectedCourseIDsBinding().set(selection);
    HostedScreen hosted = makeGradesPage(planner);
    std::unique_ptr<QWidget> owner(hosted.widget);
    auto* hostedPage = qobject_cast<GradesView*>(hosted.widget);
    ASSERT_NE(hostedPage, nullptr);
    GradesView& page = *hostedPage;
    page.resize(700, 900);
    page.show();
    settle();
    ASSERT_EQ(page.selectedCourse(), SupportedGradeCourse::econ001);

    GradingExplanationView* sheet = openSheet(page);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("How grading works"));
    EXPECT_EQ(sheet->section()->objectName(), QStringLiteral("econ001Explanation"));
    // The chosen chip is filled green; the others are clear.
    const auto tint = [](SupportedGradeCourse course) {
        switch (course) {
        case SupportedGradeCourse::cs35:
            return AppPalette::plum();
        case SupportedGradeCourse::math27:
            return AppPalette::blue();
        case SupportedGradeCourse::econ001:
            return AppPalette::green();
        case SupportedGradeCourse::phil001t:
            break;
        }
        return AppPalette::accent();
    };
    for (SupportedGradeCourse course : kAllGradeCourses) {
        SCOPED_TRACE(rawValue(course).toStdString());
        EXPECT_EQ(sheet->chip(course)->isChecked(), course == SupportedGradeCourse::econ001);
        EXPECT_EQ(centrePixel(sheet->chip(course)).rgb() == tint(course).rgb(),
            course == SupportedGradeCourse::econ001);
    }

    // Tapping the chip already shown keeps the very same section.
    QWidget* shown = sheet->section();
    QTest::mouseClick(sheet->chip(SupportedGradeCourse::econ001), Qt::LeftButton);
    settle();
    EXPECT_EQ(sheet->section(), shown);
    EXPECT_TRUE(sheet->chip(SupportedGradeCourse::econ001)->isChecked());

    QTest::mouseClick(sheet->chip(SupportedGradeCourse::phil001t), Qt::LeftButton);
    settle();
    EXPECT_EQ(sheet->section()->objectName(), QStringLiteral("philosophy001TExplanation"));
    EXPECT_FALSE(sheet->chip(SupportedGradeCourse::econ001)->isChecked());

    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(page.window()->findChild<GradingExplanationView*>(), nullptr); // closed and gone
    EXPECT_EQ(page.selectedCourse(), SupportedGradeCourse::econ001);

    // Reopening starts on the page's course again; Esc closes it as well.
    sheet = openSheet(page);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->selectedCourse(), SupportedGradeCourse::econ001);
    QTest::keyClick(sheet, Qt::Key_Escape);
    settle();
    EXPECT_EQ(page.window()->findChild<GradingExplanationView*>(), nullptr);
}

TEST(GradingExplanationSheet, ANarrowSheetScrollsTheChipsSidewaysAndCutsNoText)
{
    for (SupportedGradeCourse course : kAllGradeCourses) {
        SCOPED_TRACE(rawValue(course).toStdString());
        GradingExplanationView sheet(course);
        sheet.resize(400, 700);
        sheet.show();
        settle();
        QScrollArea* chips = sheet.chipStrip();
        EXPECT_GT(chips->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(chips->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(sheet.scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        for (SupportedGradeCourse other : kAllGradeCourses)
            EXPECT_GE(sheet.chip(other)->width(), 102);
        // The content is taller than the window, and it fits the width: nothing sideways.
        EXPECT_GT(sheet.scrollArea()->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(sheet.scrollArea()->horizontalScrollBar()->maximum(), 0);
        for (QLabel* label : sheet.section()->findChildren<QLabel*>()) {
            if (!label->wordWrap())
                continue;
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            EXPECT_LE(label->geometry().right(), label->parentWidget()->contentsRect().right());
        }
    }
}

TEST(GradingExplanationSheet, AFourLineHeroDetailIsShownWholeBesideATopTile)
{
    const QString detail = QStringLiteral(
        "A detail long enough to need four lines in a narrow card, so that the hero must grow to hold all of "
        "it, line after line, without cutting the last words off at the bottom of the card at all.");
    QWidget* hero = explanationHero(SupportedGradeCourse::math27, QStringLiteral("Math 27"), detail);
    hero->resize(330, 60);
    hero->show();
    hero->resize(330, hero->heightForWidth(330));
    settle();
    QLabel* detailLabel = nullptr;
    for (QLabel* label : hero->findChildren<QLabel*>())
        if (label->text() == detail)
            detailLabel = label;
    ASSERT_NE(detailLabel, nullptr);
    const int lineHeight = detailLabel->fontMetrics().lineSpacing();
    EXPECT_GE(detailLabel->heightForWidth(detailLabel->width()), 4 * lineHeight);
    EXPECT_GE(detailLabel->height(), detailLabel->heightForWidth(detailLabel->width()));
    EXPECT_LE(detailLabel->mapTo(hero, QPoint(0, detailLabel->height())).y(), hero->height() - 17);
    auto* tile = hero->findChild<SymbolBadge*>();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->size(), QSize(52, 52));
    EXPECT_EQ(tile->mapTo(hero, QPoint(0, 0)).y(), 17);
    delete hero;
}

// Read by keys, as a document: a course chosen from the keyboard reads its guide's opening where
// the keyboard is; from there Tab (and Down) reach every block in the order it shows, each read as
// one line (every letter with its range, every weight with its share) and scrolled into view.
TEST(GradingExplanationSheet, TheGuideIsReadBlockByBlockByKeys)
{
    GradingExplanationView sheet(SupportedGradeCourse::cs35);
    sheet.resize(600, 500);
    sheet.show();
    sheet.activateWindow();
    QApplication::setActiveWindow(&sheet);
    settle();
    QAbstractButton* math = sheet.chip(SupportedGradeCourse::math27);
    math->setFocus();
    QTest::keyClick(math, Qt::Key_Space);
    settle();
    ASSERT_EQ(sheet.section()->objectName(), QStringLiteral("math27Explanation"));
    EXPECT_EQ(focusWords(math), QStringLiteral("MATH 027, Math 27 uses weighted categories. The tracker combines the graded "
                                               "categories using the Fall 2026 section 03/04 syllabus weights."));

    QStringList read;
    for (int step = 0; step < 60; ++step) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, step % 2 ? Qt::Key_Tab : Qt::Key_Down);
        focus = QApplication::focusWidget();
        if (!sheet.section()->isAncestorOf(focus)) {
            if (read.isEmpty())
                continue;  // the other chips
            break;
        }
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(focus);
        EXPECT_EQ(iface->role(), QAccessible::StaticText) << focus->objectName().toStdString();
        read.append(iface->text(QAccessible::Name));
        // Shown in the viewport where the keyboard is.
        const QRect shown(focus->mapTo(sheet.scrollArea()->viewport(), QPoint(0, 0)), focus->size());
        EXPECT_TRUE(sheet.scrollArea()->viewport()->rect().intersects(shown)) << read.last().toStdString();
    }
    for (const char* line : {"MATH 027, Math 27 uses weighted categories.", "COURSE WEIGHTS", "Homework, 20%. Two lowest dropped",
                             "Participation, +3%. Extra credit", "LETTER-GRADE ESTIMATE", "A, 90% and above",
                             "B, 80% to below 90%", "F, Below 60%"})
        EXPECT_TRUE(std::any_of(read.begin(), read.end(), [&](const QString& r) { return r.startsWith(QString::fromUtf8(line)); }))
            << line << "\n" << read.join(u'\n').toStdString();
    // In the order they show, the letter scale after the weights.
    EXPECT_LT(read.indexOf("Participation, +3%. Extra credit"), read.indexOf("A, 90% and above"));
    EXPECT_EQ(read.indexOf("A, 90% and above") + 1, read.indexOf("B, 80% to below 90%"));
}
