/*
 * Builds the bindings through which hosted screens read, write and watch planner data. Settings
 * bindings read the store at each call and are told of changes by key; the list ones decode on
 * reading and encode on writing. The reminder switches read the store too, but also listen to
 * settingRewritten, so a screen that has flipped its switch re-reads the value when the write came
 * to nothing. Bindings on PlannerState read m_state, write through mutate and follow stateChanged.
 * Bindings may outlive the controller, which they then find null through QPointer, but the store
 * behind their plain pointer must outlive them.
 */
#include "shell/planner_controller.h"

// The bindings the planner hands to the screens it hosts.

namespace S = PlannerSettings;

// ---- Bindings

namespace {
// Subscribes to one key of the store, and to the controller's word that a switch write ended
// without a change. Both connections end with `context`; the one returned is the store's.
platform::Binding<bool>::Subscriber switchSubscriber(platform::UserDefaults* store, PlannerController* controller,
                                                     const QString& name)
{
    // The name is copied into the subscriber because it is used long after this call returns.
    // Store and controller are plain pointers, so both must still exist when a screen subscribes.
    return [store, controller, name](QObject* context, std::function<void()> onChange) {
        // This handle is not returned: disconnecting the returned one leaves this connection live
        // until the context or the controller goes, so the context should live no longer than the
        // listener.
        QObject::connect(controller, &PlannerController::settingRewritten, context,
                         [name, onChange](const QString& key) {
                             if (key == name)
                                 onChange();
                         });
        return QObject::connect(store, &platform::UserDefaults::changed, context,
                                [name, onChange](const QString& key) {
                                    if (key == name)
                                        onChange();
                                });
    };
}
}  // namespace

// Writes go through storeTodoItems while the planner lives, so that the list it shares with
// readers is not bypassed. Change notices come from the plain binding on the same key, which the
// last function keeps as its own copy.
platform::Binding<QList<TodoItem>> PlannerController::todoItemsBinding()
{
    // Reads share the planner's decoded list; a binding that outlives the planner reads the store.
    platform::UserDefaults* s = &m_store;
    QPointer<PlannerController> self(this);
    return platform::Binding<QList<TodoItem>>(
        [s, self] { return self ? self->todoItems() : TodoItem::decode(S::read(*s, S::todoItems)); },
        [s, self](const QList<TodoItem>& items) {
            if (self)
                self->storeTodoItems(items);
            else
                TodoItem::store(*s, S::todoItems.key(), items);
        },
        [b = S::binding(m_store, S::todoItems)](QObject* c, std::function<void()> f) { return b.onChanged(c, f); });
}

// Each read decodes the whole stored text again, so a caller that needs the list several times
// should keep the result. The controller is not involved, and the binding works without it.
platform::Binding<QList<TodoTag>> PlannerController::todoTagsBinding()
{
    platform::UserDefaults* s = &m_store;
    return platform::Binding<QList<TodoTag>>(
        [s] { return TodoTag::decode(S::read(*s, S::todoTags)); },
        [s](const QList<TodoTag>& tags) { TodoTag::store(*s, S::todoTags.key(), tags); },
        [b = S::binding(m_store, S::todoTags)](QObject* c, std::function<void()> f) { return b.onChanged(c, f); });
}

// Works on the key that buildSchedule reads, so an edit made here counts from the next search on;
// one already running keeps the list it was started with.
platform::Binding<QList<TimeExclusion>> PlannerController::timeExclusionsBinding()
{
    platform::UserDefaults* s = &m_store;
    return platform::Binding<QList<TimeExclusion>>(
        [s] { return TimeExclusion::decode(S::read(*s, S::classTimeExclusions)); },
        [s](const QList<TimeExclusion>& list) { TimeExclusion::store(*s, S::classTimeExclusions.key(), list); },
        [b = S::binding(m_store, S::classTimeExclusions)](QObject* c, std::function<void()> f) {
            return b.onChanged(c, f);
        });
}

platform::Binding<PreferredClassTime> PlannerController::preferredClassTimeBinding()
{
    platform::UserDefaults* s = &m_store;
    return platform::Binding<PreferredClassTime>(
        [s] {
            // A stored value that matches no case reads as none instead of failing; the store
            // itself is left as it is.
            return preferredClassTimeFromRawValue(S::read(*s, S::preferredClassTime)).value_or(PreferredClassTime::none);
        },
        [s](const PreferredClassTime& time) { S::write(*s, S::preferredClassTime, rawValue(time)); },
        [b = S::binding(m_store, S::preferredClassTime)](QObject* c, std::function<void()> f) {
            return b.onChanged(c, f);
        });
}

// Reading and writing take different paths: the value comes from the store, while a change is
// asked of setClassRemindersEnabled. Once the controller is gone a write does nothing, though
// reads still answer.
platform::Binding<bool> PlannerController::classRemindersEnabledBinding()
{
    platform::UserDefaults* s = &m_store;
    QPointer<PlannerController> self(this);
    return platform::Binding<bool>([s] { return S::read(*s, S::classRemindersEnabled); },
                                   [self](const bool& enabled) {
                                       if (self)
                                           self->setClassRemindersEnabled(enabled);
                                   },
                                   switchSubscriber(s, this, S::classRemindersEnabled.key()));
}

platform::Binding<bool> PlannerController::dailyTodoReminderEnabledBinding()
{
    platform::UserDefaults* s = &m_store;
    QPointer<PlannerController> self(this);
    return platform::Binding<bool>([s] { return S::read(*s, S::dailyTodoReminderEnabled); },
                                   [self](const bool& enabled) {
                                       if (self)
                                           self->setDailyTodoReminderEnabled(enabled);
                                   },
                                   switchSubscriber(s, this, S::dailyTodoReminderEnabled.key()));
}

// Setting this binding stores false whatever value is passed in.
platform::Binding<bool> PlannerController::classWakeAlarmsEnabledBinding()
{
    platform::UserDefaults* s = &m_store;
    QPointer<PlannerController> self(this);
    return platform::Binding<bool>([s] { return S::read(*s, S::classWakeAlarmsEnabled); },
                                   [s, self](const bool&) {
                                       // A request for true made while false is stored changes
                                       // nothing in the store, so the signal below is what makes
                                       // the switch on the screen read again and fall back to off.
                                       // The write comes first, so that listeners read the settled
                                       // value.
                                       S::write(*s, S::classWakeAlarmsEnabled, false);
                                       if (self)
                                           emit self->settingRewritten(S::classWakeAlarmsEnabled.key());
                                   },
                                   switchSubscriber(s, this, S::classWakeAlarmsEnabled.key()));
}

platform::Binding<QString> PlannerController::gradebookTextBinding(const platform::DefaultsKey<QString>& key)
{
    return S::binding(m_store, key);
}

// Binds one part of PlannerState through a getter and a setter. After the controller is gone,
// reads give a default-made T and writes are dropped.
template <typename T>
platform::Binding<T> PlannerController::stateBinding(std::function<T(const PlannerState&)> get,
                                                     std::function<void(PlannerState&, const T&)> set,
                                                     PlannerAnimation animation)
{
    QPointer<PlannerController> self(this);
    return platform::Binding<T>(
        [self, get] { return self ? get(self->m_state) : T{}; },
        [self, set, get, animation](const T& value) {
            // Writing the value already held stops here, so a screen that echoes back what it was
            // just told starts no new round of notices. The null test must come first, since the
            // getter reads through self.
            if (!self || get(self->m_state) == value)
                return;
            self->mutate(animation, [&](PlannerState& s) { set(s, value); });
        },
        [self](QObject* context, std::function<void()> onChange) {
            if (!self)
                return QMetaObject::Connection();
            // Every stateChanged calls the listener, whichever part changed: a new course
            // selection also wakes those who watch the displayed month. Listeners must cope with
            // an unchanged value.
            return QObject::connect(self.data(), &PlannerController::stateChanged, context,
                                    [onChange](PlannerAnimation) { onChange(); });
        });
}

platform::Binding<QSet<QString>> PlannerController::selectedCourseIDsBinding()
{
    return stateBinding<QSet<QString>>([](const PlannerState& s) { return s.selectedCourseIDs; },
                                       [](PlannerState& s, const QSet<QString>& v) { s.selectedCourseIDs = v; });
}

// An empty optional means that no page is selected, which is also what openSettings sets.
platform::Binding<std::optional<QString>> PlannerController::selectedSettingsPageBinding()
{
    return stateBinding<std::optional<QString>>(
        [](const PlannerState& s) { return s.selectedSettingsPage; },
        [](PlannerState& s, const std::optional<QString>& v) { s.selectedSettingsPage = v; });
}

platform::Binding<QDateTime> PlannerController::displayedMonthBinding()
{
    return stateBinding<QDateTime>([](const PlannerState& s) { return s.displayedMonth; },
                                   [](PlannerState& s, const QDateTime& v) { s.displayedMonth = v; },
                                   PlannerAnimation::appDropdown);
}

// QDateTime compares moments, so writing the same instant expressed in another time zone counts as
// no change.
platform::Binding<QDateTime> PlannerController::selectedMonthDayBinding()
{
    return stateBinding<QDateTime>([](const PlannerState& s) { return s.selectedMonthDay; },
                                   [](PlannerState& s, const QDateTime& v) { s.selectedMonthDay = v; });
}
