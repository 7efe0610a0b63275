// The planner window from an empty store to a saved timetable through the screenshot import: the
// set-up choice, the import choice, the import screen reading a drawn registrar grid with the real
// engine, the review, and Save; the planner stores and shows exactly the sections drawn. With
// TAMBER_SCREENSHOT_DIR set it also saves the screen at the review, light and dark, for a person
// to look at (run it under Xvfb with QT_QPA_PLATFORM=xcb to see the real window system).
#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "catalog/course_catalog.h"
#include "kit/form_controls.h"
#include "platform/defaults/user_defaults.h"
#include "setup/import_rows.h"
#include "setup/imported_timetable_selection.h"
#include "setup/screenshot_timetable_import_view.h"
#include "shell/app_style.h"
#include "shell/planner_controller.h"
#include "timetable_grid_drawer.h"
#include "window_fixture.h"

namespace {

QSet<QString> keys(const QList<ScheduledCourseChoice>& choices)
{
    QSet<QString> out;
    for (const ScheduledCourseChoice& c : choices)
        out.insert(c.course.id() + u'#' + c.option.id);
    return out;
}

}  // namespace

TEST(ScreenshotImportWindow, SetupChoiceToSavedTimetableThroughTheRealScreen)
{
    // A light PNG of four courses that the engine reads in about a second.
    const TimetableGridFixture f = standardTimetableGridFixtures(CourseCatalog::courses(), 3)[2];
    QList<ScheduledCourseChoice> drawn;
    for (const TimetableGridSection& s : f.sections)
        drawn.append({s.course, s.option});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("timetable.png"));
    ASSERT_TRUE(drawTimetableGrid(f.sections, f.style).save(path));

    shelltest::Window w;
    ASSERT_EQ(w.content().shownScreen(), PlannerScreen::setupChoice);
    w.click(QStringLiteral("addCurrentTimetable"));
    ASSERT_EQ(w.content().shownScreen(), PlannerScreen::importChoice);
    w.click(QStringLiteral("screenshotImport"));
    ASSERT_EQ(w.content().shownScreen(), PlannerScreen::screenshotImport);

    auto* view = w.content().findChild<ScreenshotTimetableImportView*>();
    ASSERT_NE(view, nullptr);
    QStringList folders;
    view->setFileChooser([&](QWidget*, const QString& folder) -> ScreenshotTimetableImportView::FileChoice {
        folders.append(folder);
        return path;
    });
    QSignalSpy finished(view, &ScreenshotTimetableImportView::recognitionFinished);
    w.click(QStringLiteral("choosePhoto"));
    ASSERT_TRUE(finished.count() > 0 || finished.wait(60000));
    w.settle();
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(folders[0], QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    ASSERT_FALSE(view->recognitionError()) << qPrintable(*view->recognitionError());
    ASSERT_EQ(view->reviewRows().size(), drawn.size());
    if (const QString shots = qEnvironmentVariable("TAMBER_SCREENSHOT_DIR"); !shots.isEmpty()) {
        // The window's own background follows the mode through the application style, as in the program.
        applyAppStyle(*qApp);
        auto& standard = platform::UserDefaults::standard();
        for (const bool dark : {false, true}) {
            standard.set(QStringLiteral("appDarkMode"), dark);
            w.settle();
            QTest::qWait(300);
            auto* scroll = view->findChild<QScrollArea*>();
            for (const bool bottom : {false, true}) {
                scroll->verticalScrollBar()->setValue(bottom ? scroll->verticalScrollBar()->maximum() : 0);
                QTest::qWait(100);
                w.window->screen()->grabWindow(w.window->winId()).save(QStringLiteral("%1/screenshot-import-review-%2-%3.png")
                                                           .arg(shots, dark ? "dark" : "light", bottom ? "bottom" : "top"));
            }
        }
        standard.remove(QStringLiteral("appDarkMode"));
        w.settle();
    }

    // Every section the recognizer is unsure of is confirmed from its menu, as drawn.
    for (CourseOptionPickerRow* row : view->reviewRows()) {
        if (view->confirmedCourseIDs().contains(row->course().id()))
            continue;
        const auto truth = std::find_if(drawn.cbegin(), drawn.cend(),
                                        [&](const ScheduledCourseChoice& c) { return c.course.id() == row->course().id(); });
        ASSERT_NE(truth, drawn.cend()) << qPrintable(row->course().code);
        const QString title = ImportedTimetableSelection::menuTitle(truth->option);
        const QList<QAction*> actions = row->sectionMenu()->actions();
        const auto action = std::find_if(actions.cbegin(), actions.cend(), [&](QAction* a) { return a->text() == title; });
        ASSERT_NE(action, actions.cend()) << qPrintable(title);
        (*action)->trigger();
    }
    ASSERT_TRUE(view->saveButton()->isEnabled()) << qPrintable(view->hintText());
    w.click(QStringLiteral("saveRecognizedTimetable"));

    EXPECT_EQ(w.content().shownScreen(), PlannerScreen::home);
    const std::optional<SavedSchedule> stored =
        SavedSchedule::decode(w.defaults.store().string(QStringLiteral("savedSchedule")));
    ASSERT_TRUE(stored);
    const auto resolved = stored->resolvedChoices(CourseCatalog::coursesByID());
    ASSERT_TRUE(resolved);
    EXPECT_EQ(keys(*resolved), keys(drawn));
    EXPECT_EQ(w.planner().state().selectedCourseIDs.size(), drawn.size());
    EXPECT_FALSE(w.planner().state().events.isEmpty());
}
