// The painted week grid and month page as a user drives them: taps on blocks and days, the
// month buttons, the day details sheet and its hand-off after it has closed.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

#include "calendar/views/event_row.h"
#include "calendar/views/month_day_details_sheet.h"
#include "calendar/views/monthly_schedule_view.h"
#include "calendar/views/week_grid.h"
#include "kit/painted_accessibility.h"
#include "calendar_fixtures.h"

using namespace calfixtures;

namespace {

// Meets on Mondays from 9:00 to 9:50, so it falls on 14 September and on each other Monday the
// tests show.
const Course kAlgo = course(QStringLiteral("CPSC 035"), QStringLiteral("Algorithms"), CourseAccent::blue,
                            {meeting(2, 540, 590)});

// Layout rectangles are in canvas coordinates with fractions; a mouse click needs whole pixels, so
// the centre is rounded.
QPoint centreOf(const QRectF& r)
{
    return r.center().toPoint();
}

}  // namespace

TEST(WeekGridView, TapsReachTheCallbacksAndTheLineTicksOnlyWhenShown)
{
    // The clock stands still at 10:15, so the place of the current time line can be checked as an
    // exact number.
    platform::FixedClock clock(nyTime(2026, 9, 14, 10, 15));
    WeekGridInputs in;
    in.days = week();
    in.events = makeScheduleEvents({choice(kAlgo)}, nyTime(2026, 9, 14));
    in.todoItems = {task(QStringLiteral("Essay"), nyTime(2026, 9, 15), 600, 660)};
    in.timeExclusions = {exclusion({2}, 720, 780)};
    QList<QString> picked;
    WeekGrid grid(
        in, [&](const ScheduleEvent& e) { picked << e.course.code; }, [&](const TodoItem& t) { picked << t.title; },
        clock);
    grid.setPlannerWidth(900);
    grid.resize(900, 100);
    grid.show();

    // The layout is read after the planner width and size are set, because the clicks below aim at
    // its rectangles.
    const WeekGridLayout L = grid.currentLayout();
    // Stops the test here if the class is missing, before index 0 is used.
    ASSERT_EQ(L.classes.size(), 1);
    QTest::mouseClick(grid.canvas(), Qt::LeftButton, {}, centreOf(L.classes[0].rect));
    QTest::mouseClick(grid.canvas(), Qt::LeftButton, {}, centreOf(L.tasks[0].rect));
    QTest::mouseClick(grid.canvas(), Qt::LeftButton, {}, centreOf(L.blockedTimes[0].rect));  // no action
    EXPECT_EQ(picked, (QList<QString>{QStringLiteral("CPSC 035"), QStringLiteral("Essay")}));

    // From the keyboard: Monday's class, Monday's blocked time (read, never opened), then
    // Tuesday's task.
    grid.canvas()->setFocus();
    // Return and Space both open a block, so the first key checks one and the last key the other.
    // The Space in between lands on the blocked time and must add nothing.
    QTest::keyClick(grid.canvas(), Qt::Key_Return);
    QTest::keyClick(grid.canvas(), Qt::Key_Right);
    QTest::keyClick(grid.canvas(), Qt::Key_Space);
    QTest::keyClick(grid.canvas(), Qt::Key_Right);
    QTest::keyClick(grid.canvas(), Qt::Key_Space);
    // The first two entries came from the mouse clicks, so only what the keys added is compared.
    EXPECT_EQ(picked.mid(2), (QList<QString>{QStringLiteral("CPSC 035"), QStringLiteral("Essay")}));

    // The grid is on screen by now, so being shown is not enough to start the timer: the inputs
    // must ask for the line as well.
    EXPECT_FALSE(grid.isIndicatorTimerActive());
    EXPECT_FALSE(grid.currentIndicator());
    in.showsCurrentTimeIndicator = true;
    grid.setInputs(in);
    EXPECT_TRUE(grid.isIndicatorTimerActive());
    // An assertion rather than an expectation, because the next check dereferences the optional.
    ASSERT_TRUE(grid.currentIndicator());
    // 10:15 is 3.25 hours after 7:00. With 56 pixels to the hour below a 48 pixel top, the line
    // lies at 48 + 182 = 230.
    EXPECT_DOUBLE_EQ(grid.currentIndicator()->line.center().y(), 48 + 3.25 * 56);
    // 944 is the 48 pixel top and 16 hours of 56 pixels.
    EXPECT_EQ(grid.height(), 944);  // fits: no scroll bar
}

TEST(WeekGridView, WideWindowsScrollInsteadOfSqueezingColumns)
{
    WeekGridInputs in;
    in.days = week();
    // Empty callbacks will do, as nothing is tapped in this test.
    WeekGrid grid(in, {}, {});
    grid.setPlannerWidth(800);
    grid.resize(500, 100);
    grid.show();
    // The canvas keeps the width that follows from the planner width of 800, although the window
    // is only 500 wide, so part of it must be scrolled to.
    EXPECT_EQ(grid.canvas()->width(), 664);
    EXPECT_GT(grid.height(), 944);  // room for the sideways scroll bar

    // With a narrow planner the canvas fills the 500 pixel window instead, and the height falls
    // back to exactly 944 because no scroll bar needs room.
    grid.setPlannerWidth(390);
    EXPECT_EQ(grid.canvas()->width(), 500);
    EXPECT_EQ(grid.height(), 944);
}

namespace {

// Plays the host of a month page: it builds the page and records each request the page makes,
// without acting on it. The callbacks capture this harness by address, so it must outlive the page
// and must not be moved or copied while one is in use. The tests declare it before the view, which
// makes the view go first.
struct MonthHarness {
    // Offsets in the order they were asked for: -1 for the previous month, 1 for the next.
    QList<int> monthChanges;
    int todayTaps = 0;
    QList<QString> opened;
    // This and the day below stay invalid date-times until the page asks the host to store a
    // value.
    QDateTime writtenMonth;
    QDateTime writtenDay;
    std::function<void()> probe;  // runs when the host is asked to open something
    // Wednesday 16 September is today for every page built here, whatever month it shows.
    platform::FixedClock clock{nyTime(2026, 9, 16, 9)};

    // The month given serves as both the displayed month and the selected day, so a page made for
    // 1 September starts with that day selected. The page is already shown when it is returned.
    std::unique_ptr<MonthlyScheduleView> make(const QDateTime& month, const QString& taskTitle = QStringLiteral("Essay"))
    {
        MonthScheduleData data;
        data.choices = {choice(kAlgo)};
        // Due on the same Monday as a class and without a time, so 14 September holds two items,
        // the task ahead of the class.
        data.todoItems = {task(taskTitle, nyTime(2026, 9, 14), std::nullopt, std::nullopt)};
        data.courses = {kAlgo};
        MonthlyScheduleCallbacks cb;
        cb.onSelectEvent = [this](const ScheduleEvent& e) {
            // The probe runs before the course is recorded, and only for events; picking a task
            // does not run it.
            if (probe)
                probe();
            opened << e.course.code;
        };
        cb.onSelectTodo = [this](const TodoItem& t) { opened << t.title; };
        cb.onChangeMonth = [this](int offset) { monthChanges << offset; };
        cb.onToday = [this] { ++todayTaps; };
        cb.setDisplayedMonth = [this](const QDateTime& m) { writtenMonth = m; };
        cb.setSelectedDay = [this](const QDateTime& d) { writtenDay = d; };
        auto view = std::make_unique<MonthlyScheduleView>(data, QSet<QString>{kAlgo.id()}, month, month, cb, clock);
        view->setPlannerHeight(820);
        view->resize(900, 800);
        view->show();
        return view;
    }
};

}  // namespace

TEST(MonthlyScheduleView, HeaderButtonsOnlyAskTheHost)
{
    MonthHarness h;
    auto view = h.make(nyTime(2026, 9, 1));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("month.title"))->text(), QStringLiteral("September 2026"));
    view->findChild<QAbstractButton*>(QStringLiteral("month.previous"))->click();
    view->findChild<QAbstractButton*>(QStringLiteral("month.next"))->click();
    view->findChild<QAbstractButton*>(QStringLiteral("month.today"))->click();
    // Each button reports once, and the Today button adds no month offset.
    EXPECT_EQ(h.monthChanges, (QList<int>{-1, 1}));
    EXPECT_EQ(h.todayTaps, 1);
    EXPECT_EQ(view->grid().monthDate(), QDate(2026, 9, 1));  // the host did not move it
    // Five week rows of 91.2 take 456 of the canvas's 520 pixels. The tolerance is there because
    // 91.2 has no exact binary form.
    EXPECT_NEAR(view->cellHeight(), 91.2, 1e-9);
    EXPECT_EQ(view->canvas()->height(), 520);
}

TEST(MonthlyScheduleView, TappingANeighbouringDayMovesTheMonthAndOpensItsSheet)
{
    MonthHarness h;
    auto view = h.make(nyTime(2026, 9, 1));
    const MonthGridLayout L = view->gridLayout();
    // The first cell is Monday 31 August.
    QTest::mouseClick(view->canvas(), Qt::LeftButton, {}, centreOf(L.cells[0]));
    // Two requests follow from one tap: the day itself, and the first of its month because that
    // month is not the one displayed.
    EXPECT_EQ(h.writtenDay, nyTime(2026, 8, 31));
    EXPECT_EQ(h.writtenMonth, nyTime(2026, 8, 1));
    // Unlike the header buttons, the tap moves the page's own grid at once, even though this host
    // only records the request.
    EXPECT_EQ(view->grid().monthDate(), QDate(2026, 8, 1));
    ASSERT_TRUE(view->presentedDay());
    ASSERT_TRUE(view->sheet());
    EXPECT_EQ(view->sheet()->windowTitle(), QStringLiteral("Monday, Aug 31"));
    // The class repeats each Monday and so falls on 31 August too; the task is due on 14 September
    // and is not counted.
    EXPECT_EQ(view->sheet()->findChild<QLabel*>(QStringLiteral("dayDetailsCount"))->text(), QStringLiteral("1 event"));

    // "Done" closes without opening anything.
    view->sheet()->findChild<QAbstractButton*>(QStringLiteral("dayDetailsDone"))->click();
    // Lets work queued by the close run before the page's state is checked.
    QApplication::processEvents();
    EXPECT_FALSE(view->presentedDay());
    EXPECT_TRUE(h.opened.isEmpty());
}

TEST(MonthlyScheduleView, APickedItemOpensOnlyAfterTheSheetHasGone)
{
    MonthHarness h;
    auto view = h.make(nyTime(2026, 9, 1));
    // Opens the day directly rather than by a click, so this test does not depend on where the
    // cell is painted.
    view->tapDay(nyTime(2026, 9, 14));
    MonthDayDetailsSheet* sheet = view->sheet();
    ASSERT_TRUE(sheet);
    // The untimed task comes first, then the class.
    ASSERT_EQ(sheet->entries().size(), 2);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("dayDetailsCount"))->text(), QStringLiteral("2 events"));
    auto* card = sheet->findChild<QAbstractButton*>(QStringLiteral("dayDetailsTask"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->accessibleName(), QStringLiteral("Edit Essay, due this day"));
    auto* row = sheet->findChild<EventRow*>();
    ASSERT_TRUE(row);
    // Starts empty so that two failures can be told apart from success: an empty optional is not
    // equal to false, so the check below fails if the host was never called as well as if the
    // sheet was still visible.
    std::optional<bool> sheetVisibleWhenOpened;
    // Reads the sheet while the host is being called, which needs the sheet object to exist still,
    // though hidden.
    h.probe = [&] { sheetVisibleWhenOpened = sheet->isVisible(); };
    // The point lies within the row, away from its edges.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(200, 20));
    // The host is called during this turn of the event loop, once the sheet has closed.
    QApplication::processEvents();
    EXPECT_EQ(h.opened, (QList<QString>{QStringLiteral("CPSC 035")}));
    EXPECT_EQ(sheetVisibleWhenOpened, false);
    EXPECT_FALSE(view->presentedDay());

    // A day without items: the empty state, and a task pick goes to the task editor.
    view->tapDay(nyTime(2026, 9, 15));
    ASSERT_TRUE(view->sheet());
    EXPECT_EQ(view->sheet()->findChild<QLabel*>(QStringLiteral("dayDetailsCount"))->text(), QStringLiteral("0 events"));
    EXPECT_TRUE(view->sheet()->findChild<QWidget*>(QStringLiteral("dayDetailsEmpty")));
    // Closes the sheet without a pick, so the list of opened items must not grow before the next
    // day is tapped.
    view->sheet()->reject();
    QApplication::processEvents();
    view->tapDay(nyTime(2026, 9, 14));
    // The probe still refers to the first sheet. That does not matter for a task, whose callback
    // leaves the probe alone; picking a class here would run it.
    view->sheet()->findChild<QAbstractButton*>(QStringLiteral("dayDetailsTask"))->click();
    QApplication::processEvents();
    EXPECT_EQ(h.opened, (QList<QString>{QStringLiteral("CPSC 035"), QStringLiteral("Essay")}));
}

TEST(CalendarAccessibility, PaintedItemsAreElementsOfTheirOwn)
{
    MonthHarness h;
    auto view = h.make(nyTime(2026, 9, 1));
    QAccessibleInterface* month = QAccessible::queryAccessibleInterface(view->canvas());
    ASSERT_TRUE(month);
    EXPECT_EQ(month->text(QAccessible::Name), QStringLiteral("Monthly calendar"));
    // Seven weekday headings come first, then five weeks of day cells, so day n of the grid is
    // child 7 + n.
    ASSERT_EQ(month->childCount(), 7 + 35);
    EXPECT_EQ(month->child(0)->text(QAccessible::Name), QStringLiteral("Mon"));
    // The first cell is 31 August, and 14 days later is 14 September.
    QAccessibleInterface* fourteenth = month->child(7 + 14);  // Monday 14 September
    EXPECT_EQ(fourteenth->text(kAccessibleIdentifierText), QStringLiteral("month.day.2026-09-14"));
    EXPECT_EQ(fourteenth->text(QAccessible::Name), QStringLiteral("Monday, September 14, 2026, 2 events"));
    EXPECT_EQ(fourteenth->text(QAccessible::Description), QStringLiteral("Show classes and tasks for this date"));
    EXPECT_EQ(fourteenth->role(), QAccessible::Button);
    // A press is answered first and done in the next turn, as a button's is.
    fourteenth->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The sheet must not exist yet: the press has returned, but its effect waits for the event
    // loop.
    EXPECT_FALSE(view->sheet());
    QApplication::processEvents();
    ASSERT_TRUE(view->sheet());
    EXPECT_EQ(view->sheet()->day(), nyTime(2026, 9, 14));
    view->sheet()->reject();
    QApplication::processEvents();

    QList<QString> picked;
    WeekGridInputs in;
    in.days = week();
    in.events = makeScheduleEvents({choice(kAlgo)}, nyTime(2026, 9, 14));
    WeekGrid grid(in, [&](const ScheduleEvent& e) { picked << e.course.code; }, {});
    grid.resize(700, 100);
    grid.show();
    QAccessibleInterface* week = QAccessible::queryAccessibleInterface(grid.canvas());
    QAccessibleInterface* block = nullptr;
    // Weekday headings and other elements have other roles, so the button found is the class, the
    // only block in these inputs.
    for (int i = 0; i < week->childCount(); ++i)
        if (week->child(i)->role() == QAccessible::Button)
            block = week->child(i);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->text(QAccessible::Name), QStringLiteral("Monday, Algorithms, 9:00 AM to 9:50 AM, Sci 101"));
    EXPECT_EQ(block->text(QAccessible::Description), QStringLiteral("Opens course details"));
    // Runs the same callback a click would, again in the next turn of the event loop, hence the
    // processing before the check.
    block->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    EXPECT_EQ(picked, QList<QString>{QStringLiteral("CPSC 035")});
}

namespace {

// Copies of what an element said at one moment. A list of them keeps its values when the canvas
// changes afterwards, so readings from before and after can be compared.
struct Element {
    QString name;
    QAccessible::Role role;
    bool focused;
    friend bool operator==(const Element&, const Element&) = default;
};

// What assistive technology reads of a painted view's elements now.
QList<Element> elements(QWidget* canvas)
{
    // Asks the canvas anew on each call, so the result reflects the state at that moment and not
    // an earlier one.
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(canvas);
    QList<Element> out;
    for (int i = 0; i < view->childCount(); ++i) {
        QAccessibleInterface* child = view->child(i);
        out.append({child->text(QAccessible::Name), child->role(), bool(child->state().focused)});
    }
    return out;
}

// Keeps the order of the elements. On the month page only day cells are buttons, so position 14
// among the buttons is the fifteenth cell, with the headings already left out.
QStringList names(const QList<Element>& list, QAccessible::Role role)
{
    QStringList out;
    for (const Element& e : list)
        if (e.role == role)
            out << e.name;
    return out;
}

// Gives the first focused element's name, or an empty string when none has the focus.
QString focusedName(QWidget* canvas)
{
    for (const Element& e : elements(canvas))
        if (e.focused)
            return e.name;
    return {};
}

}  // namespace

// The elements read as what is painted after every change, and the item the keyboard is on is the
// focused one. (A screen reader's view over the accessibility bus, which is told of each change,
// is the AT-SPI walk's.)
TEST(CalendarAccessibility, ElementsFollowWhatIsPaintedAndTheKeyboard)
{
    MonthHarness h;
    auto view = h.make(nyTime(2026, 9, 1));
    // (The first day cell is Monday 31 August.)
    EXPECT_EQ(names(elements(view->canvas()), QAccessible::Button).value(14),
              QStringLiteral("Monday, September 14, 2026, 2 events"));
    // October's grid runs from Monday 28 September to Sunday 1 November, again 35 cells, so 1
    // October is the button at position 3.
    view->setDisplayedMonth(nyTime(2026, 10, 1));
    const QList<Element> october = elements(view->canvas());
    EXPECT_EQ(october.size(), 7 + 35);
    EXPECT_EQ(names(october, QAccessible::Button).value(3), QStringLiteral("Thursday, October 1, 2026, 0 events"));
    // The tasks are dropped and the class stays. Position 14 is now 28 September plus 14 days, 12
    // October, with the class as its one event.
    view->setData(MonthScheduleData{{choice(kAlgo)}, {}, {kAlgo}, false}, {});
    EXPECT_EQ(names(elements(view->canvas()), QAccessible::Button).value(14),
              QStringLiteral("Monday, October 12, 2026, 1 event"));
    // The keyboard starts on the selected day (none in October: the first of the month).
    EXPECT_EQ(focusedName(view->canvas()), QString());
    // Qt gives a widget the keyboard focus only in the active window, so the window is activated
    // before the canvas asks for it.
    QApplication::setActiveWindow(view.get());
    view->canvas()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(focusedName(view->canvas()), QStringLiteral("Thursday, October 1, 2026, 0 events"));
    // Down moves one week, from the 1st to the 8th.
    QTest::keyClick(view->canvas(), Qt::Key_Down);
    EXPECT_EQ(focusedName(view->canvas()), QStringLiteral("Thursday, October 8, 2026, 0 events"));

    WeekGridInputs in;
    in.days = week();
    in.events = makeScheduleEvents({choice(kAlgo)}, nyTime(2026, 9, 14));
    in.todoItems = {task(QStringLiteral("Essay"), nyTime(2026, 9, 15), 600, 660)};
    WeekGrid grid(in, {}, {});
    grid.resize(900, 100);
    grid.show();
    // Blocks read from left to right through the week: Monday's class, then Tuesday's task from
    // 600 to 660 minutes, which is 10 to 11 AM.
    EXPECT_EQ(names(elements(grid.canvas()), QAccessible::Button),
              (QStringList{QStringLiteral("Monday, Algorithms, 9:00 AM to 9:50 AM, Sci 101"),
                           QStringLiteral("Tuesday, Task, Essay, 10 AM\u201311 AM")}));
    EXPECT_TRUE(names(elements(grid.canvas()), QAccessible::StaticText).contains(QStringLiteral("Mon 14")));
    // The next week, without the task.
    for (QDate& day : in.days)
        day = day.addDays(7);
    // Events carry their own dates, so moving the days is not enough; they are made again for the
    // week of 21 September.
    in.events = makeScheduleEvents({choice(kAlgo)}, nyTime(2026, 9, 21));
    grid.setInputs(in);
    const QList<Element> next = elements(grid.canvas());
    EXPECT_EQ(names(next, QAccessible::Button), QStringList{QStringLiteral("Monday, Algorithms, 9:00 AM to 9:50 AM, Sci 101")});
    EXPECT_TRUE(names(next, QAccessible::StaticText).contains(QStringLiteral("Mon 21")));
    // The old heading must be gone, not merely joined by the new one.
    EXPECT_FALSE(names(next, QAccessible::StaticText).contains(QStringLiteral("Mon 14")));
    // From block to block with the arrows; the focus leaves with the keyboard.
    in.todoItems = {task(QStringLiteral("Essay"), nyTime(2026, 9, 22), 600, 660)};
    // The task comes back on Tuesday of the new week, so the arrow key has a second block to move
    // to.
    grid.setInputs(in);
    QApplication::setActiveWindow(&grid);
    grid.canvas()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(focusedName(grid.canvas()), QStringLiteral("Monday, Algorithms, 9:00 AM to 9:50 AM, Sci 101"));
    QTest::keyClick(grid.canvas(), Qt::Key_Right);
    EXPECT_EQ(focusedName(grid.canvas()), QStringLiteral("Tuesday, Task, Essay, 10 AM\u201311 AM"));
    // Once the canvas loses the focus, no block may still claim it.
    grid.canvas()->clearFocus();
    EXPECT_EQ(focusedName(grid.canvas()), QString());
}

// The day details sheet's rows are buttons with their hints; pressed through accessibility, a row
// is picked as a tap picks it: the host opens it once the sheet has gone.
TEST(CalendarAccessibility, DayDetailsRowsAreButtons)
{
    MonthHarness h;
    auto view = h.make(nyTime(2026, 9, 1));
    view->tapDay(nyTime(2026, 9, 14));
    ASSERT_TRUE(view->sheet());
    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(
        view->sheet()->findChild<QAbstractButton*>(QStringLiteral("dayDetailsTask")));
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(view->sheet()->findChild<EventRow*>());
    // Both are checked before use: a lookup that finds no widget would otherwise end in a null
    // dereference below.
    ASSERT_TRUE(card && row);
    EXPECT_EQ(card->role(), QAccessible::Button);
    EXPECT_EQ(card->text(QAccessible::Name), QStringLiteral("Edit Essay, due this day"));
    EXPECT_EQ(card->text(QAccessible::Description), QStringLiteral("Opens task editor"));
    EXPECT_EQ(row->role(), QAccessible::Button);
    EXPECT_EQ(row->text(QAccessible::Description), QStringLiteral("Opens course details"));
    // Takes the path a tap takes, so the event loop must run before the host is called and the
    // page forgets the day.
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    EXPECT_EQ(h.opened, QList<QString>{QStringLiteral("CPSC 035")});
    EXPECT_FALSE(view->presentedDay());
}

TEST(CalendarViews, KeptImagesFollowEveryChange)
{
    // The appearance setting is shared by the whole process, so a value left by an earlier test
    // would change these pictures.
    testsupport::clearStandardDefaults();
    MonthHarness h;
    auto view = h.make(nyTime(2026, 9, 1));
    const QImage before = view->canvas()->grab().toImage();
    EXPECT_EQ(view->canvas()->grab().toImage(), before);  // nothing changed: the same picture
    // Only the selection moves, from the 1st to the 22nd; the items stay the same, and still the
    // kept image must be replaced.
    view->setSelectedDay(nyTime(2026, 9, 22));
    const QImage selected = view->canvas()->grab().toImage();
    EXPECT_NE(selected, before);
    // Compared with the picture just before it, so the difference comes from the removed items and
    // not from the selection.
    view->setData(MonthScheduleData{}, {});
    EXPECT_NE(view->canvas()->grab().toImage(), selected);

    WeekGridInputs in;
    in.days = week();
    in.events = makeScheduleEvents({choice(kAlgo)}, nyTime(2026, 9, 14));
    WeekGrid grid(in, {}, {});
    grid.resize(700, 100);
    const QImage light = grid.canvas()->grab().toImage();
    platform::UserDefaults::standard().set(QStringLiteral("appDarkMode"), true);
    // Lets the grid hear of the changed setting before it is painted again.
    QApplication::processEvents();
    EXPECT_NE(grid.canvas()->grab().toImage(), light);
    testsupport::clearStandardDefaults();
    in.events.clear();
    grid.setInputs(in);
    EXPECT_NE(grid.canvas()->grab().toImage(), light);
}

// A new week grid takes the frame painted last only when it shows the very same; any other is
// painted afresh (into the last frame's memory) and looks exactly as a first paint does.
TEST(CalendarViews, ANewWeekGridTakesTheLastFrameOnlyForTheSameContents)
{
    testsupport::clearStandardDefaults();
    // Has no meetings, so it adds no block of its own; it is there for a task to be attached to.
    const Course plum = course(QStringLiteral("MATH 027"), QStringLiteral("Linear Algebra"), CourseAccent::plum);
    WeekGridInputs base;
    base.days = week();
    base.events = makeScheduleEvents({choice(kAlgo)}, nyTime(2026, 9, 14));
    base.courses = {kAlgo, plum};
    base.todoItems = {task(QString::fromUtf8("Εργασία στη γραμμική άλγεβρα"), nyTime(2026, 9, 15), 600, 660,
                           kAlgo.id()),
                      task(QString::fromUtf8("期中考试复习"), nyTime(2026, 9, 16), 780, 840)};
    base.timeExclusions = {exclusion({3}, 720, 780, QStringLiteral("Sleep"))};
    const QDateTime monday = nyTime(2026, 9, 14, 6, 0);
    // Builds a new grid for each call, paints it and destroys it, so the only thing that can pass
    // from one call to the next is the frame kept outside the grid. The clock is declared before
    // the grid that uses it and so outlives it.
    const auto picture = [](const WeekGridInputs& in, const QDateTime& now) {
        platform::FixedClock clock(now);
        WeekGrid grid(in, {}, {}, clock);
        grid.setPlannerWidth(900);
        grid.resize(900, 100);
        return grid.canvas()->grab().toImage();
    };
    // An empty week. Painting it replaces the last frame, so the grid painted next cannot simply
    // take its own earlier picture.
    WeekGridInputs unrelated;
    unrelated.days = week();

    // One difference from the base inputs, and the time at which the changed grid is painted.
    struct Case {
        const char* name;
        std::function<void(WeekGridInputs&)> change;
        QDateTime now;
    };
    // Each case but the last alters one detail of the inputs; a task's time, for example, goes
    // from 780 to 795 minutes, or 1:00 to 1:15 PM. The last leaves the inputs alone and moves the
    // clock to Wednesday, so only the day counted as today differs.
    const QList<Case> cases = {
        {"a Greek title", [](WeekGridInputs& in) { in.todoItems[0].title = QString::fromUtf8("Άσκηση στη γραμμική άλγεβρα"); }, monday},
        {"a Chinese title", [](WeekGridInputs& in) { in.todoItems[1].title = QString::fromUtf8("期末"); }, monday},
        {"a task's course", [plum](WeekGridInputs& in) { in.todoItems[0].courseID = plum.id(); }, monday},
        {"a task's time", [](WeekGridInputs& in) { *in.todoItems[1].startMinutes += 15; }, monday},
        {"a low rating", [](WeekGridInputs& in) { in.highlightedLowRatedCourseIDs = {kAlgo.id()}; }, monday},
        {"a blocked time's label", [](WeekGridInputs& in) { in.timeExclusions[0].label = QStringLiteral("Nap"); }, monday},
        {"today", [](WeekGridInputs&) {}, nyTime(2026, 9, 16, 6, 0)},
    };
    const QImage original = picture(base, monday);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, so the base stays as it was for the later comparisons and cases.
        WeekGridInputs changed = base;
        c.change(changed);
        picture(unrelated, monday);
        // Painted right after the empty week, so this is what a first paint of the changed inputs
        // looks like.
        const QImage fresh = picture(changed, c.now);
        // If the change were not visible, the comparisons below could not tell a wrongly taken
        // frame from a right one.
        ASSERT_NE(fresh, original);
        // The last frame now shows the changed inputs, so the base must be painted afresh here.
        // The next two lines go there and back once more, so each picture is painted into memory
        // that just held the other.
        EXPECT_EQ(picture(base, monday), original);
        EXPECT_EQ(picture(changed, c.now), fresh);
        EXPECT_EQ(picture(base, monday), original);

        // Painted ahead in steps, the frame is the one a grid paints at once.
        picture(unrelated, monday);
        // The empty week was painted last, so the changed frame must not count as painted yet;
        // otherwise the steps below would prove nothing.
        EXPECT_FALSE(weekGridFrameIsPainted(changed, 900, 900, 1, c.now.date()));
        // The job object goes away when it has finished, which turns the guarded pointer null.
        // That is the sign the wait looks for, while it keeps the event loop running for the
        // steps.
        QPointer<QObject> job = paintWeekGridAhead(changed, 900, 900, 1, c.now.date());
        ASSERT_TRUE(QTest::qWaitFor([&] { return job.isNull(); }));
        EXPECT_TRUE(weekGridFrameIsPainted(changed, 900, 900, 1, c.now.date()));
        EXPECT_EQ(picture(changed, c.now), fresh);
    }
}

// A new month page takes the picture of the grid painted last only when it shows the very same.
TEST(CalendarViews, ANewMonthGridTakesTheLastPictureOnlyForTheSameContents)
{
    testsupport::clearStandardDefaults();
    MonthHarness h;
    const QDateTime september = nyTime(2026, 9, 1);
    // The page is a temporary that lives until the end of the full expression, so it is destroyed
    // once its picture has been taken and the next page starts anew.
    const auto picture = [](const std::unique_ptr<MonthlyScheduleView>& view) { return view->canvas()->grab().toImage(); };
    const QImage essay = picture(h.make(september));
    // Same month and day, only the task's title differs.
    EXPECT_NE(picture(h.make(september, QStringLiteral("Quiz"))), essay);
    EXPECT_EQ(picture(h.make(september)), essay);
    EXPECT_NE(picture(h.make(nyTime(2026, 10, 1))), essay);
    platform::UserDefaults::standard().set(QStringLiteral("appDarkMode"), true);
    QApplication::processEvents();
    // The contents equal the first page's; only the appearance has changed, so the light picture
    // must not be taken.
    const QImage dark = picture(h.make(september));
    EXPECT_NE(dark, essay);
    testsupport::clearStandardDefaults();
    QApplication::processEvents();
    // Back in the light appearance, the page must look as it did at the start, not like the dark
    // one painted last.
    EXPECT_EQ(picture(h.make(september)), essay);

    // Painted ahead in steps, the picture is the one a page paints at once, Greek titles included.
    const QString greek = QString::fromUtf8("Σύνοψη κεφαλαίου");
    const QImage fresh = picture(h.make(september, greek));
    // Puts another month's picture in place of the Greek one, so the check that it is not yet
    // painted can hold.
    picture(h.make(nyTime(2026, 10, 1)));
    // Repeats what the harness puts in its page, with the Greek title, because the picture is
    // found by its contents.
    MonthScheduleData data;
    data.choices = {choice(kAlgo)};
    data.todoItems = {task(greek, nyTime(2026, 9, 14), std::nullopt, std::nullopt)};
    data.courses = {kAlgo};
    // Taken from the harness's clock, 16 September, and not from the real date, so it agrees with
    // the page compared at the end.
    const QDate today = h.clock.now().toLocalTime().date();
    // 900 and 820 are the width and planner height the harness gives its pages.
    EXPECT_FALSE(monthGridIsPainted(data, september, september, 900, 820, 1, today));
    QPointer<QObject> job = paintMonthGridAhead(data, september, september, 900, 820, 1, today);
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.isNull(); }));
    EXPECT_TRUE(monthGridIsPainted(data, september, september, 900, 820, 1, today));
    EXPECT_EQ(picture(h.make(september, greek)), fresh);
}

// A new page takes the items of the grid built last only for the same timetable, tasks and month.
TEST(MonthlyScheduleView, KeptItemsAreTakenOnlyForTheSameTimetableTasksAndMonth)
{
    // Compares two maps from day to items by what matters to the page. With equal numbers of days,
    // a day missing from the second map shows up as an empty list of a different length. The ids
    // are compared first, so the second entry's task is only dereferenced once both are known to
    // have the same id.
    const auto same = [](const QHash<QDate, QList<MonthEntry>>& a, const QHash<QDate, QList<MonthEntry>>& b) {
        if (a.keys().size() != b.keys().size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const QList<MonthEntry> other = b.value(it.key());
            if (other.size() != it->size())
                return false;
            for (qsizetype i = 0; i < other.size(); ++i) {
                const MonthEntry& x = it->at(i);
                const MonthEntry& y = other[i];
                if (x.id() != y.id() || x.shortTitle() != y.shortTitle() || x.day() != y.day()
                    || (x.todo() && !(*x.todo() == *y.todo())))
                    return false;
            }
        }
        return true;
    };
    // Meets on Tuesdays from 10:00 to 10:50, so adding it fills days the base leaves to other
    // items.
    const Course plum = course(QStringLiteral("MATH 027"), QStringLiteral("Linear Algebra"), CourseAccent::plum,
                               {meeting(3, 600, 650)});
    MonthScheduleData base;
    base.choices = {choice(kAlgo)};
    base.todoItems = {task(QString::fromUtf8("Σύνοψη κεφαλαίου"), nyTime(2026, 9, 14)),
                      task(QString::fromUtf8("期中考试复习"), nyTime(2026, 9, 22), 600, 660)};
    base.courses = {kAlgo};
    const QDateTime september = nyTime(2026, 9, 1);
    struct Case {
        const char* name;
        std::function<void(MonthScheduleData&)> change;
        QDateTime month;
    };
    // The first case changes nothing, so kept items may be taken there and must still be right. In
    // the others a single task, the timetable or the month differs, and items taken from the first
    // page would be wrong.
    const QList<Case> cases = {
        {"nothing", [](MonthScheduleData&) {}, september},
        {"a Greek title", [](MonthScheduleData& d) { d.todoItems[0].title = QString::fromUtf8("Σύνοψη κεφαλαίων"); }, september},
        {"a task completed", [](MonthScheduleData& d) { d.todoItems[1].isCompleted = true; }, september},
        {"a due date", [](MonthScheduleData& d) { d.todoItems[1].dueDate = nyTime(2026, 9, 23); }, september},
        {"a task's time", [](MonthScheduleData& d) { d.todoItems[1].startMinutes = 540; }, september},
        {"a course added", [plum](MonthScheduleData& d) { d.choices.append(choice(plum)); }, september},
        {"the month", [](MonthScheduleData&) {}, nyTime(2026, 10, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built only so that its items are the last ones kept when the second page is made.
        MonthlyScheduleView first(base, {}, september, september, {});
        MonthScheduleData changed = base;
        c.change(changed);
        MonthlyScheduleView second(changed, {}, c.month, c.month, {});
        // The expected items are worked out directly from the changed data, so the check does not
        // rest on the page that may have reused some.
        EXPECT_TRUE(same(second.entriesByDay(), monthEntriesByDay(changed, MonthlyCalendar(c.month))));
    }
}

TEST(MonthlyScheduleView, TheKeyboardMovesAmongDaysAndOpensOne)
{
    MonthHarness h;
    auto view = h.make(nyTime(2026, 9, 1));
    view->setSelectedDay(nyTime(2026, 9, 16));
    view->canvas()->setFocus();
    QApplication::processEvents();
    // Down goes from the 16th to the 23rd, Left back to the 22nd, and Return opens that day.
    QTest::keyClick(view->canvas(), Qt::Key_Down);
    QTest::keyClick(view->canvas(), Qt::Key_Left);
    QTest::keyClick(view->canvas(), Qt::Key_Return);
    ASSERT_TRUE(view->sheet());
    EXPECT_EQ(view->sheet()->day(), nyTime(2026, 9, 22));
    EXPECT_EQ(h.writtenDay, nyTime(2026, 9, 22));
    view->sheet()->reject();
}

// In a grid that scrolls sideways, the block the keyboard moves to scrolls into view.
TEST(WeekGridView, TheKeyboardsBlockScrollsIntoView)
{
    WeekGridInputs in;
    in.days = week();
    // Monday's class and Sunday's lie in the first and last columns of a week that starts on
    // Monday, as far apart as the grid allows.
    in.events = makeScheduleEvents({choice(course(QStringLiteral("CPSC 035"), QStringLiteral("Algorithms"),
                                                  CourseAccent::blue, {meeting(2, 540, 590), meeting(1, 540, 590)}))},
                                   nyTime(2026, 9, 14));
    WeekGrid grid(in, {}, {});
    grid.setPlannerWidth(800);
    grid.resize(400, 100);
    grid.show();
    QApplication::setActiveWindow(&grid);
    auto* scroll = grid.findChild<QScrollArea*>();
    // Without something to scroll, both blocks would be visible and the test would show nothing.
    ASSERT_GT(scroll->horizontalScrollBar()->maximum(), 0);
    const WeekGridLayout L = grid.currentLayout();
    ASSERT_EQ(L.classes.size(), 2);
    // Maps the block from the canvas to the viewport at each call, so the answer follows the
    // scroll position. A block that is only partly visible does not count.
    const auto shows = [&](const QRectF& block) {
        const QRect inViewport(grid.canvas()->mapTo(scroll->viewport(), block.topLeft().toPoint()), block.size().toSize());
        return scroll->viewport()->rect().contains(inViewport);
    };
    // The order of the classes in the layout is not relied on; column 0 is Monday.
    const QRectF monday = L.classes[0].column == 0 ? L.classes[0].rect : L.classes[1].rect;
    const QRectF sunday = L.classes[0].column == 0 ? L.classes[1].rect : L.classes[0].rect;
    EXPECT_TRUE(shows(monday));
    EXPECT_FALSE(shows(sunday));
    grid.canvas()->setFocus();
    QTest::keyClick(grid.canvas(), Qt::Key_Right);  // Monday's class, then Sunday's
    EXPECT_TRUE(shows(sunday));
    // Moving back must scroll the other way too, as Monday's block has left the view by now or
    // must at least be shown whole again.
    QTest::keyClick(grid.canvas(), Qt::Key_Left);
    EXPECT_TRUE(shows(monday));
}
