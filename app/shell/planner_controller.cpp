#include "shell/planner_controller.h"

#include <algorithm>
#include <tuple>
#include <QtConcurrent/QtConcurrentRun>

#include "catalog/course_catalog.h"
#include "catalog/schedule_event.h"
#include "platform/foundation/background_task.h"
#include "platform/foundation/background_work.h"
#include "platform/foundation/dates.h"
#include "platform/foundation/next_emission.h"
#include "shell/todo_list_merge.h"
#include "todos/model/todo_statistics.h"
#include "todos/views/todo_task_list.h"

namespace S = PlannerSettings;

namespace {

bool isWeekendDay(const QDateTime& day, const QTimeZone& zone)
{
    const int weekday = platform::weekdayOf(day.toTimeZone(zone).date());
    return weekday == 1 || weekday == 7;
}

// The result of a finished background job, moved out of its future so that the taker alone holds
// it (a copy would share its lists and texts with the future's).
template <typename T>
std::optional<T> takeResult(QFutureWatcher<T>& watcher)
{
    QFuture<T> future = watcher.future();
    if (!future.isValid() || future.resultCount() < 1)
        return std::nullopt;
    return future.takeResult();
}

}  // namespace

PlannerController::PlannerController(platform::UserDefaults& store, const platform::Clock& clock,
                                     PlannerServices services, QTimeZone zone, QObject* parent)
    : QObject(parent),
      m_store(store),
      m_clock(clock),
      m_zone(zone.isValid() ? std::move(zone) : QTimeZone::systemTimeZone()),
      m_services(services),
      m_todoItems(m_zone)
{
    const QDateTime now = m_clock.now().toTimeZone(m_zone);
    const QDateTime today = platform::startOfDay(now.date(), m_zone);
    m_state.displayedMonth = now;
    m_state.selectedMonthDay = today;
    m_currentWeekStart = mondayStartingWeek(today, m_zone);

    // Read straight from the store: a value that is not a truth value counts as true here.
    const bool agendaWeekends = get(S::includeWeekendsInAgenda);
    m_state.selectedDay = (!agendaWeekends && isWeekendDay(today, m_zone)) ? m_currentWeekStart : today;

    const QList<ScheduledCourseChoice> choices = storedChoices();
    m_state.weekStart = m_currentWeekStart;
    m_state.events = eventsOfWeek(choices, m_currentWeekStart);
    m_state.selectedCourseIDs = courseIDs(choices);
    m_state.isChoosingSetupMethod = choices.isEmpty();
    m_state.isPickingCourses = false;

    // Where another program changed the stored list while an edit here waited to be stored, both
    // are kept task by task (the edit here wins for the same task).
    m_store.setMergeRule(S::todoItems.key(), [](const QVariant& base, const QVariant& ours, const QVariant& theirs) {
        return QVariant(todolistmerge::merge(base.toString(), ours.toString(), theirs.toString()));
    });
    connect(&m_search, &ScheduleSearchRunner::finished, this, &PlannerController::onSearchFinished);
    connect(&m_todoWriterSeed, &QFutureWatcherBase::finished, this, [this] {
        // Taken for the text still stored, unless a write learnt it first.
        const quint64 revision = storedTodoItems().revision();
        if (m_todoWriterSeedRevision == revision && m_todoWriterRevision != revision) {
            std::optional<TodoListWriter::Seed> taken = takeResult(m_todoWriterSeed);
            if (!taken)
                return;
            TodoListWriter::Seed seed = std::move(*taken);
            // The readers and the writer hold one list (both are TodoItem::decode of this text):
            // an edit, a copy of the readers' list, then shares every unchanged task with the
            // writer's. The readers take the list made here when theirs is not made yet.
            if (seed.itemsAreGiven && !m_todoItems.provide(seed.items))
                seed.items = m_todoItems.items();
            if (seed.itemsAreGiven) {
                measureTodoTitlesWhileIdle(seed.items);
                TodoStatistics::prepare(seed.items);
            }
            m_todoWriter.take(std::move(seed));
            m_todoWriterRevision = revision;
            // A list the start index did not answer for is indexed for the next start.
            if (!m_todoItems.followsHeld())
                indexTodoItemsLater();
        }
    });
    m_startIndexWrite.setSingleShot(true);
    m_startIndexWrite.setInterval(1500);
    connect(&m_startIndexWrite, &QTimer::timeout, this,
            [this] { StoredTodoItems::refreshStartIndex(get(S::todoItems), m_zone); });
    connect(&m_todoWriterRoom, &QFutureWatcherBase::finished, this, [this] {
        if (std::optional<TodoListWriter::Room> room = takeResult(m_todoWriterRoom))
            m_todoWriter.give(std::move(*room));
        // Wanted still when the list grew meanwhile.
        prepareTodoWriterRoom();
    });
}

PlannerController::~PlannerController()
{
    // The list written last is indexed as the planner goes, so the next start finds its index; on
    // the background pool, as ever (the program waits for it once its window is gone).
    if (m_startIndexWrite.isActive())
        StoredTodoItems::refreshStartIndex(get(S::todoItems), m_zone);
}

void PlannerController::indexTodoItemsLater()
{
    if (StoredTodoItems::startIndexWanted())
        m_startIndexWrite.start();
}

ClassReminderScheduling& PlannerController::classReminders() const
{
    return m_services.classReminders ? *m_services.classReminders : m_inactiveClassReminders;
}

TodoReminderScheduling& PlannerController::todoReminders() const
{
    return m_services.todoReminders ? *m_services.todoReminders : m_inactiveTodoReminders;
}

void PlannerController::mutate(PlannerAnimation animation, const std::function<void(PlannerState&)>& change)
{
    ++m_mutationDepth;
    change(m_state);
    if (m_pendingAnimation == PlannerAnimation::none)
        m_pendingAnimation = animation;
    if (--m_mutationDepth > 0)
        return;
    const PlannerAnimation shown = m_pendingAnimation;
    m_pendingAnimation = PlannerAnimation::none;
    emit stateChanged(shown);
}

// ---- Derived values

QList<ScheduleEvent> PlannerController::sortedEvents(QList<ScheduleEvent> events) const
{
    std::stable_sort(events.begin(), events.end(),
                     [](const ScheduleEvent& a, const ScheduleEvent& b) { return a.start < b.start; });
    return events;
}

QList<ScheduleEvent> PlannerController::eventsOfWeek(const QList<ScheduledCourseChoice>& choices,
                                                     const QDateTime& weekStart) const
{
    return sortedEvents(makeScheduleEvents(choices, weekStart, m_zone));
}

QSet<QString> PlannerController::courseIDs(const QList<ScheduledCourseChoice>& choices)
{
    QSet<QString> ids;
    for (const ScheduledCourseChoice& choice : choices)
        ids.insert(choice.course.id());
    return ids;
}

QList<ScheduledCourseChoice> PlannerController::storedChoices() const
{
    const auto schedule = SavedSchedule::decode(get(S::savedSchedule));
    if (!schedule)
        return {};
    return schedule->resolvedChoices().value_or(QList<ScheduledCourseChoice>());
}

QList<QDateTime> PlannerController::days() const
{
    QList<QDateTime> out;
    const QDate monday = m_state.weekStart.toTimeZone(m_zone).date();
    for (int offset = 0; offset < 7; ++offset) {
        const QDateTime day = platform::startOfDay(monday.addDays(offset), m_zone);
        if (day.isValid())
            out.append(day);
    }
    return out;
}

QList<QDateTime> PlannerController::agendaDays() const
{
    const QList<QDateTime> all = days();
    return get(S::includeWeekendsInAgenda) ? all : all.mid(0, 5);
}

QList<QDateTime> PlannerController::fullWeekDays() const
{
    const QList<QDateTime> all = days();
    return get(S::includeWeekendsInFullWeek) ? all : all.mid(0, 5);
}

StoredTodoItems& PlannerController::storedTodoItems() const
{
    // While the store holds the list undecoded (a start whose index fits it), its answers come
    // from the index and nothing reads the list.
    if (const auto held = m_store.heldValue(S::todoItems.key()); held && m_todoItems.followHeld(*held))
        return m_todoItems;
    m_todoItems.follow(get(S::todoItems));
    return m_todoItems;
}

void PlannerController::prepareTodoWriter()
{
    const quint64 revision = storedTodoItems().revision();
    if (m_todoWriterRevision == revision || m_todoWriterSeedRevision == revision)
        return;
    m_todoWriterSeedRevision = revision;
    // The text is read there too: the start makes the whole list only when a page asks for it. A
    // list the store still holds undecoded is decoded there as well.
    const std::optional<platform::inifile::HeldValue> held = m_store.heldValue(S::todoItems.key());
    m_todoWriterSeed.setFuture(
        QtConcurrent::run(platform::backgroundWorkPool(), [held, text = held ? QString() : get(S::todoItems)] {
            const QString read = held ? held->value().toString() : text;
            return TodoListWriter::prepare(read, TodoItem::decode(read), true);
        }));
}

void PlannerController::prepareTodoWriterRoom()
{
    const TodoListWriter::RoomWanted wanted = m_todoWriter.roomWanted();
    if (wanted.isEmpty() || m_todoWriterRoom.isRunning())
        return;
    m_todoWriterRoom.setFuture(
        QtConcurrent::run(platform::backgroundWorkPool(), [wanted] { return TodoListWriter::makeRoom(wanted); }));
}

void PlannerController::retireTodoItems(QString text, QList<TodoItem> read, QList<TodoItem> edited)
{
    QMetaObject::invokeMethod(
        this,
        [held = std::make_tuple(std::move(text), std::move(read), std::move(edited))]() mutable {
            platform::releaseInBackground(std::move(held));
        },
        Qt::QueuedConnection);
}

void PlannerController::storeTodoItems(const QList<TodoItem>& items)
{
    StoredTodoItems& stored = storedTodoItems();
    // What the edit replaces: the text, the list the readers held, and the edit's own list (which
    // its maker lets go when the writer hands out a copy of it). Held until this turn is over and
    // then let go on the background pool, so that the last holder does not take thousands of tasks
    // apart here.
    retireTodoItems(get(S::todoItems), stored.hasItems() ? stored.items() : QList<TodoItem>(), items);
    // A text the writer has not seen (the start's, a sync's) is taken in before it writes.
    if (m_todoWriterRevision != stored.revision())
        m_todoWriter.seed(get(S::todoItems), stored.items());
    std::optional<TodoListWriter::Written> written = m_todoWriter.write(items);
    if (!written)
        return;
    retireTodoItems(std::move(written->replaced), {}, {});
    // Whether the stored text reads is known already: the list was decoded from it.
    const bool readable = stored.isReadable();
    // Every reader that the write wakes sees the written tasks without reading the text again.
    if (written->readBack)
        stored.adopt(written->text, *written->readBack);
    m_todoWriterRevision = stored.revision();
    prepareTodoWriterRoom();
    indexTodoItemsLater();
    m_store.storeRecordText(S::todoItems.key(), written->text, [readable](const QString&) { return readable; });
}

QList<TodoItem> PlannerController::todoItems() const
{
    return storedTodoItems().items();
}

quint64 PlannerController::todoItemsRevision() const
{
    return storedTodoItems().revision();
}

bool PlannerController::hasTodoItems() const
{
    return storedTodoItems().hasItems();
}

QList<TodoItem> PlannerController::scheduledTodoItems() const
{
    return storedTodoItems().scheduled();
}

QList<QDate> PlannerController::weekDates() const
{
    QList<QDate> dates;
    for (const QDateTime& day : days())
        dates.append(day.toTimeZone(m_zone).date());
    return dates;
}

QList<TodoItem> PlannerController::weeklyScheduledTodoItems() const
{
    return storedTodoItems().scheduledDueOn(weekDates());
}

QList<TodoItem> PlannerController::scheduledTodoItemsDueOn(const QDate& day) const
{
    return storedTodoItems().scheduledDueOn({day});
}

qsizetype PlannerController::scheduledTodoCountDueOn(const QDate& day) const
{
    return storedTodoItems().scheduledCountDueOn({day});
}

QList<TodoItem> PlannerController::todoItemsForSummaries() const
{
    // A summary is of open tasks due on a day whose summary is still to come. Days are counted here
    // in the planner's zone and there in the notifications' own, which can be a day or two apart, so
    // four days back are taken too; the scheduler leaves out every day that has passed. A planner
    // with thousands of past tasks then reads only the few that lie ahead.
    const QDate today = m_clock.now().toTimeZone(m_zone).date();
    return storedTodoItems().openDueFrom(today.addDays(-4));
}

QList<TodoItem> PlannerController::openTodoItemsDueBetween(const QDate& first, const QDate& last) const
{
    return storedTodoItems().openDueBetween(first, last);
}

qint64 PlannerController::totalMinutes() const
{
    return weeklyCountAndMinutes().second;
}

std::pair<qint64, qint64> PlannerController::weeklyCountAndMinutes() const
{
    const StoredTodoItems::ScheduledTotals tasks = storedTodoItems().scheduledTotalsDueOn(weekDates());
    qint64 minutes = tasks.minutes;
    for (const ScheduleEvent& event : m_state.events)
        minutes += event.durationMinutes;
    return {m_state.events.size() + tasks.count, minutes};
}

qint64 PlannerController::totalMinutes(const QList<TodoItem>& weeklyScheduled) const
{
    qint64 total = 0;
    for (const ScheduleEvent& event : m_state.events)
        total += event.durationMinutes;
    for (const TodoItem& item : weeklyScheduled)
        total += *item.endMinutes - *item.startMinutes;
    return total;
}

QList<Course> PlannerController::selectedCourses() const
{
    if (m_state.selectedCourseIDs.isEmpty())
        return {};
    if (m_selectedCoursesFor == m_state.selectedCourseIDs)
        return m_selectedCourses;
    QList<Course> out;
    for (const Course& course : CourseCatalog::courses()) {
        if (m_state.selectedCourseIDs.contains(course.id()))
            out.append(course);
    }
    m_selectedCoursesFor = m_state.selectedCourseIDs;
    m_selectedCourses = out;
    return out;
}

PreferredClassTime PlannerController::preferredClassTime() const
{
    return preferredClassTimeFromRawValue(get(S::preferredClassTime)).value_or(PreferredClassTime::none);
}

std::optional<std::pair<qint64, qint64>> PlannerController::preferredTimeWindowForExplanation() const
{
    switch (preferredClassTime()) {
    case PreferredClassTime::morning: return std::pair(get(S::morningStartMinutes), get(S::morningEndMinutes));
    case PreferredClassTime::afternoon:
        return std::pair(get(S::afternoonStartMinutes), get(S::afternoonEndMinutes));
    case PreferredClassTime::none: break;
    }
    return std::nullopt;
}

ScheduleRankingPreferences PlannerController::rankingPreferences() const
{
    ScheduleRankingPreferences ranking;
    ranking.isEnabled = get(S::rankScheduleOptions);
    ranking.distributionWeight = get(S::scheduleDistributionWeight);
    ranking.professorRatingWeight = get(S::professorRatingWeight);
    ranking.preferredClassTime = preferredClassTime();
    ranking.timePreferenceWeight = get(S::timePreferenceWeight);
    ranking.morningStartMinutes = get(S::morningStartMinutes);
    ranking.morningEndMinutes = get(S::morningEndMinutes);
    ranking.afternoonStartMinutes = get(S::afternoonStartMinutes);
    ranking.afternoonEndMinutes = get(S::afternoonEndMinutes);
    ranking.penalizesLowRatedProfessors = get(S::penalizeLowRatedProfessors);
    ranking.lowProfessorRatingThreshold = get(S::lowProfessorRatingThreshold);
    return ranking.sanitized();
}

// ---- Lifecycle and refreshes

void PlannerController::appear()
{
    if (!m_appeared) {
        m_appeared = true;
        connect(&m_store, &platform::UserDefaults::changed, this, &PlannerController::onStoreChanged);
        // A settings file changed by another program (a restored backup, a folder-syncing tool)
        // is read again and shown, and later edits are written on top of it.
        m_store.watchForOutsideChanges();
        PlannerSyncSource* sync = m_services.sync ? m_services.sync : &m_inactiveSync;
        sync->onRemoteScheduleRevisionChanged(this, [this] { restoreSyncedSchedule(); });
    }
    seedDefaultSleepPeriodsIfNeeded();
    refreshWidget();
    runRefreshSequence();
    prepareTodoWriter();
}

void PlannerController::setScenePhase(ScenePhase phase)
{
    if (phase == m_scenePhase)
        return;
    m_scenePhase = phase;
    if (m_appeared && phase == ScenePhase::active)
        runRefreshSequence();
}

void PlannerController::seedDefaultSleepPeriodsIfNeeded()
{
    if (get(S::timeExclusionDefaultsVersion) > 0)
        return;
    QList<TimeExclusion> list = TimeExclusion::decode(get(S::classTimeExclusions));
    for (const TimeExclusion& period : TimeExclusion::defaultSleepPeriods()) {
        // The user's own range at the same times counts, whatever its label or identifier.
        const bool present = std::any_of(list.cbegin(), list.cend(), [&](const TimeExclusion& e) {
            return e.weekdays == period.weekdays && e.startMinutes == period.startMinutes
                && e.endMinutes == period.endMinutes;
        });
        if (!present)
            list.append(period);
    }
    // The planner's own defaults: a settings file read only later (one that was in the way at the
    // start) keeps its own blocked times.
    const platform::UserDefaults::SettingDefaults defaults(m_store);
    // Text that could not be read is kept aside by the store helper before it is replaced.
    TimeExclusion::store(m_store, S::classTimeExclusions.key(), list);
    S::write(m_store, S::timeExclusionDefaultsVersion, S::kCurrentTimeExclusionDefaultsVersion);
}

void PlannerController::refreshWidget()
{
    WidgetSnapshotWriting& widget = m_services.widget ? *m_services.widget : m_inactiveWidget;
    widget.refresh(storedChoices());
}

void PlannerController::restoreSyncedSchedule()
{
    const QList<ScheduledCourseChoice> choices = storedChoices();
    mutate(PlannerAnimation::none, [&](PlannerState& s) {
        s.events = eventsOfWeek(choices, s.weekStart);
        s.selectedCourseEvent.reset();
        // An open flow keeps its selection and screens: the student is in the middle of it.
        const bool flowOpen = s.isPickingCourses || s.isBuildingSchedule || s.isShowingScheduleOptions
            || s.isEnteringTimetableManually || s.isImportingTimetableScreenshot;
        if (!flowOpen) {
            s.selectedCourseIDs = courseIDs(choices);
            s.isChoosingSetupMethod = choices.isEmpty();
            s.isChoosingImportMethod = false;
        }
    });
    refreshWidget();
    runRefreshSequence();
}

QCoro::Task<> PlannerController::runRefreshSequence()
{
    QPointer<PlannerController> self(this);
    co_await refreshClassReminders();
    if (!self)
        co_return;
    {
        const platform::UserDefaults::SettingDefaults defaults(m_store);
        S::write(m_store, S::classWakeAlarmsEnabled, false);
    }
    co_await refreshTodoReminders();
}

QCoro::Task<> PlannerController::refreshClassReminders()
{
    QPointer<PlannerController> self(this);
    ++m_classRefresh.requested;
    if (m_classRefresh.running) {
        // The running loop serves this request with the state of the moment it gets to it.
        co_await platform::nextEmission(this, &PlannerController::classRefreshSettled);
        co_return;
    }
    m_classRefresh.running = true;
    quint64 served = 0;
    do {
        served = m_classRefresh.requested;
        const bool ok = co_await classReminders().refresh(get(S::classRemindersEnabled), get(S::classReminderLeadMinutes),
                                                          storedChoices(), m_clock.now());
        if (!self)
            co_return;
        // Only the answer to the latest request may turn the switch off.
        if (!ok && served == m_classRefresh.requested && get(S::classRemindersEnabled))
            S::write(m_store, S::classRemindersEnabled, false);
    } while (served != m_classRefresh.requested);
    m_classRefresh.running = false;
    emit classRefreshSettled();
}

QCoro::Task<> PlannerController::refreshTodoReminders()
{
    QPointer<PlannerController> self(this);
    ++m_todoRefresh.requested;
    if (m_todoRefresh.running) {
        co_await platform::nextEmission(this, &PlannerController::todoRefreshSettled);
        co_return;
    }
    m_todoRefresh.running = true;
    quint64 served = 0;
    do {
        served = m_todoRefresh.requested;
        const bool enabled = get(S::dailyTodoReminderEnabled);
        // A summary switched off reads no task. (Made before the call: a temporary chosen by a
        // conditional inside a co_await argument is not safe with every compiler.)
        QList<TodoItem> items;
        if (enabled)
            items = todoItemsForSummaries();
        const bool ok = co_await todoReminders().refresh(enabled, get(S::dailyTodoReminderHour),
                                                         get(S::dailyTodoReminderMinute), std::move(items),
                                                         m_clock.now());
        if (!self)
            co_return;
        if (!ok && served == m_todoRefresh.requested && get(S::dailyTodoReminderEnabled))
            S::write(m_store, S::dailyTodoReminderEnabled, false);
    } while (served != m_todoRefresh.requested);
    m_todoRefresh.running = false;
    emit todoRefreshSettled();
}

QCoro::Task<bool> PlannerController::requestAuthorizationInTurn()
{
    QPointer<PlannerController> self(this);
    while (self && m_authorizing)
        co_await platform::nextEmission(this, &PlannerController::authorizationSettled);
    if (!self)
        co_return false;
    m_authorizing = true;
    const bool granted = co_await classReminders().requestAuthorization();
    if (!self)
        co_return false;
    m_authorizing = false;
    emit authorizationSettled();
    co_return granted;
}

void PlannerController::setClassRemindersEnabled(bool enabled)
{
    const quint64 generation = ++m_classSwitchGeneration;
    if (!enabled) {
        S::write(m_store, S::classRemindersEnabled, false);
        emit settingRewritten(S::classRemindersEnabled.key());
        clearClassReminders();
        return;
    }
    classSwitchOn(generation);
}

void PlannerController::setDailyTodoReminderEnabled(bool enabled)
{
    const quint64 generation = ++m_todoSwitchGeneration;
    if (!enabled) {
        S::write(m_store, S::dailyTodoReminderEnabled, false);
        emit settingRewritten(S::dailyTodoReminderEnabled.key());
        clearTodoReminders();
        return;
    }
    todoSwitchOn(generation);
}

QCoro::Task<> PlannerController::classSwitchOn(quint64 generation)
{
    QPointer<PlannerController> self(this);
    const bool granted = co_await requestAuthorizationInTurn();
    if (!self)
        co_return;
    // Switched off (or reset) while the question was open: the answer changes nothing.
    if (generation != m_classSwitchGeneration) {
        emit settingRewritten(S::classRemindersEnabled.key());
        co_return;
    }
    S::write(m_store, S::classRemindersEnabled, granted);
    emit settingRewritten(S::classRemindersEnabled.key());
    if (!granted) {
        mutate(PlannerAnimation::none, [](PlannerState& s) { s.showsNotificationPermissionAlert = true; });
        co_return;
    }
    co_await refreshClassReminders();
}

QCoro::Task<> PlannerController::todoSwitchOn(quint64 generation)
{
    QPointer<PlannerController> self(this);
    const bool granted = co_await requestAuthorizationInTurn();
    if (!self)
        co_return;
    if (generation != m_todoSwitchGeneration) {
        emit settingRewritten(S::dailyTodoReminderEnabled.key());
        co_return;
    }
    S::write(m_store, S::dailyTodoReminderEnabled, granted);
    emit settingRewritten(S::dailyTodoReminderEnabled.key());
    if (!granted) {
        mutate(PlannerAnimation::none, [](PlannerState& s) { s.showsNotificationPermissionAlert = true; });
        co_return;
    }
    co_await refreshTodoReminders();
}

// Clearing waits for a refresh in flight: one that read "on" before the switch went off would
// otherwise put its reminders back after they were cleared.
QCoro::Task<> PlannerController::clearClassReminders()
{
    QPointer<PlannerController> self(this);
    if (m_classRefresh.running)
        co_await platform::nextEmission(this, &PlannerController::classRefreshSettled);
    if (self)
        co_await classReminders().clear();
}

QCoro::Task<> PlannerController::clearTodoReminders()
{
    QPointer<PlannerController> self(this);
    if (m_todoRefresh.running)
        co_await platform::nextEmission(this, &PlannerController::todoRefreshSettled);
    if (self)
        co_await todoReminders().clear();
}

QCoro::Task<> PlannerController::clearAllReminders()
{
    QPointer<PlannerController> self(this);
    co_await clearClassReminders();
    if (self)
        co_await clearTodoReminders();
}

QCoro::Task<> PlannerController::refreshClassThenStoreWakeOff()
{
    QPointer<PlannerController> self(this);
    co_await refreshClassReminders();
    if (self)
        S::write(m_store, S::classWakeAlarmsEnabled, false);
}

QString PlannerController::notificationPermissionAlertTitle()
{
    return tr("Notifications are turned off");
}

QString PlannerController::notificationPermissionAlertMessage()
{
    return tr("Allow notifications for TamberCourseOptimizer in the Settings app to receive class reminders.");
}

QString PlannerController::alarmPermissionAlertTitle()
{
    return tr("Alarm access is turned off");
}

QString PlannerController::alarmPermissionAlertMessage()
{
    return tr("Allow alarms for TamberPlan in the Settings app to create class-aware wake-up alarms.");
}

void PlannerController::updateCalendarTodo(const TodoItem& item)
{
    QList<TodoItem> items = todoItems();
    const auto it = std::find_if(items.begin(), items.end(), [&](const TodoItem& t) { return t.id == item.id; });
    // Removed meanwhile (by sync, say): the edit has nowhere to go.
    if (it == items.end())
        return;
    const bool newlyCompleted = !it->isCompleted && item.isCompleted;
    *it = item;
    storeTodoItems(items);
    if (newlyCompleted)
        celebrateTodoCompletion();
}

void PlannerController::onStoreChanged(const QString& key)
{
    if (key == S::savedSchedule.key()) {
        // A timetable another program put in the file (a settings file put back) is shown as a
        // synced one is.
        if (m_store.changeFromOutside())
            restoreSyncedSchedule();
        else
            refreshWidget();
    } else if (key == S::classReminderLeadMinutes.key()) {
        refreshClassReminders();
    } else if (key == S::classWakeAlarmCutoffMinutes.key() || key == S::classWakeAlarmLeadMinutes.key()) {
        S::write(m_store, S::classWakeAlarmsEnabled, false);
    } else if (key == S::todoItems.key() || key == S::dailyTodoReminderHour.key()
               || key == S::dailyTodoReminderMinute.key()) {
        refreshTodoReminders();
        // A text this planner did not write (a sync's) is learnt before the next edit.
        if (key == S::todoItems.key())
            prepareTodoWriter();
    } else if (key == S::includeWeekendsInAgenda.key()) {
        // Weekends leaving the agenda take a selected Saturday or Sunday to the week's Monday.
        if (!get(S::includeWeekendsInAgenda) && isWeekendDay(m_state.selectedDay, m_zone))
            mutate(PlannerAnimation::interruptiblePageSlide, [](PlannerState& s) { s.selectedDay = s.weekStart; });
    }
}
