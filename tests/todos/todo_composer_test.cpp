// The composer's controls as a user sees them: ink labels with their symbols, the tag menu across
// the card, and a due-day calendar whose weeks start on Monday like the app's other calendars.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QImage>
#include <QTest>

#include "catalog/app_theme.h"
#include "kit/date_picker.h"
#include "kit/option_controls.h"
#include "support/menu_popups.h"
#include "todos/views/todo_list_view.h"
#include "todo_fixtures.h"

using namespace todofixtures;

namespace {

// Pixels of `image` within a small distance of `color` (text and symbols are antialiased, so
// only their solid cores match).
int pixelsNear(const QImage& image, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are added up: a pixel off by 11 in each channel sums
            // to 33 and counts, while one off by 12 in each reaches 36 and does not.
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) + std::abs(c.blue() - color.blue()) < 36)
                ++count;
        }
    return count;
}

// The calendar opens in a window of its own, outside the page, so the search goes through the
// top-level windows. Hidden ones remain in that list, hence both visibility checks. Null means
// that no calendar is open.
QCalendarWidget* openCalendar()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            if (auto* calendar = top->findChild<QCalendarWidget*>(); calendar && calendar->isVisible())
                return calendar;
    return nullptr;
}

class TodoComposerControls : public ::testing::Test {
protected:
    QList<TodoItem> items;
    QList<TodoTag> tags{TodoTag{QUuid::createUuid(), QStringLiteral("Exam"), TodoTagColor::coral}};
    // A Monday afternoon. The time of day shows that due days are set to the start of the day and
    // not to the current time.
    platform::FixedClock clock{testsupport::nyTime(2026, 12, 14, 15, 30)};

    // The page is shown and its events run, so sizes, clicks and grabs work on a finished layout.
    // It writes to the fixture's lists, so it must not outlive the test.
    std::unique_ptr<TodoListView> makePage()
    {
        auto page = std::make_unique<TodoListView>(bindingOver(items), bindingOver(tags), QList<Course>{cpsc035(), math027()},
                                                   std::nullopt, [] {}, clock);
        page->resize(700, 1200);
        page->show();
        QApplication::processEvents();
        return page;
    }
};

}  // namespace

TEST_F(TodoComposerControls, MenusAndSwitchAreInkWithTheirSymbols)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Declared before the page, so the theme is in place when the page is built and is still
        // there when the page is destroyed at the end of the pass.
        testsupport::ThemeScope scope(rawValue(AppTheme::forest), dark);
        auto page = makePage();
        auto* course = page->findChild<MenuPicker*>(QStringLiteral("todoComposerCourse"));
        auto* tagMenu = page->findChild<MenuPicker*>(QStringLiteral("todoComposerTags"));
        auto* schedule = page->findChild<QAbstractButton*>(QStringLiteral("todoComposerSchedule"));
        ASSERT_TRUE(course && tagMenu && schedule);
        EXPECT_EQ(course->property("leadingSymbol").toString(), "book.closed.fill");
        EXPECT_EQ(tagMenu->property("leadingSymbol").toString(), "tag");
        EXPECT_EQ(schedule->property("symbol").toString(), "calendar.badge.plus");
        for (MenuPicker* menu : {course, tagMenu}) {
            const QImage face = menu->grab().toImage();
            // A handful of solid ink pixels is enough to prove the label is drawn in ink, but a
            // single accent pixel fails the check below.
            EXPECT_GT(pixelsNear(face, AppPalette::ink()), 4) << menu->objectName().toStdString();
            EXPECT_EQ(pixelsNear(face, AppPalette::accent()), 0) << menu->objectName().toStdString();
        }
        // The tag menu spans the card, its label at the leading edge.
        QWidget* card = page->findChild<QWidget*>(QStringLiteral("todoComposer"));
        // 24 is a margin of 12 on either side. With the left edge at 12, as checked next, the
        // right margin is 12 as well.
        EXPECT_EQ(tagMenu->width(), card->width() - 24);
        EXPECT_EQ(tagMenu->mapTo(card, QPoint()).x(), 12);
    }
}

TEST_F(TodoComposerControls, TagMenuShowsTagNamesAsWritten)
{
    // Added before the page is built. An unescaped "&" in a menu text would be taken as a shortcut
    // mark and vanish from the label.
    tags.append(TodoTag{QUuid::createUuid(), QStringLiteral("Lab & review"), TodoTagColor::blue});
    auto page = makePage();
    auto* tagMenu = page->findChild<MenuPicker*>(QStringLiteral("todoComposerTags"));
    ASSERT_NE(tagMenu, nullptr);
    EXPECT_EQ(testsupport::shownMenuItems([&] { tagMenu->click(); }), (QStringList{"Exam", "Lab & review"}));
}

TEST_F(TodoComposerControls, DueDayPickerStartsWeeksOnMondayAndPicksTheDay)
{
    auto page = makePage();
    auto* due = page->findChild<QWidget*>(QStringLiteral("todoComposerDue"));
    ASSERT_TRUE(due);
    EXPECT_FALSE(qobject_cast<QDateEdit*>(due));
    // The app's own date text, not the stock short form ("12/14/26").
    EXPECT_EQ(due->accessibleName(), "Due");
    EXPECT_EQ(due->accessibleDescription(), "Dec 14, 2026");

    QTest::mouseClick(due, Qt::LeftButton, {}, due->rect().center());
    QCalendarWidget* calendar = openCalendar();
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 14));

    // Escape leaves the day as it was.
    QTest::keyClick(calendar->window(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(openCalendar());
    EXPECT_EQ(page->model().selectedDueDate, testsupport::nyTime(2026, 12, 14));

    // A picked day becomes the next task's due day, at its start.
    QTest::mouseClick(due, Qt::LeftButton, {}, due->rect().center());
    // Looked up again after the second click, since the earlier pointer belongs to the window that
    // was closed.
    calendar = openCalendar();
    ASSERT_TRUE(calendar);
    calendar->setSelectedDate(QDate(2026, 12, 18));
    // setSelectedDate() only moves the selection and does not emit clicked(). The signal is sent
    // by hand to stand for the user's click, which is what sets the day and closes the window.
    emit calendar->clicked(QDate(2026, 12, 18));
    QApplication::processEvents();
    EXPECT_FALSE(openCalendar());
    EXPECT_EQ(due->accessibleDescription(), "Dec 18, 2026");
    // The title goes straight into the model, while the due day is left as the picker set it. The
    // added task therefore shows that the pick reached the model and not just the picker's text.
    page->model().newItemTitle = QStringLiteral("Final review");
    ASSERT_TRUE(page->model().addItem());
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].dueDate, testsupport::nyTime(2026, 12, 18));
}

// For a person to look at; runs only when asked to:
// TAMBER_SCREENSHOT_DIR=/tmp/shots tests_todos --gtest_filter='*ComposerScreenshots*'
TEST_F(TodoComposerControls, ComposerScreenshots)
{
    const QString folder = qEnvironmentVariable("TAMBER_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TAMBER_SCREENSHOT_DIR to write screenshots";
    for (const bool dark : {false, true}) {
        testsupport::ThemeScope scope(rawValue(AppTheme::forest), dark);
        for (const int width : {1180, 700}) {
            auto page = makePage();
            page->resize(width, 1200);
            QApplication::processEvents();
            QWidget* card = page->findChild<QWidget*>(QStringLiteral("todoComposer"));
            // Has no extension because two files share it: the card's picture and the calendar's.
            const QString name = QStringLiteral("%1/composer-%2-%3").arg(folder, dark ? "dark" : "light").arg(width);
            card->grab().save(name + ".png");
            auto* due = page->findChild<CompactDatePicker*>(QStringLiteral("todoComposerDue"));
            due->openCalendar();
            QApplication::processEvents();
            // The calendar is a separate window that a grab of the card does not include, so it is
            // saved on its own. It is closed before the page it belongs to is destroyed at the end
            // of the pass.
            due->calendar()->window()->grab().save(name + "-calendar.png");
            due->calendar()->window()->close();
        }
    }
}
