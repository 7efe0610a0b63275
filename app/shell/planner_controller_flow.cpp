/*
 * Moves the planner through set-up, course picking, schedule search and the chosen timetable by
 * switching flags in PlannerState. A step changes its flags in one mutate call, so that watchers
 * do not see two screens half switched; steps back also turn a direction flag, which a timer
 * restores. buildSchedule starts a search and keeps its generation number, and onSearchFinished
 * accepts only that number. selectSchedule and saveImportedTimetable then write the timetable to
 * the store before the state shows it. originalCourseIDs, set while an existing timetable is being
 * edited, decides where the picker's back button leads.
 */
#include "shell/planner_controller.h"

// The set-up and build flow, the overlays and the reset of all settings.
#include <QTimer>

#include "builder/professor_rating_catalog.h"
#include "catalog/course_catalog.h"
#include "platform/foundation/dates.h"

namespace S = PlannerSettings;

// ---- Set-up and build flow

void PlannerController::startDirectionReset(bool setupFlow, bool courseDetail)
{
    // Every backward step gets its own timer; none is cancelled, and each only sets the flag.
    QTimer::singleShot(kDirectionResetMilliseconds, this, [this, setupFlow, courseDetail] {
        // The timer is bound to this object, so it does not fire after the controller is
        // destroyed. Only the flags asked for are touched, leaving the other direction alone.
        mutate(PlannerAnimation::none, [&](PlannerState& s) {
            if (setupFlow)
                s.setupFlowMovesForward = true;
            if (courseDetail)
                s.courseDetailMovesForward = true;
        });
    });
}

// Makes a late result unwelcome: zero means that no search is awaited, so if number 7 still
// reports, onSearchFinished finds 7 against 0 and returns. isBuildingSchedule is left alone; a
// caller that leaves the waiting screen must clear it, as the result that would have done so is
// now refused.
void PlannerController::dropRunningSearch()
{
    m_search.invalidate();
    m_searchGeneration = 0;
}

void PlannerController::showTimetableBuilder()
{
    mutate(PlannerAnimation::appSwipe, [](PlannerState& s) {
        s.setupFlowMovesForward = true;
        s.isChoosingSetupMethod = false;
        s.isChoosingImportMethod = false;
        s.isEnteringTimetableManually = false;
        s.isImportingTimetableScreenshot = false;
        // Gives the picker its back button. As originalCourseIDs is not set on this path,
        // leaveCoursePicker then leads to the set-up choice.
        s.canReturnToSetupMethod = true;
        s.isPickingCourses = true;
    });
}

void PlannerController::showCurrentTimetableOptions()
{
    mutate(PlannerAnimation::appSwipe, [](PlannerState& s) {
        s.setupFlowMovesForward = true;
        s.isChoosingSetupMethod = false;
        s.isPickingCourses = false;
        s.isEnteringTimetableManually = false;
        s.isImportingTimetableScreenshot = false;
        s.isChoosingImportMethod = true;
    });
}

// Clears only the import choice and the other way of importing. The set-up and picker flags are
// expected to be down already, as showCurrentTimetableOptions leaves them.
void PlannerController::showManualTimetableEntry()
{
    mutate(PlannerAnimation::appSwipe, [](PlannerState& s) {
        s.setupFlowMovesForward = true;
        s.isChoosingImportMethod = false;
        s.isImportingTimetableScreenshot = false;
        s.isEnteringTimetableManually = true;
    });
}

void PlannerController::showScreenshotTimetableImport()
{
    mutate(PlannerAnimation::appSwipe, [](PlannerState& s) {
        s.setupFlowMovesForward = true;
        s.isChoosingImportMethod = false;
        s.isEnteringTimetableManually = false;
        s.isImportingTimetableScreenshot = true;
    });
}

void PlannerController::returnToCurrentTimetableOptions()
{
    mutate(PlannerAnimation::appSwipe, [](PlannerState& s) {
        // Set in the same mutation as the screen change, so whoever draws the swipe finds the
        // backward direction together with the new screen.
        s.setupFlowMovesForward = false;
        s.isEnteringTimetableManually = false;
        s.isImportingTimetableScreenshot = false;
        s.isChoosingImportMethod = true;
    });
    startDirectionReset(true, false);
}

// Also serves leaveCoursePicker when there is no timetable to go back to, which is why the
// picker's flag is cleared along with the import ones.
void PlannerController::returnToSetupMethod()
{
    mutate(PlannerAnimation::appSwipe, [](PlannerState& s) {
        s.setupFlowMovesForward = false;
        s.isChoosingImportMethod = false;
        s.isEnteringTimetableManually = false;
        s.isImportingTimetableScreenshot = false;
        s.isPickingCourses = false;
        s.isChoosingSetupMethod = true;
    });
    startDirectionReset(true, false);
}

// Has two ways out. A picker opened during set-up goes back to the set-up choice and keeps its
// selection; one opened by editCourses gives up the edit and restores the earlier courses.
void PlannerController::leaveCoursePicker()
{
    if (!m_state.originalCourseIDs) {
        returnToSetupMethod();
        return;
    }
    dropRunningSearch();
    mutate(PlannerAnimation::appSwipe, [](PlannerState& s) {
        s.setupFlowMovesForward = false;
        s.courseDetailMovesForward = false;
        // The copy must come before the reset below, which empties the optional. With A and B kept
        // and C added since, the selection is A and B again.
        s.selectedCourseIDs = *s.originalCourseIDs;
        s.originalCourseIDs.reset();
        s.isPickingCourses = false;
        s.isShowingScheduleOptions = false;
        // These options were found for the selection just given up, so they go with it.
        s.scheduleOptions.clear();
        s.scheduleSearchWasLimited = false;
    });
    startDirectionReset(true, false);
    startDirectionReset(false, true);
}

void PlannerController::editCourses()
{
    // Leaving the waiting screen this way abandons its search: its result would otherwise land
    // on the options screen behind the picker.
    if (m_state.isBuildingSchedule)
        dropRunningSearch();
    mutate(PlannerAnimation::appSwipe, [](PlannerState& s) {
        // Only the first call of an edit keeps the selection. If A and B became A and C, and the
        // picker is opened again from the options screen, going back must still restore A and B.
        if (!s.originalCourseIDs)
            s.originalCourseIDs = s.selectedCourseIDs;
        s.isShowingAlgorithmExplanation = false;
        s.isShowingSettings = false;
        s.isShowingScheduleOptions = false;
        s.isBuildingSchedule = false;
        s.isChoosingSetupMethod = false;
        s.isChoosingImportMethod = false;
        s.isEnteringTimetableManually = false;
        s.isImportingTimetableScreenshot = false;
        // The back button now rests on originalCourseIDs, set above, and so reads as the way back
        // to the timetable.
        s.canReturnToSetupMethod = false;
        s.isPickingCourses = true;
    });
}

void PlannerController::buildSchedule()
{
    const QList<Course> courses = selectedCourses();
    // With nothing selected the picker stays as it is, and an earlier search is not disturbed.
    if (courses.isEmpty())
        return;
    mutate(PlannerAnimation::appSwipe, [](PlannerState& s) {
        s.isPickingCourses = false;
        s.isBuildingSchedule = true;
        s.isShowingSettings = false;
        s.scheduleSearchWasLimited = false;
    });
    // The input is read once, now; blocked times always apply, whether or not they are drawn.
    const QList<TimeExclusion> exclusions = TimeExclusion::decode(get(S::classTimeExclusions));
    // Keeping the new number is what makes any earlier search stale: if 4 was awaited and 5 is
    // returned, a late result from 4 is refused. Ranking preferences and ratings are handed over
    // here too, so later changes to them wait for the next search.
    m_searchGeneration = m_search.start(courses, m_currentWeekStart, exclusions, rankingPreferences(),
                                        ProfessorRatingCatalog::ratings());
}

void PlannerController::onSearchFinished(quint64 generation, const ScheduleSearchResult& result)
{
    // A search overtaken by a newer one, a reset or the flow's end has nothing left to show.
    if (generation == 0 || generation != m_searchGeneration)
        return;
    // Cleared before the state changes, so the same result cannot be taken twice.
    m_searchGeneration = 0;
    mutate(PlannerAnimation::appSwipe, [&](PlannerState& s) {
        // A result without candidates is shown as well: the options screen opens with an empty
        // list instead of leaving the waiting screen up.
        s.scheduleOptions = result.candidates;
        s.scheduleSearchWasLimited = result.wasLimited;
        s.isBuildingSchedule = false;
        s.isShowingScheduleOptions = true;
    });
}

// The selection and any originalCourseIDs stay, so the picker opens on the courses that were
// searched and can still lead back to the timetable being edited.
void PlannerController::returnToCoursePicker()
{
    mutate(PlannerAnimation::appSwipe, [](PlannerState& s) {
        s.isShowingScheduleOptions = false;
        s.isPickingCourses = true;
    });
}

void PlannerController::selectSchedule(const TimetableCandidate& candidate)
{
    // A search still running would otherwise replace the options and reopen their screen after the
    // choice was made.
    dropRunningSearch();
    // Stored before the state changes, because pages refreshed by that change read the timetable
    // from the store: the month page compares the saved text to tell whether it needs new data.
    SavedSchedule::store(m_store, S::savedSchedule.key(), candidate.choices);
    // The order matters below, where the first event decides the day shown.
    const QList<ScheduleEvent> events = sortedEvents(candidate.events);
    mutate(PlannerAnimation::appSwipe, [&](PlannerState& s) {
        // The edit ends here. The chosen timetable becomes the one to go back to, and the next
        // editCourses keeps a fresh selection.
        s.originalCourseIDs.reset();
        s.weekStart = m_currentWeekStart;
        s.events = events;
        // The day is taken in the planner's zone, not the event's: a start at 23:30 UTC falls on
        // the next day in a zone two hours ahead. Without events, the start of the week is
        // selected.
        s.selectedDay = events.isEmpty() ? m_currentWeekStart
                                         : platform::startOfDay(events.first().start.toTimeZone(m_zone).date(), m_zone);
        s.page = SchedulePage::agenda;
        s.lastSchedulePage = SchedulePage::agenda;
        s.isShowingScheduleOptions = false;
    });
    // Comes last, when store and state both hold the new timetable.
    refreshClassThenStoreWakeOff();
}

void PlannerController::saveImportedTimetable(const QList<ScheduledCourseChoice>& choices)
{
    // An import that yielded nothing must not overwrite the stored timetable with an empty one.
    if (choices.isEmpty())
        return;
    const QList<ScheduleEvent> events = eventsOfWeek(choices, m_currentWeekStart);
    SavedSchedule::store(m_store, S::savedSchedule.key(), choices);
    mutate(PlannerAnimation::appSwipe, [&](PlannerState& s) {
        s.weekStart = m_currentWeekStart;
        s.events = events;
        s.selectedDay = events.isEmpty() ? m_currentWeekStart
                                         : platform::startOfDay(events.first().start.toTimeZone(m_zone).date(), m_zone);
        // The courses did not come through the picker here, so the selection is derived from the
        // imported choices; selectSchedule leaves it as it was searched.
        s.selectedCourseIDs = courseIDs(choices);
        s.page = SchedulePage::agenda;
        s.lastSchedulePage = SchedulePage::agenda;
        s.isChoosingSetupMethod = false;
        s.isChoosingImportMethod = false;
        s.isEnteringTimetableManually = false;
        s.isImportingTimetableScreenshot = false;
        s.canReturnToSetupMethod = false;
        s.isPickingCourses = false;
    });
    refreshClassThenStoreWakeOff();
}

// Either reason is enough: the picker was reached from set-up, or an existing timetable is being
// edited.
bool PlannerController::coursePickerShowsBackButton() const
{
    return m_state.canReturnToSetupMethod || m_state.originalCourseIDs.has_value();
}

QString PlannerController::coursePickerBackButtonLabel() const
{
    // Tests the same value as leaveCoursePicker, so the label names the place the button really
    // leads to. An edit takes precedence when both reasons hold.
    return m_state.originalCourseIDs ? tr("Back to my timetable") : tr("Back to setup options");
}

// ---- Overlays

void PlannerController::showCourseDetails(const ScheduleEvent& event)
{
    mutate(PlannerAnimation::appSwipe, [&](PlannerState& s) {
        s.courseDetailMovesForward = true;
        s.selectedCourseEvent = event;
    });
}

void PlannerController::closeCourseDetails()
{
    mutate(PlannerAnimation::appSwipe, [](PlannerState& s) {
        s.courseDetailMovesForward = false;
        s.selectedCourseEvent.reset();
    });
    startDirectionReset(false, true);
}

void PlannerController::openSettings()
{
    mutate(PlannerAnimation::appSwipe, [](PlannerState& s) {
        // Settings open on no particular page, whatever was selected last time;
        // finishClosingSettings leaves the old selection in place.
        s.selectedSettingsPage.reset();
        s.isShowingSettings = true;
    });
}

void PlannerController::finishClosingSettings()
{
    mutate(PlannerAnimation::none, [](PlannerState& s) { s.isShowingSettings = false; });
}

void PlannerController::showAlgorithmExplanation()
{
    mutate(PlannerAnimation::appSwipe, [](PlannerState& s) { s.isShowingAlgorithmExplanation = true; });
}

void PlannerController::closeAlgorithmExplanation()
{
    mutate(PlannerAnimation::appSwipe, [](PlannerState& s) { s.isShowingAlgorithmExplanation = false; });
}

void PlannerController::celebrateTodoCompletion()
{
    // A counter tells two completions in a row apart, where a flag already set would not change: 3
    // becomes 4, then 5.
    if (get(S::celebrateCompletedTodos))
        mutate(PlannerAnimation::none, [](PlannerState& s) { ++s.confettiTrigger; });
}

void PlannerController::resetAllSettings()
{
    // Nothing started before the reset may land after it: no search result, no permission answer.
    dropRunningSearch();
    ++m_classSwitchGeneration;
    ++m_todoSwitchGeneration;

    mutate(PlannerAnimation::appSwipe, [&](PlannerState& s) {
        // The switches go first, so a refresh that the writes below set off finds them off.
        for (const auto* key : {&S::classRemindersEnabled, &S::classWakeAlarmsEnabled, &S::dailyTodoReminderEnabled,
                                &S::celebrateCompletedTodos})
            S::write(m_store, *key, key->fallback);

        s.events.clear();
        s.scheduleOptions.clear();
        s.scheduleSearchWasLimited = false;
        s.selectedCourseIDs.clear();
        s.originalCourseIDs.reset();
        // A stored timetable that could not be read is kept aside before it is emptied.
        if (SavedSchedule::isUnreadable(get(S::savedSchedule), CourseCatalog::coursesByID()))
            m_store.setPreservingUnreadable(S::savedSchedule.key(), QString());
        else
            S::write(m_store, S::savedSchedule, QString());
        s.weekStart = m_currentWeekStart;
        s.selectedDay = m_currentWeekStart;
        s.page = SchedulePage::agenda;
        s.lastSchedulePage = SchedulePage::agenda;
        s.lastTasksPage = SchedulePage::todos;

        S::write(m_store, S::includeWeekendsInFullWeek, true);
        S::write(m_store, S::includeWeekendsInAgenda, true);
        S::write(m_store, S::showWeekSummary, true);
        S::write(m_store, S::displayCurrentTimeIndicator, true);
        S::write(m_store, S::dimInactiveHalfTermCourses, true);
        // Blocked times return to the default sleep periods, not to an empty list, and the version
        // written below is stored with them so that the two agree.
        TimeExclusion::store(m_store, S::classTimeExclusions.key(), TimeExclusion::defaultSleepPeriods());
        S::write(m_store, S::displayBlockedTimes, true);
        S::write(m_store, S::timeExclusionDefaultsVersion, S::kCurrentTimeExclusionDefaultsVersion);

        // One braced list can only hold pointers to keys of a single type, hence the separate
        // loops; a new key belongs in a loop of its own type.
        for (const auto* key : {&S::rankScheduleOptions, &S::penalizeLowRatedProfessors,
                                &S::highlightLowRatedProfessors})
            S::write(m_store, *key, key->fallback);
        for (const auto* key : {&S::scheduleDistributionWeight, &S::professorRatingWeight, &S::timePreferenceWeight,
                                &S::lowProfessorRatingThreshold})
            S::write(m_store, *key, key->fallback);
        S::write(m_store, S::preferredClassTime, S::preferredClassTime.fallback);
        for (const auto* key : {&S::morningStartMinutes, &S::morningEndMinutes, &S::afternoonStartMinutes,
                                &S::afternoonEndMinutes, &S::classReminderLeadMinutes,
                                &S::classWakeAlarmCutoffMinutes, &S::classWakeAlarmLeadMinutes,
                                &S::dailyTodoReminderHour, &S::dailyTodoReminderMinute})
            S::write(m_store, *key, key->fallback);

        // Clearing the gradebooks is what the reset promises; tasks and tags stay.
        for (const auto* key : {&S::cs35Gradebook, &S::math27Gradebook, &S::econ001Gradebook,
                                &S::philosophy001TGradebook})
            S::write(m_store, *key, QString());
        // These keys are known only by name, so they are removed outright instead of being given a
        // fallback value.
        for (const char* key : S::kExportKeysRemovedByReset)
            m_store.remove(QString::fromLatin1(key));

        S::write(m_store, S::trimEmptyCalendarHours, true);
        S::write(m_store, S::appTheme, AppTheme::classic);
        S::write(m_store, S::appDarkMode, false);

        s.isShowingAlgorithmExplanation = false;
        s.isShowingSettings = false;
        s.isShowingScheduleOptions = false;
        s.isBuildingSchedule = false;
        s.isChoosingImportMethod = false;
        s.isEnteringTimetableManually = false;
        s.isImportingTimetableScreenshot = false;
        s.canReturnToSetupMethod = false;
        s.isPickingCourses = false;
        s.isChoosingSetupMethod = true;
    });
    // Sent after all the writes, so that switches listening through switchSubscriber read the
    // reset values.
    emit settingRewritten(S::classRemindersEnabled.key());
    emit settingRewritten(S::dailyTodoReminderEnabled.key());
    clearAllReminders();
}
