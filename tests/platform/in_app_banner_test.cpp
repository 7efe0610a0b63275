// The banner that replaces the desktop's notification bubble: at the top of the main window, in a
// window of its own above a sheet or message box, never inside one.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/notifications/in_app_banner.h"

using platform::InAppBanner;


TEST(InAppBanner, ShowsAtTheTopOfTheMainWindowAboveAnOpenBox)
{
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("Planner"));
    window.setCentralWidget(new QLabel(QStringLiteral("planner")));
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Over the main window itself, then with a window-modal box open over a widget inside it and
    // holding the keyboard, as the reminder demonstration's box does.
    for (const bool withBox : {false, true}) {
        SCOPED_TRACE(withBox);
        QPointer<QMessageBox> box;
        if (withBox) {
            box = new QMessageBox(QMessageBox::Information, QStringLiteral("Reminder demonstration"),
                                  QStringLiteral("A sample reminder comes in a second."), QMessageBox::Ok,
                                  window.centralWidget());
            box->setWindowModality(Qt::WindowModal);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == box; }));
        } else {
            QApplication::setActiveWindow(&window);
        }
        EXPECT_EQ(InAppBanner::hostWindow(), &window);

        InAppBanner* banner = InAppBanner::show(QStringLiteral("CPSC 035 starts in 15 minutes"),
                                                QStringLiteral("Science Center 101"));
        ASSERT_EQ(InAppBanner::current(), banner);
        EXPECT_TRUE(banner->isWindow());
        EXPECT_EQ(banner->windowType(), Qt::ToolTip);  // stacked above ordinary windows and dialogs
        if (box) {
            EXPECT_FALSE(box->isAncestorOf(banner));
        }
        const QRect content(window.centralWidget()->mapToGlobal(QPoint(0, 0)), window.centralWidget()->size());
        const QRect placed(banner->mapToGlobal(QPoint(0, 0)), banner->size());
        EXPECT_EQ(placed.top(), content.top() + 12);
        EXPECT_NEAR(placed.center().x(), content.center().x(), 1);
        EXPECT_TRUE(content.contains(placed));
        // The box keeps the keyboard.
        QTest::qWait(20);
        EXPECT_EQ(QApplication::activeWindow(), withBox ? static_cast<QWidget*>(box.data()) : &window);
        banner->close();
        if (box)
            box->close();
        EXPECT_TRUE(QTest::qWaitFor([] { return InAppBanner::current() == nullptr; }));
    }
}

TEST(InAppBanner, WithoutAWindowItShowsAtTheTopOfTheScreen)
{
    ASSERT_EQ(InAppBanner::hostWindow(), nullptr);
    InAppBanner* banner = InAppBanner::show(QStringLiteral("Today"), QString());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(banner->geometry().top(), area.top() + 16);
    EXPECT_EQ(banner->geometry().right(), area.right() - 16 - 1);
    banner->close();
}
