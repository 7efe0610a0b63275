/*
 * Checks that the main window opens with its title, size and lower size limit, and that the
 * application's style and palette follow the stored theme settings.
 */
#include <QApplication>
#include <QStyle>
#include <gtest/gtest.h>

#include "platform/defaults/user_defaults.h"
#include "shell/app_style.h"
#include "shell/main_window.h"

TEST(MainWindow, OpensAtItsDesktopSizeWithAMinimum)
{
    MainWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("TamberPlan"));
    EXPECT_EQ(window.size(), QSize(1180, 820));
    EXPECT_EQ(window.minimumSize(), QSize(640, 520));
    // Qt holds a resize to the minimum in each dimension, so asking for 300 by 200 gives 640 by
    // 520.
    window.resize(300, 200);
    EXPECT_EQ(window.size(), QSize(640, 520));
}

TEST(AppStyle, UsesFusionAndTheThemePalette)
{
    applyAppStyle(*qApp);
    EXPECT_EQ(qApp->style()->name().toLower(), QStringLiteral("fusion"));
    // Canvas of the classic light theme behind windows, white cards for inputs.
    EXPECT_EQ(qApp->palette().color(QPalette::Window), QColor::fromRgbF(0.965f, 0.961f, 0.937f));
    EXPECT_EQ(qApp->palette().color(QPalette::Base), QColor(Qt::white));

    // A theme or mode change made anywhere reaches the application palette at once.
    auto& store = platform::UserDefaults::standard();
    // The palette is read straight after each write, with no event loop turn between, so the
    // change has to arrive synchronously.
    store.set(QStringLiteral("appDarkMode"), true);
    EXPECT_EQ(qApp->palette().color(QPalette::Window), QColor::fromRgbF(0.055f, 0.06f, 0.065f));
    store.set(QStringLiteral("appTheme"), QStringLiteral("ocean"));
    EXPECT_EQ(qApp->palette().color(QPalette::Highlight), QColor::fromRgbF(0.28f, 0.67f, 0.96f));
    // The standard store is shared by the process, so both keys are removed to bring the light
    // palette back for later tests.
    store.remove(QStringLiteral("appTheme"));
    store.remove(QStringLiteral("appDarkMode"));
    EXPECT_EQ(qApp->palette().color(QPalette::Window), QColor::fromRgbF(0.965f, 0.961f, 0.937f));
}
