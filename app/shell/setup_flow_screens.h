#pragma once
// The screens of the set-up and build flow and the course detail page as the planner screen
// hosts them: which one the planner's state calls for, each built with the controller's
// bindings and operations as its inputs and callbacks.
#include <QWidget>

#include "setup/course_detail_view.h"
#include "shell/planner_controller.h"

enum class SetupFlowStep {
    none,              // the planner pages
    setupChoice,       // build a timetable or add the current one
    importChoice,      // by hand or from a screenshot
    manualEntry,
    screenshotImport,  // its screen is built by the screenshot import
    coursePicker,
    building,          // the search is running
    options,           // the ranked timetables
};

// The flow screen that `state` shows, by the order of the flags (one is normally set).
SetupFlowStep setupFlowStep(const PlannerState& state);

// A new screen for `step`, wired to `planner`; null for none and for the screenshot import.
QWidget* makeSetupFlowScreen(PlannerController& planner, SetupFlowStep step, QWidget* parent = nullptr);

// The course detail page of `event`, wired to `planner` (tasks and tags through its bindings).
QWidget* makeCourseDetailScreen(PlannerController& planner, const ScheduleEvent& event,
                                CourseDetailView::TodoListFactory makeTodoList = {}, QWidget* parent = nullptr);
