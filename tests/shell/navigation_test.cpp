// Week, month, day and page navigation driven on a planner over a store of its own.
#include <gtest/gtest.h>

#include "shell/agenda_page.h"
#include "shell/planner_navigation.h"
#include "shell_fixtures.h"

using shelltest::Planner;
using testsupport::nyTime;
namespace nav = PlannerNavigation;

namespace {

// The date of an instant depends on the zone: 22:00 in New York on 9 September is already 10
// September in UTC. Converting first keeps the comparisons independent of the zone a QDateTime
// carries.
QDate day(const QDateTime& t)
{
    return t.toTimeZone(testsupport::newYork()).date();
}

}  // namespace

TEST(WeekNavigation, OnlyThisWeekAndNextWeek)
{
    Planner p(shelltest::weekdayChoices(3));
    ASSERT_FALSE(p->state().events.isEmpty());
    const QDate monday(2026, 9, 7);
    EXPECT_EQ(day(p->state().weekStart), monday);
    // The spy is attached after the planner is set up, so it counts only signals from the
    // navigation calls below.
    QSignalSpy changes(p.controller.get(), &PlannerController::stateChanged);

    nav::navigateWeek(*p, -1);  // before the current week: refused
    nav::navigateWeek(*p, 2);   // two ahead: refused whole, not shortened
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(nav::isViewingCurrentWeek(*p));

    nav::navigateWeek(*p, 1);
    EXPECT_EQ(day(p->state().weekStart), monday.addDays(7));
    // Next week's events must lie from Monday 14 to Sunday 20 September, both included.
    for (const ScheduleEvent& e : p->state().events) {
        EXPECT_GE(day(e.start), monday.addDays(7));
        EXPECT_LE(day(e.start), monday.addDays(13));
    }
    // The limit is measured from the current week, not from the week shown: one more step from
    // next week would be two weeks ahead.
    nav::navigateWeek(*p, 1);  // past next week: refused
    EXPECT_EQ(day(p->state().weekStart), monday.addDays(7));
    nav::navigateWeek(*p, -1);
    EXPECT_TRUE(nav::isViewingCurrentWeek(*p));
}

TEST(WeekNavigation, KeepsTheSelectedWeekdayWithinTheAgendasDays)
{
    struct Case {
        QDate selected;
        bool weekends;
        QDate expected;
    };
    const Case cases[] = {
        {QDate(2026, 9, 9), true, QDate(2026, 9, 16)},    // Wednesday stays Wednesday
        {QDate(2026, 9, 12), true, QDate(2026, 9, 19)},   // Saturday stays Saturday with weekends
        {QDate(2026, 9, 12), false, QDate(2026, 9, 18)},  // …and becomes Friday without them
    };
    for (const Case& c : cases) {
        // Each case needs a new planner that starts in the current week, because a second step
        // forward from next week would be refused.
        Planner p;
        // The setting is stored before the step, since the weekday that gets selected depends on
        // it. Without weekends, Saturday 12 September would land on Saturday 19, so the selection
        // falls back to Friday 18.
        p.defaults.store().set(QStringLiteral("includeWeekendsInAgenda"), c.weekends);
        p->mutate(PlannerAnimation::none,
                  [&](PlannerState& s) { s.selectedDay = nyTime(c.selected.year(), c.selected.month(), c.selected.day()); });
        nav::navigateWeek(*p, 1);
        EXPECT_EQ(day(p->state().selectedDay), c.expected) << c.selected.toString(Qt::ISODate).toStdString();
    }
}

TEST(MonthNavigation, StepsWithoutLimitAndClampsTheDay)
{
    Planner p;
    // Puts the planner directly on a month, held as its first day, and on a selected day, so that
    // each step starts from a known state.
    auto show = [&](QDate month, QDate selected) {
        p->mutate(PlannerAnimation::none, [&](PlannerState& s) {
            s.displayedMonth = nyTime(month.year(), month.month(), 1);
            s.selectedMonthDay = nyTime(selected.year(), selected.month(), selected.day());
        });
    };
    // A day the next month lacks becomes that month's last day: 31 January gives 28 February in
    // 2026 and 29 in the leap year 2028, while 15 March simply becomes 15 April.
    show(QDate(2026, 1, 1), QDate(2026, 1, 31));
    nav::navigateMonth(*p, 1);
    EXPECT_EQ(day(p->state().displayedMonth), QDate(2026, 2, 1));
    EXPECT_EQ(day(p->state().selectedMonthDay), QDate(2026, 2, 28));
    show(QDate(2028, 1, 1), QDate(2028, 1, 31));
    nav::navigateMonth(*p, 1);
    EXPECT_EQ(day(p->state().selectedMonthDay), QDate(2028, 2, 29));
    show(QDate(2026, 3, 1), QDate(2026, 3, 15));
    nav::navigateMonth(*p, 1);
    EXPECT_EQ(day(p->state().selectedMonthDay), QDate(2026, 4, 15));

    // On the month page the week commands step months, back across years as well.
    nav::navigate(*p, SchedulePage::month);
    show(QDate(2026, 1, 1), QDate(2026, 1, 10));
    nav::navigateWeek(*p, -1);
    EXPECT_EQ(day(p->state().displayedMonth), QDate(2025, 12, 1));
    EXPECT_TRUE(nav::isViewingCurrentWeek(*p));  // the week did not move

    // The jump goes from December 2025 straight to the planner's own month and selects its today,
    // 9 September 2026. The whole date and time is compared here, not only the date.
    nav::showCurrentMonth(*p);
    EXPECT_EQ(day(p->state().displayedMonth), QDate(2026, 9, 1));
    EXPECT_EQ(p->state().selectedMonthDay, nyTime(2026, 9, 9));
}

TEST(PageNavigation, RemembersEachTabsLastPageAndIgnoresTheShownPage)
{
    Planner p(shelltest::weekdayChoices(2));
    QSignalSpy changes(p.controller.get(), &PlannerController::stateChanged);
    nav::navigate(*p, SchedulePage::agenda);  // already shown: nothing, no animation
    EXPECT_EQ(changes.count(), 0);
    nav::navigate(*p, SchedulePage::month);
    nav::navigate(*p, SchedulePage::grades);
    nav::navigate(*p, SchedulePage::map);  // the map changes neither remembered page
    // Month and grades are remembered separately, so going to grades after month leaves the
    // schedule page as it was.
    EXPECT_EQ(p->state().lastSchedulePage, SchedulePage::month);
    EXPECT_EQ(p->state().lastTasksPage, SchedulePage::grades);

    // The sidebar and menu close overlays, even for the page already shown…
    p->openSettings();
    nav::showPlannerPage(*p, SchedulePage::map);
    EXPECT_FALSE(p->state().isShowingSettings);
    EXPECT_EQ(p->state().page, SchedulePage::map);
    // …but do nothing while a flow screen is open.
    p->editCourses();
    // The flow screen has to be open for the next call to prove anything: the page then stays on
    // the map instead of changing to week, and both actions are off.
    ASSERT_TRUE(p->state().isPickingCourses);
    nav::showPlannerPage(*p, SchedulePage::week);
    EXPECT_EQ(p->state().page, SchedulePage::map);
    const PlannerActions actions = plannerActions(*p);
    EXPECT_FALSE(actions.canNavigate);
    EXPECT_FALSE(actions.canChangeWeek);
}

TEST(PageNavigation, ActionsFollowThePage)
{
    Planner p(shelltest::weekdayChoices(2));
    EXPECT_TRUE(plannerActions(*p).canChangeWeek);
    nav::navigate(*p, SchedulePage::todos);
    EXPECT_FALSE(plannerActions(*p).canChangeWeek);
    nav::navigate(*p, SchedulePage::month);
    EXPECT_TRUE(plannerActions(*p).isViewingMonth);
    // An overlay such as settings turns off week changes but still allows page changes, unlike a
    // flow screen, which turns off both.
    p->openSettings();
    EXPECT_FALSE(plannerActions(*p).canChangeWeek);
    EXPECT_TRUE(plannerActions(*p).canNavigate);
}

TEST(DayNavigation, SelectingTheSelectedDayDoesNothing)
{
    Planner p(shelltest::weekdayChoices(2));
    const QDate selected = day(p->state().selectedDay);
    QSignalSpy changes(p.controller.get(), &PlannerController::stateChanged);
    // Selecting the day already selected must not emit stateChanged at all, so listeners are not
    // woken for nothing.
    nav::selectAgendaDay(*p, selected);
    EXPECT_EQ(changes.count(), 0);
    nav::selectAgendaDay(*p, selected.addDays(1));
    EXPECT_EQ(day(p->state().selectedDay), selected.addDays(1));
}

TEST(Agenda, EntriesInTimeOrderClassesFirst)
{
    const QTimeZone ny = testsupport::newYork();
    QList<ScheduledCourseChoice> choices = shelltest::weekdayChoices(1);
    ASSERT_EQ(choices.size(), 1);
    ScheduledCourseChoice nine = choices.first();
    // Times are minutes after midnight: 540 is 9 × 60, or 9:00, and 600 is 10:00. With the week
    // starting on Monday 7 September, the meeting falls on the 9th, the day the entries are asked
    // for.
    nine.option.meetings = {CourseMeeting{4, 540, 600, QString(), QStringLiteral("Room")}};  // Wednesday 9:00
    const QList<ScheduleEvent> events = makeScheduleEvents({nine}, nyTime(2026, 9, 7), ny);
    // The due date picks the day and the start and end minutes give the time; noon in New York
    // keeps the due date well clear of midnight.
    auto task = [](const char* title, int start, int end, QDate due, bool done = false) {
        TodoItem t;
        t.title = QString::fromLatin1(title);
        t.startMinutes = start;
        t.endMinutes = end;
        t.dueDate = QDateTime(due, QTime(12, 0), testsupport::newYork());
        t.isCompleted = done;
        return t;
    };
    const QDate wed(2026, 9, 9);
    // The input is deliberately out of order. The task on the next day starts at minute 300, so it
    // would come first if entries were not limited to the day asked for.
    const QList<TodoItem> tasks = {task("at nine", 540, 600, wed), task("early", 480, 500, wed),
                                   task("also nine", 540, 560, wed), task("other day", 300, 400, wed.addDays(1))};
    const QList<AgendaCalendarEntry> entries = calendarEntries(events, tasks, wed, ny);
    // One class and three tasks remain; the assertion stops the test before a shorter list is
    // indexed.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].todo()->title, QStringLiteral("early"));
    EXPECT_TRUE(entries[1].isClassMeeting());  // the class before a task at the same minute
    // Both tasks start at 540 and keep their input order. Sorting ties by end time or by title
    // would put "also nine", which ends at 560, first.
    EXPECT_EQ(entries[2].todo()->title, QStringLiteral("at nine"));
    EXPECT_EQ(entries[3].todo()->title, QStringLiteral("also nine"));

    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The second argument is the day treated as today: the same date reads "Today", and the day
    // after it gets its weekday name.
    EXPECT_EQ(dayTitle(wed, wed, us), QStringLiteral("Today"));
    EXPECT_EQ(dayTitle(wed.addDays(1), wed, us), QStringLiteral("Thursday"));
}
