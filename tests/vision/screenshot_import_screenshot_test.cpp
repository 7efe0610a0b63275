// Imports a drawn registrar grid through the screenshot import screen with the real engine and
// renders the review to PNG files for a person to look at; runs only when asked to:
// TAMBER_SCREENSHOT_DIR=/tmp/shots tests_vision --gtest_filter='*ImportScreenshots*'
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "catalog/course_catalog.h"
#include "platform/defaults/user_defaults.h"
#include "setup/screenshot_timetable_import_view.h"
#include "timetable_grid_drawer.h"

// Reads one drawn grid four times, once per theme and width, and saves each finished review as a
// picture. The grid is drawn once to a temporary file, and each pass builds a new view, waits for
// its recognition to finish and grabs it. Nothing checks which courses were matched.
TEST(ImportScreenshots, ReviewLightDarkWideNarrow)
{
    const QString folder = qEnvironmentVariable("TAMBER_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TAMBER_SCREENSHOT_DIR to write screenshots";
    const TimetableGridFixture f = standardTimetableGridFixtures(CourseCatalog::courses(), 4)[2];
    QTemporaryDir dir;
    const QString path = dir.filePath("grid.png");
    ASSERT_TRUE(drawTimetableGrid(f.sections, f.style).save(path));
    auto& defaults = platform::UserDefaults::standard();
    for (const bool dark : {false, true}) {
        // Set before the view is built and the canvas colour is read, so both can follow the theme
        // of this pass.
        defaults.set("appDarkMode", dark);
        for (const int width : {760, 360}) {
            ScreenshotTimetableImportView view(CourseCatalog::courses(), [] {}, [](const QList<ScheduledCourseChoice>&) {});
            view.setAutoFillBackground(true);
            QPalette palette = view.palette();
            palette.setColor(QPalette::Window, AppPalette::canvas());
            view.setPalette(palette);
            view.resize(width, 1500);
            view.show();
            // The spy must listen before the file is chosen, or a signal sent early would be
            // missed and the wait would run its full 60 seconds.
            QSignalSpy finished(&view, &ScreenshotTimetableImportView::recognitionFinished);
            view.chooseFile(path);
            ASSERT_TRUE(finished.wait(60000));
            QApplication::processEvents();
            // The dark, narrow pass gives screenshot-import-dark-360.png, so no pass overwrites
            // another.
            const QString name = QStringLiteral("%1/screenshot-import-%2-%3.png").arg(folder, dark ? "dark" : "light").arg(width);
            view.grab().save(name);
        }
    }
    defaults.remove("appDarkMode");
}
