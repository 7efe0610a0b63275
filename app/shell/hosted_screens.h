#pragma once
// The screens of other subsystems that the planner hosts, one function each: the single place
// where each real screen is plugged in. Until its subsystem lands, a function returns a plain
// stand-in that offers the screen's ways out (its callbacks), so the flows stay walkable.
#include <QWidget>
#include <functional>

#include "catalog/schedule_event.h"
#include "catalog/todo_item.h"
#include "grades/model/grade_page_rules.h"

class PlannerController;

struct HostedScreen {
    QWidget* widget = nullptr;
    // Called after every change of the planner while the screen is shown (new arguments).
    std::function<void()> refresh;
};

// Set-up and import flow.
HostedScreen makeTimetableSetupChoiceScreen(PlannerController& planner);
HostedScreen makeCurrentTimetableImportChoiceScreen(PlannerController& planner);
HostedScreen makeManualTimetableEntryScreen(PlannerController& planner);
HostedScreen makeScreenshotTimetableImportScreen(PlannerController& planner);
HostedScreen makeCoursePickerScreen(PlannerController& planner);
// The detail page of one class occurrence.
HostedScreen makeCourseDetailScreen(PlannerController& planner, const ScheduleEvent& event);
// The settings screen. `onClose` must be called after the screen's own exit animation.
HostedScreen makeSettingsScreen(PlannerController& planner, std::function<void()> onClose);
// The task editor sheet for a task opened from the agenda, the week grid or the month; it saves
// through `PlannerController::updateCalendarTodo`. Runs modally and returns once the sheet is
// closed; false when no editor is available.
bool presentCalendarTodoEditor(QWidget* parent, PlannerController& planner, const TodoItem& item);
// The to-do and grades pages of the planner home.
HostedScreen makeTodoListPage(PlannerController& planner);
HostedScreen makeGradesPage(PlannerController& planner);
// The tracked courses of the current selection: what a new grades page is made with.
GradeCourseFlags gradeCourseFlags(const PlannerController& planner);
