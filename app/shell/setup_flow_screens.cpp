/*
 * Turns the planner's state flags into one step, and a step into a new widget wired to the
 * controller. Inputs go in as values or bindings, and user actions come back through small
 * callbacks that each call one controller operation. Nothing is kept between calls and no screen
 * is swapped here: after the state changes, the caller has to ask for the step again and build its
 * screen.
 */
#include "shell/setup_flow_screens.h"

#include "builder/views/schedule_building_view.h"
#include "builder/views/schedule_options_view.h"
#include "catalog/course_catalog.h"
#include "setup/course_picker_view.h"
#include "setup/manual_timetable_entry_view.h"
#include "setup/setup_choice_views.h"

namespace S = PlannerSettings;

// The first flag set wins, so the order of the tests is a priority: with isPickingCourses and
// isBuildingSchedule both true the result is coursePicker.
SetupFlowStep setupFlowStep(const PlannerState& state)
{
    if (state.isChoosingSetupMethod)
        return SetupFlowStep::setupChoice;
    if (state.isChoosingImportMethod)
        return SetupFlowStep::importChoice;
    if (state.isEnteringTimetableManually)
        return SetupFlowStep::manualEntry;
    if (state.isImportingTimetableScreenshot)
        return SetupFlowStep::screenshotImport;
    if (state.isPickingCourses)
        return SetupFlowStep::coursePicker;
    if (state.isBuildingSchedule)
        return SetupFlowStep::building;
    if (state.isShowingScheduleOptions)
        return SetupFlowStep::options;
    return SetupFlowStep::none;
}

QWidget* makeSetupFlowScreen(PlannerController& planner, SetupFlowStep step, QWidget* parent)
{
    // The callbacks copy this pointer and run whenever the screen is used, so the controller must
    // outlive the screen.
    PlannerController* p = &planner;
    QWidget* screen = nullptr;
    switch (step) {
    case SetupFlowStep::none:
    case SetupFlowStep::screenshotImport:
        return nullptr;
    case SetupFlowStep::setupChoice:
        screen = new TimetableSetupChoiceView([p] { p->showTimetableBuilder(); }, [p] { p->showCurrentTimetableOptions(); });
        break;
    case SetupFlowStep::importChoice:
        screen = new CurrentTimetableImportChoiceView([p] { p->returnToSetupMethod(); }, [p] { p->showManualTimetableEntry(); },
                                                      [p] { p->showScreenshotTimetableImport(); });
        break;
    case SetupFlowStep::manualEntry:
        screen = new ManualTimetableEntryView(
            CourseCatalog::courses(), [p] { p->returnToCurrentTimetableOptions(); },
            [p](const QList<ScheduledCourseChoice>& choices) { p->saveImportedTimetable(choices); });
        break;
    case SetupFlowStep::coursePicker:
        screen = new CoursePickerView(CourseCatalog::departments(), PlannerController::kTermName,
                                      planner.selectedCourseIDsBinding(), planner.coursePickerShowsBackButton(),
                                      planner.coursePickerBackButtonLabel(), [p] { p->leaveCoursePicker(); },
                                      [p] { p->openSettings(); }, [p] { p->buildSchedule(); });
        break;
    case SetupFlowStep::building:
        screen = new ScheduleBuildingView(int(planner.selectedCourses().size()));
        break;
    case SetupFlowStep::options: {
        // The stored time exclusions are encoded and have to be decoded for the view. The settings
        // are read while the screen is built, whereas the course picker gets a binding for its
        // selection.
        const PlannerState& state = planner.state();
        screen = new ScheduleOptionsView(
            state.scheduleOptions, state.scheduleSearchWasLimited,
            TimeExclusion::decode(PlannerSettings::read(planner.store(), S::classTimeExclusions)),
            PlannerSettings::read(planner.store(), S::rankScheduleOptions), planner.preferredClassTime(),
            PlannerSettings::read(planner.store(), S::penalizeLowRatedProfessors),
            PlannerSettings::read(planner.store(), S::highlightLowRatedProfessors),
            PlannerSettings::read(planner.store(), S::dimInactiveHalfTermCourses), [p] { p->returnToCoursePicker(); },
            [p](const TimetableCandidate& candidate) { p->selectSchedule(candidate); });
        break;
    }
    }
    // The constructors above were given no parent, so it is set once here. QWidget::setParent()
    // hides the widget, so it must be shown afterwards; without a parent the caller owns the
    // screen.
    if (screen && parent)
        screen->setParent(parent);
    return screen;
}

QWidget* makeCourseDetailScreen(PlannerController& planner, const ScheduleEvent& event,
                                CourseDetailView::TodoListFactory makeTodoList, QWidget* parent)
{
    PlannerController* p = &planner;
    // The parent goes straight to the constructor here, and an empty factory, the default, is
    // passed on as it is.
    return new CourseDetailView(event, planner.todoItemsBinding(), planner.todoTagsBinding(),
                                [p] { p->celebrateTodoCompletion(); }, [p] { p->closeCourseDetails(); },
                                std::move(makeTodoList), parent);
}
