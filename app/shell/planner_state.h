#pragma once
// The transient state of the planner screen: what is on display, where the set-up and build
// flow stands, which overlays are open. Set once when the planner is created (from the store and
// the current date) and changed only by the planner's controller; never persisted.
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "builder/schedule_solver.h"
#include "catalog/schedule_event.h"
#include "catalog/todo_item.h"
#include "shell/schedule_page.h"

// How a state change should be shown: the motion the screens animate it with.
enum class PlannerAnimation {
    none,                    // at once (a transaction without animation)
    appSwipe,                // flow steps and overlays
    interruptiblePageSlide,  // page, week and day changes
    appDropdown,             // month changes
};

enum class ScenePhase { active, inactive, background };

struct PlannerState {
    // The Monday (start of day) of the week on display.
    QDateTime weekStart;
    // The day the agenda shows (start of day).
    QDateTime selectedDay;
    // The month page shows the month containing this instant.
    QDateTime displayedMonth;
    // The day selected in the month calendar (start of day).
    QDateTime selectedMonthDay;
    // The timetable's meetings placed on a week, by start (stable).
    QList<ScheduleEvent> events;

    SchedulePage page = SchedulePage::agenda;
    SchedulePage lastSchedulePage = SchedulePage::agenda;
    SchedulePage lastTasksPage = SchedulePage::todos;
    // Direction of the course-detail and planner-home slides: true = forward.
    bool courseDetailMovesForward = true;

    // The course picker's selection (course keys: code + "|" + title).
    QSet<QString> selectedCourseIDs;
    // Set while the picker edits an existing timetable: the selection before editing.
    std::optional<QSet<QString>> originalCourseIDs;
    // Direction of the set-up flow's slides: true = forward.
    bool setupFlowMovesForward = true;
    // The flow's screens; normally at most one is set.
    bool isChoosingSetupMethod = false;
    bool isChoosingImportMethod = false;
    bool isEnteringTimetableManually = false;
    bool isImportingTimetableScreenshot = false;
    // The picker was reached from the set-up choice and offers a way back to it.
    bool canReturnToSetupMethod = false;
    bool isPickingCourses = false;
    bool isBuildingSchedule = false;
    bool isShowingScheduleOptions = false;
    // The last search's result, best first.
    QList<TimetableCandidate> scheduleOptions;
    bool scheduleSearchWasLimited = false;

    bool isShowingSettings = false;
    // The settings page on show, by its identifier; none is the page list.
    std::optional<QString> selectedSettingsPage;
    bool isShowingAlgorithmExplanation = false;
    // The class occurrence whose detail page is open.
    std::optional<ScheduleEvent> selectedCourseEvent;
    // The task open in the calendar's task editor sheet.
    std::optional<TodoItem> editingCalendarTodo;
    // Raised by one for each celebration; never lowered.
    int confettiTrigger = 0;
    bool showsNotificationPermissionAlert = false;
    // Nothing raises it: wake-up alarms are never offered.
    bool showsAlarmPermissionAlert = false;

    // None of the seven flow screens is showing.
    bool canUsePlannerNavigation() const
    {
        return !(isChoosingSetupMethod || isChoosingImportMethod || isEnteringTimetableManually
                 || isImportingTimetableScreenshot || isPickingCourses || isBuildingSchedule
                 || isShowingScheduleOptions);
    }
};
