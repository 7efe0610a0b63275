/*
 * Moves the planner between weeks, months, days and pages, and derives layout widths and menu
 * actions from the same state. The functions that change something read the controller's state,
 * work out the new values first, and then write them in one mutate call, so related fields change
 * together. Requests that are out of range or change nothing mostly return before that call. The
 * remaining functions only read the state.
 */
#include "shell/planner_navigation.h"

#include <algorithm>

#include "catalog/schedule_event.h"
#include "platform/foundation/dates.h"
#include "shell/planner_controller.h"
#include "shell/planner_settings.h"

namespace PlannerNavigation {

// On the month page the step counts months instead. Elsewhere only the current week and the next
// can be reached: if the current week starts on the 6th and the 13th is shown, a step of 1 gives
// the 20th, past the latest start, and nothing changes.
void navigateWeek(PlannerController& planner, int weeks)
{
    const PlannerState& state = planner.state();
    if (state.page == SchedulePage::month) {
        navigateMonth(planner, weeks);
        return;
    }
    const QDate current = planner.currentWeekStart().date();
    const QDate shown = state.weekStart.date();
    if (!current.isValid() || !shown.isValid())
        return;
    const QDate latest = current.addDays(7);
    const QDate target = shown.addDays(7 * qint64(weeks));
    if (!target.isValid() || target < current || target > latest)
        return;

    // The selection keeps its position in the week, limited to the days the agenda includes. With
    // weekends off, a selected sixth day (offset 5) becomes offset 4, the fifth day of the target
    // week.
    const bool weekends = PlannerSettings::read(planner.store(), PlannerSettings::includeWeekendsInAgenda);
    qint64 offset = state.selectedDay.isValid() ? shown.daysTo(state.selectedDay.date()) : 0;
    offset = std::clamp<qint64>(offset, 0, weekends ? 6 : 4);
    const QTimeZone zone = planner.zone();
    const QDateTime targetStart = platform::startOfDay(target, zone);
    QDateTime newSelected = platform::startOfDay(target.addDays(offset), zone);
    if (!newSelected.isValid())
        newSelected = targetStart;

    // Built before the mutation so that the week start, selected day and events change together.
    // The stable sort leaves events with equal starts in the order they were made.
    QList<ScheduleEvent> events = makeScheduleEvents(planner.storedChoices(), targetStart, zone);
    std::stable_sort(events.begin(), events.end(),
                     [](const ScheduleEvent& a, const ScheduleEvent& b) { return a.start < b.start; });
    planner.mutate(PlannerAnimation::interruptiblePageSlide, [&](PlannerState& s) {
        s.weekStart = targetStart;
        s.selectedDay = newSelected;
        s.events = events;
    });
}

void navigateMonth(PlannerController& planner, int months)
{
    const PlannerState& state = planner.state();
    const QTimeZone zone = planner.zone();
    QDate monthStart = state.displayedMonth.toTimeZone(zone).date();
    // Counting from the 1st means addMonths never has to shorten the day; the selected day is
    // fitted to the new month separately below.
    monthStart = QDate(monthStart.year(), monthStart.month(), 1);
    QDate newMonth = monthStart.addMonths(months);
    if (!newMonth.isValid())
        newMonth = monthStart;
    const int dayOfMonth = state.selectedMonthDay.isValid() ? state.selectedMonthDay.toTimeZone(zone).date().day() : 1;
    const int dayCount = newMonth.daysInMonth() > 0 ? newMonth.daysInMonth() : 1;
    // From 31 January, one step forward in a common year gives min(28, 31) = 28. The shortened day
    // is what gets stored, so the next step selects 28 March, not the 31st.
    const int day = std::min(dayCount, dayOfMonth);
    const QDateTime monthInstant = platform::startOfDay(newMonth, zone);
    QDateTime selected = platform::startOfDay(newMonth.addDays(day - 1), zone);
    if (!selected.isValid())
        selected = monthInstant;
    planner.mutate(PlannerAnimation::appDropdown, [&](PlannerState& s) {
        s.displayedMonth = monthInstant;
        s.selectedMonthDay = selected;
    });
}

void showCurrentMonth(PlannerController& planner)
{
    const QTimeZone zone = planner.zone();
    // Today is taken in the planner's zone, which can be a different date from the system's around
    // midnight.
    const QDate today = planner.clock().now().toTimeZone(zone).date();
    const QDateTime month = platform::startOfDay(QDate(today.year(), today.month(), 1), zone);
    const QDateTime day = platform::startOfDay(today, zone);
    planner.mutate(PlannerAnimation::appDropdown, [&](PlannerState& s) {
        s.displayedMonth = month;
        s.selectedMonthDay = day;
    });
}

// Leaves settings and other overlays as they are, unlike showPlannerPage.
void navigate(PlannerController& planner, SchedulePage page)
{
    if (planner.state().page == page)
        return;
    planner.mutate(PlannerAnimation::interruptiblePageSlide, [page](PlannerState& s) {
        if (isScheduleView(page))
            s.lastSchedulePage = page;
        if (isTaskView(page))
            s.lastTasksPage = page;
        s.page = page;
    });
}

void showPlannerPage(PlannerController& planner, SchedulePage page)
{
    if (!planner.state().canUsePlannerNavigation())
        return;
    // One announced change: the overlays close and the page changes together.
    planner.mutate(PlannerAnimation::interruptiblePageSlide, [&](PlannerState& s) {
        s.selectedCourseEvent.reset();
        s.isShowingAlgorithmExplanation = false;
        s.isShowingSettings = false;
        s.selectedSettingsPage.reset();
        // The mutation runs even when the page is already current, because an overlay may still
        // have to close over it.
        if (s.page != page) {
            if (isScheduleView(page))
                s.lastSchedulePage = page;
            if (isTaskView(page))
                s.lastTasksPage = page;
            s.page = page;
        }
    });
}

void selectAgendaDay(PlannerController& planner, const QDate& day)
{
    const PlannerState& state = planner.state();
    if (state.selectedDay.isValid() && state.selectedDay.toTimeZone(planner.zone()).date() == day)
        return;
    const QDateTime start = platform::startOfDay(day, planner.zone());
    planner.mutate(PlannerAnimation::interruptiblePageSlide, [&](PlannerState& s) { s.selectedDay = start; });
}

bool isViewingCurrentWeek(const PlannerController& planner)
{
    return planner.state().weekStart.date() == planner.currentWeekStart().date();
}

bool showsSidebar(double windowWidth, const PlannerState& state)
{
    return windowWidth >= kWideWindowThreshold && state.canUsePlannerNavigation();
}

// Anything open over the week or month page brings the column back to the narrow width.
double plannerContentWidth(const PlannerState& state)
{
    const bool wide = state.canUsePlannerNavigation() && !state.isShowingSettings && !state.selectedCourseEvent
                      && !state.isShowingAlgorithmExplanation
                      && (state.page == SchedulePage::week || state.page == SchedulePage::month);
    return wide ? 1440 : 760;
}

// A host 1000 wide gives 1000 on the week page but 760 on the agenda.
int plannerColumnWidth(const PlannerState& state, int hostWidth)
{
    return std::min(hostWidth, int(plannerContentWidth(state)));
}

}  // namespace PlannerNavigation

// The flags are a snapshot and need rebuilding after a state change, while the callbacks read the
// state when run. They hold a plain pointer, so the planner must outlive them.
PlannerActions plannerActions(PlannerController& planner)
{
    const PlannerState& s = planner.state();
    PlannerActions actions;
    actions.canNavigate = s.canUsePlannerNavigation();
    actions.canChangeWeek = actions.canNavigate && isScheduleView(s.page) && !s.isShowingSettings;
    actions.isViewingMonth = s.page == SchedulePage::month;
    PlannerController* p = &planner;
    actions.showPage = [p](SchedulePage page) { PlannerNavigation::showPlannerPage(*p, page); };
    actions.showSettings = [p] { p->openSettings(); };
    actions.changeWeek = [p](int step) { PlannerNavigation::navigateWeek(*p, step); };
    return actions;
}
