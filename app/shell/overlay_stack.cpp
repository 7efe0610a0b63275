/*
 * Derives the planner's screen from the flags in PlannerState and picks the transition and motion
 * to show it with. Nothing is stored here, so the same state gives the same screen. Several flags
 * may be set at once; plannerScreen settles that by the order of its tests, and screenTransition
 * then reads only the direction flag that belongs to the screen.
 */
#include "shell/overlay_stack.h"

#include "catalog/app_theme.h"

PlannerScreen plannerScreen(const PlannerState& s)
{
    // With a course event selected while settings are open, the detail wins; once the event is
    // cleared, the settings show again because their flag is still set.
    if (s.selectedCourseEvent)
        return PlannerScreen::courseDetail;
    if (s.isShowingAlgorithmExplanation)
        return PlannerScreen::algorithmExplanation;
    if (s.isShowingSettings)
        return PlannerScreen::settings;
    if (s.isChoosingSetupMethod)
        return PlannerScreen::setupChoice;
    if (s.isChoosingImportMethod)
        return PlannerScreen::importChoice;
    if (s.isEnteringTimetableManually)
        return PlannerScreen::manualEntry;
    if (s.isImportingTimetableScreenshot)
        return PlannerScreen::screenshotImport;
    if (s.isPickingCourses)
        return PlannerScreen::coursePicker;
    if (s.isBuildingSchedule)
        return PlannerScreen::building;
    if (s.isShowingScheduleOptions)
        return PlannerScreen::options;
    return PlannerScreen::home;
}

const platform::Transition& screenTransition(PlannerScreen screen, const PlannerState& s)
{
    auto by = [](bool forward) -> const platform::Transition& {
        return forward ? AppTransition::appSwipe() : AppTransition::appSwipeReverse();
    };
    switch (screen) {
    case PlannerScreen::courseDetail:
    // Home shares the detail's flag, so both slide the same way when one replaces the other.
    case PlannerScreen::home: return by(s.courseDetailMovesForward);
    case PlannerScreen::setupChoice:
    case PlannerScreen::importChoice:
    case PlannerScreen::manualEntry:
    case PlannerScreen::screenshotImport:
    case PlannerScreen::coursePicker: return by(s.setupFlowMovesForward);
    // These four read neither flag: they use the forward swipe for coming in and for leaving.
    case PlannerScreen::algorithmExplanation:
    case PlannerScreen::settings:
    case PlannerScreen::building:
    case PlannerScreen::options: return AppTransition::appSwipe();
    }
    return AppTransition::appSwipe();
}

const platform::Motion* motionFor(PlannerAnimation animation)
{
    switch (animation) {
    // Null stands for no motion, so callers must test the pointer before reading it.
    case PlannerAnimation::none: return nullptr;
    case PlannerAnimation::appSwipe: return &AppAnimation::appSwipe();
    case PlannerAnimation::interruptiblePageSlide: return &AppAnimation::interruptiblePageSlide();
    case PlannerAnimation::appDropdown: return &AppAnimation::appDropdown();
    }
    return nullptr;
}
