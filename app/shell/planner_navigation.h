#pragma once
// Moving through the planner: the displayed week (this week and next only), the displayed month
// (no limit), the pages (with the last page of each tab remembered) and the agenda's day; and the
// rules of the planner's frame that follow from its state (sidebar or bottom bar, column width,
// what the menu commands may do). Widget-free: tests drive them on a controller.
#include <QDate>
#include <QDateTime>
#include <functional>

#include "shell/schedule_page.h"

class PlannerController;
struct PlannerState;

namespace PlannerNavigation {

// Steps the week by `weeks`; on the month page steps the month instead. A step that would leave
// the current or the next week is refused whole. The selected weekday is kept (clamped to the
// weekdays the agenda shows) and the week's classes are placed again from the stored timetable.
void navigateWeek(PlannerController& planner, int weeks);
// Steps the displayed month; the selected day keeps its day of month where the new month has it.
void navigateMonth(PlannerController& planner, int months);
// Shows the month of today and selects today; the week is not touched.
void showCurrentMonth(PlannerController& planner);
// Changes the page (nothing for the page on show) and remembers it as its tab's last page.
void navigate(PlannerController& planner, SchedulePage page);
// From the sidebar and the menu: nothing while a set-up or build screen is open; otherwise closes
// the course details, the ranking explanation and the settings, then navigates.
void showPlannerPage(PlannerController& planner, SchedulePage page);
// Selects a day of the agenda (nothing for the day already selected).
void selectAgendaDay(PlannerController& planner, const QDate& day);

// The displayed week is the current one.
bool isViewingCurrentWeek(const PlannerController& planner);

// Wide windows (800 points and more) show the sidebar, unless a set-up or build screen is open.
inline constexpr double kWideWindowThreshold = 800;
bool showsSidebar(double windowWidth, const PlannerState& state);
// The content column's largest width: 1440 on the week and month pages with nothing over them,
// 760 otherwise.
double plannerContentWidth(const PlannerState& state);
// The content column's width in a host `hostWidth` wide: as wide as the host, up to that largest.
int plannerColumnWidth(const PlannerState& state, int hostWidth);

}  // namespace PlannerNavigation

// What the planner offers the menu commands of its window.
struct PlannerActions {
    bool canNavigate = false;
    bool canChangeWeek = false;
    bool isViewingMonth = false;
    std::function<void(SchedulePage)> showPage;
    std::function<void()> showSettings;
    std::function<void(int)> changeWeek;
};

// The actions the planner publishes for its current state.
PlannerActions plannerActions(PlannerController& planner);
