#pragma once
// The planner's brain without its widgets: it owns the persisted settings (through the store),
// the transient state of the planner screen, the bindings every hosted screen receives, and the
// operations that move through the set-up and build flow and store a timetable. The window and
// its pages sit on top of it; tests drive it directly.
//
// Everything runs on the main thread. The timetable search runs on the thread pool and comes
// back here; reminder work runs as coroutines on the main thread that suspend while the
// notification centre answers.
#include <QDateTime>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QTimeZone>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

#include "builder/schedule_search_runner.h"
#include "builder/schedule_solver.h"
#include "catalog/course.h"
#include "catalog/saved_schedule.h"
#include "catalog/time_exclusion.h"
#include "catalog/todo_item.h"
#include "catalog/todo_list_writer.h"
#include "catalog/todo_tag.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/clock.h"
#include "platform/ui/binding.h"
#include "shell/planner_services.h"
#include "shell/planner_settings.h"
#include "shell/planner_state.h"
#include "shell/stored_todo_items.h"

class PlannerController : public QObject {
    Q_OBJECT
public:
    static constexpr int kDirectionResetMilliseconds = 420;
    static inline const QString kTermName = QStringLiteral("Fall 2026");

    // Sets up the state from the store and `clock`'s today in `zone` (the planner's calendar,
    // fixed from now on, as is the current week). Nothing is written and no service is called
    // until `appear()`.
    PlannerController(platform::UserDefaults& store, const platform::Clock& clock, PlannerServices services = {},
                      QTimeZone zone = QTimeZone::systemTimeZone(), QObject* parent = nullptr);
    ~PlannerController() override;

    platform::UserDefaults& store() const { return m_store; }
    const platform::Clock& clock() const { return m_clock; }
    const QTimeZone& zone() const { return m_zone; }
    const PlannerState& state() const { return m_state; }
    // The Monday (start of day) of the week that contained today when the planner was created.
    const QDateTime& currentWeekStart() const { return m_currentWeekStart; }
    ScenePhase scenePhase() const { return m_scenePhase; }
    ReminderDemoScheduler* reminderDemo() const { return m_services.reminderDemo; }

    // Changes the transient state in one step and announces it once, with the motion to show it
    // with. For the window's own actions (navigation, sheets, alerts).
    void mutate(PlannerAnimation animation, const std::function<void(PlannerState&)>& change);

    // ---- Derived values, computed from the store and the state on every call; the stored tasks
    // are decoded once for each stored text and shared by every reader.
    // The stored tasks, as TodoItem::decode gives them.
    QList<TodoItem> todoItems() const;
    // Raised whenever the stored tasks change.
    quint64 todoItemsRevision() const;
    // Whether the whole list of the stored tasks is made already (todoItems() costs nothing more).
    bool hasTodoItems() const;
    // The displayed week, Monday first (at most 7 days, each at its start).
    QList<QDateTime> days() const;
    // `days`, without Saturday and Sunday when the agenda leaves weekends out.
    QList<QDateTime> agendaDays() const;
    // `days`, without Saturday and Sunday when the week overview leaves weekends out.
    QList<QDateTime> fullWeekDays() const;
    // Open tasks with a valid time block, in stored order.
    QList<TodoItem> scheduledTodoItems() const;
    // Those due on one of `days`.
    QList<TodoItem> weeklyScheduledTodoItems() const;
    // Those due on `day` (a local date).
    QList<TodoItem> scheduledTodoItemsDueOn(const QDate& day) const;
    // How many of them there are (none is made to count them).
    qsizetype scheduledTodoCountDueOn(const QDate& day) const;
    // Open tasks due on a local day from `first` through `last`, in stored order.
    QList<TodoItem> openTodoItemsDueBetween(const QDate& first, const QDate& last) const;
    // Minutes of the displayed events plus the week's scheduled tasks.
    qint64 totalMinutes() const;
    // The same, with the week's scheduled tasks already at hand.
    qint64 totalMinutes(const QList<TodoItem>& weeklyScheduled) const;
    // The displayed events and the week's scheduled tasks: how many (events first) and their
    // minutes, as the two above give them, without making the tasks.
    std::pair<qint64, qint64> weeklyCountAndMinutes() const;
    // Catalog courses whose key is selected, in catalog order.
    QList<Course> selectedCourses() const;
    // The window of the preferred part of the day, as stored; none without a preference.
    std::optional<std::pair<qint64, qint64>> preferredTimeWindowForExplanation() const;
    // The stored timetable resolved against the catalog; empty when it does not decode or resolve.
    QList<ScheduledCourseChoice> storedChoices() const;
    // The ranking settings as the search uses them, with damaged numbers replaced by their
    // defaults: the ranking pages must show exactly these.
    ScheduleRankingPreferences rankingPreferences() const;
    // The stored preferred part of the day ("morning", "afternoon", anything else none).
    PreferredClassTime preferredClassTime() const;

    // ---- Bindings onto the store, for the hosted screens.
    platform::Binding<QList<TodoItem>> todoItemsBinding();
    platform::Binding<QList<TodoTag>> todoTagsBinding();
    platform::Binding<QList<TimeExclusion>> timeExclusionsBinding();
    platform::Binding<PreferredClassTime> preferredClassTimeBinding();
    // Writes go through the reminder switches below; reads are the stored value.
    platform::Binding<bool> classRemindersEnabledBinding();
    platform::Binding<bool> dailyTodoReminderEnabledBinding();
    // Always stores false: wake-up alarms can never be switched on.
    platform::Binding<bool> classWakeAlarmsEnabledBinding();
    // The stored text of a gradebook; a record binding over it is `recordBinding`.
    platform::Binding<QString> gradebookTextBinding(const platform::DefaultsKey<QString>& key);
    // A setting without special rules.
    template <typename T>
    platform::Binding<T> setting(const platform::DefaultsKey<T>& key)
    {
        return PlannerSettings::binding(m_store, key);
    }
    // A record stored as JSON text under `key`. Reads decode the current text each time; a write
    // stores what `encode` gives, and stores nothing when it gives nothing (the user's data is
    // never replaced by an empty text). When `isReadable` says the old non-empty text could not
    // be read, that text is kept under key + ".unreadable" first.
    template <typename T>
    platform::Binding<T> recordBinding(const platform::DefaultsKey<QString>& key,
                                       std::function<T(const QString&)> decode,
                                       std::function<std::optional<QString>(const T&)> encode,
                                       std::function<bool(const QString&)> isReadable = {})
    {
        return recordBinding<T>(key.key(), std::move(decode), std::move(encode), std::move(isReadable), key.fallback);
    }
    template <typename T>
    platform::Binding<T> recordBinding(const QString& key, std::function<T(const QString&)> decode,
                                       std::function<std::optional<QString>(const T&)> encode,
                                       std::function<bool(const QString&)> isReadable = {},
                                       const QString& fallback = {});
    // A gradebook record: any type with a static `key()`, a tolerant `decode(text)`, a strict
    // `decodeStrict(text)` that says whether a text reads, and `encode()` giving the text or
    // nothing when the record cannot be written.
    template <typename Book>
    platform::Binding<Book> gradebookBinding()
    {
        return recordBinding<Book>(
            Book::key(), [](const QString& text) { return Book::decode(text); },
            [](const Book& book) -> std::optional<QString> { return book.encode(); },
            [](const QString& text) { return Book::decodeStrict(text).has_value(); });
    }
    // Transient state the hosted screens edit.
    platform::Binding<QSet<QString>> selectedCourseIDsBinding();
    platform::Binding<std::optional<QString>> selectedSettingsPageBinding();
    platform::Binding<QDateTime> displayedMonthBinding();
    platform::Binding<QDateTime> selectedMonthDayBinding();

    // ---- Lifecycle and refreshes.
    // The planner came on screen: seeds the sleep periods once, writes the widget snapshot,
    // runs the refresh sequence and from now on reacts to changes of the store and of sync.
    void appear();
    // Runs the refresh sequence when the phase becomes active after `appear()`.
    void setScenePhase(ScenePhase phase);
    void seedDefaultSleepPeriodsIfNeeded();
    // Re-reads the stored timetable after a sync write-back (see the .cpp for what it keeps).
    void restoreSyncedSchedule();
    // Class reminders, then the wake-alarm switch stored off, then the to-do summary.
    QCoro::Task<> runRefreshSequence();
    // Refreshes of one kind run one at a time; a request made while one runs is served by one
    // more refresh with the state of that moment, and only the latest refresh may switch the
    // reminders off for want of permission.
    QCoro::Task<> refreshClassReminders();
    QCoro::Task<> refreshTodoReminders();
    // The reminder switches: on asks for permission first and stores its answer (a refusal
    // raises the notification alert); off stores false at once and clears the pending ones.
    // A later switch, or a reset, makes a still pending answer change nothing.
    void setClassRemindersEnabled(bool enabled);
    void setDailyTodoReminderEnabled(bool enabled);
    // The texts of the two permission alerts (one "OK" button that only dismisses).
    static QString notificationPermissionAlertTitle();
    static QString notificationPermissionAlertMessage();
    static QString alarmPermissionAlertTitle();
    static QString alarmPermissionAlertMessage();
    // The calendar task editor's save: replaces the stored task with the same identifier.
    void updateCalendarTodo(const TodoItem& item);

    // ---- Set-up and build flow.
    void showTimetableBuilder();
    void showCurrentTimetableOptions();
    void showManualTimetableEntry();
    void showScreenshotTimetableImport();
    void returnToSetupMethod();
    void returnToCurrentTimetableOptions();
    void leaveCoursePicker();
    // The settings' "Change courses": the picker over the saved timetable.
    void editCourses();
    void buildSchedule();
    // Back from the options screen to the picker.
    void returnToCoursePicker();
    void selectSchedule(const TimetableCandidate& candidate);
    void saveImportedTimetable(const QList<ScheduledCourseChoice>& choices);
    // The picker's back button: shown and labelled by these.
    bool coursePickerShowsBackButton() const;
    QString coursePickerBackButtonLabel() const;

    // ---- Overlays.
    void showCourseDetails(const ScheduleEvent& event);
    void closeCourseDetails();
    void openSettings();
    void finishClosingSettings();
    void showAlgorithmExplanation();
    void closeAlgorithmExplanation();
    void celebrateTodoCompletion();
    // The settings' reset of all settings (after their own confirmation).
    void resetAllSettings();

    // The background search, for tests that wait on it.
    ScheduleSearchRunner& searchRunner() { return m_search; }

signals:
    // After every change of the transient state, once per action.
    void stateChanged(PlannerAnimation animation);
    // A write through a switch binding (reminders, wake-up alarms) ended without changing what
    // is stored (a refused permission, a refused switch): a control showing the value it was
    // given must read it again.
    void settingRewritten(const QString& key);
    // Internal: a refresh loop of that kind has served every request made so far; the
    // permission question has been answered.
    void classRefreshSettled();
    void todoRefreshSettled();
    void authorizationSettled();

private:
    // The local dates of `days`.
    QList<QDate> weekDates() const;
    void startDirectionReset(bool setupFlow, bool courseDetail);
    void dropRunningSearch();
    void onStoreChanged(const QString& key);
    void onSearchFinished(quint64 generation, const ScheduleSearchResult& result);
    void refreshWidget();
    QList<ScheduleEvent> sortedEvents(QList<ScheduleEvent> events) const;
    QList<ScheduleEvent> eventsOfWeek(const QList<ScheduledCourseChoice>& choices, const QDateTime& weekStart) const;
    static QSet<QString> courseIDs(const QList<ScheduledCourseChoice>& choices);
    QCoro::Task<> classSwitchOn(quint64 generation);
    QCoro::Task<> todoSwitchOn(quint64 generation);
    QCoro::Task<> clearClassReminders();
    QCoro::Task<> clearTodoReminders();
    QCoro::Task<> clearAllReminders();
    QCoro::Task<> refreshClassThenStoreWakeOff();
    QCoro::Task<bool> requestAuthorizationInTurn();
    // The stored tasks, brought up to the stored text.
    StoredTodoItems& storedTodoItems() const;
    // What the daily summaries are made from: the open tasks that can still be due on a coming day.
    QList<TodoItem> todoItemsForSummaries() const;
    void storeTodoItems(const QList<TodoItem>& items);
    void prepareTodoWriter();
    void prepareTodoWriterRoom();
    void retireTodoItems(QString text, QList<TodoItem> read, QList<TodoItem> edited);
    ClassReminderScheduling& classReminders() const;
    TodoReminderScheduling& todoReminders() const;
    template <typename T>
    T get(const platform::DefaultsKey<T>& key) const
    {
        return PlannerSettings::read(m_store, key);
    }
    template <typename T>
    platform::Binding<T> stateBinding(std::function<T(const PlannerState&)> get,
                                      std::function<void(PlannerState&, const T&)> set,
                                      PlannerAnimation animation = PlannerAnimation::none);

    platform::UserDefaults& m_store;
    const platform::Clock& m_clock;
    QTimeZone m_zone;
    PlannerServices m_services;
    mutable InactiveClassReminders m_inactiveClassReminders;
    mutable InactiveTodoReminders m_inactiveTodoReminders;
    // The catalog courses of the last selection asked for: every page refresh asks again, and
    // finding them walks the whole catalog.
    mutable QSet<QString> m_selectedCoursesFor;
    mutable QList<Course> m_selectedCourses;
    mutable StoredTodoItems m_todoItems;
    // Writes the task list again with each unchanged task's text kept; it knows the stored text
    // of m_todoItems' revision `m_todoWriterRevision`.
    TodoListWriter m_todoWriter;
    std::optional<quint64> m_todoWriterRevision;
    // The writer's seed for a new stored text, made in the background (of revision
    // m_todoWriterSeedRevision) so that the first edit after it need not.
    QFutureWatcher<TodoListWriter::Seed> m_todoWriterSeed;
    std::optional<quint64> m_todoWriterSeedRevision;
    // The writer's room for its next write, made in the background after each write.
    QFutureWatcher<TodoListWriter::Room> m_todoWriterRoom;
    // The start index of the stored list is written once the list has been left alone for a
    // moment (a burst of edits is indexed once, and no edit's turn shares its core with that).
    QTimer m_startIndexWrite;
    void indexTodoItemsLater();
    InactiveWidgetSnapshot m_inactiveWidget;
    InactivePlannerSync m_inactiveSync;

    PlannerState m_state;
    QDateTime m_currentWeekStart;
    ScenePhase m_scenePhase = ScenePhase::active;
    bool m_appeared = false;
    int m_mutationDepth = 0;
    PlannerAnimation m_pendingAnimation = PlannerAnimation::none;

    ScheduleSearchRunner m_search;
    quint64 m_searchGeneration = 0;

    // Serialised refreshes: requests counted, one loop per kind runs while any are unserved.
    struct RefreshQueue {
        quint64 requested = 0;
        bool running = false;
    };
    RefreshQueue m_classRefresh;
    RefreshQueue m_todoRefresh;
    // Raised by every switch write and by a reset: a permission answer for an older one is void.
    quint64 m_classSwitchGeneration = 0;
    quint64 m_todoSwitchGeneration = 0;
    bool m_authorizing = false;
};

template <typename T>
platform::Binding<T> PlannerController::recordBinding(const QString& key, std::function<T(const QString&)> decode,
                                                      std::function<std::optional<QString>(const T&)> encode,
                                                      std::function<bool(const QString&)> isReadable,
                                                      const QString& fallback)
{
    platform::UserDefaults* s = &m_store;
    return platform::Binding<T>(
        [s, key, fallback, decode] { return decode(s->string(key, fallback)); },
        [s, key, encode, isReadable](const T& value) {
            const std::optional<QString> text = encode(value);
            if (!text)
                return;
            // The raw stored value is judged, whatever its type: a hand-edited list is kept too.
            if (isReadable)
                s->storeRecordText(key, *text, isReadable);
            else
                s->set(key, *text);
        },
        [s, key](QObject* context, std::function<void()> onChange) {
            return QObject::connect(s, &platform::UserDefaults::changed, context,
                                    [key, onChange = std::move(onChange)](const QString& changed) {
                                        if (changed == key)
                                            onChange();
                                    });
        });
}
