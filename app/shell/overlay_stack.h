#pragma once
// Which full-size screen the planner column shows, and how it slides. Exactly one screen is
// shown, chosen by a fixed priority; moving deeper slides in from the trailing edge and going
// back slides in from the leading edge, as the two direction flags say.
#include "platform/ui/motion.h"
#include "shell/planner_state.h"

enum class PlannerScreen {
    courseDetail,
    algorithmExplanation,
    settings,
    setupChoice,
    importChoice,
    manualEntry,
    screenshotImport,
    coursePicker,
    building,
    options,
    home,
};

// The first screen whose condition holds, in the order above; the planner home otherwise.
PlannerScreen plannerScreen(const PlannerState& state);

// The screen's transition with the flags as they stand now (both for coming in and leaving).
const platform::Transition& screenTransition(PlannerScreen screen, const PlannerState& state);

// The motion of a state change; none for a change made without animation.
const platform::Motion* motionFor(PlannerAnimation animation);
