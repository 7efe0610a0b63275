#pragma once
// What the planner needs of the services around it: the two reminder schedulers, the writer of
// the widget snapshot and the sync coordinator. Each is a small interface, so the planner's
// controller neither knows nor cares which implementation it is given; the ones here do nothing
// and stand in until (and, in tests, beside) the real ones.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <functional>
#include <qcoro/qcorotask.h>

#include "catalog/saved_schedule.h"
#include "catalog/todo_item.h"

// The class reminders, and the one notification permission both kinds of reminder share.
// All operations run on the main thread and may suspend while the notification centre answers.
class ClassReminderScheduling {
public:
    virtual ~ClassReminderScheduling() = default;
    // True when notifications are allowed; asks the user once when they have not been asked.
    virtual QCoro::Task<bool> requestAuthorization() = 0;
    // Removes every pending class reminder.
    virtual QCoro::Task<> clear() = 0;
    // Replaces the pending class reminders by those of `choices` (all removed when disabled).
    // False only when enabled without permission (the pending ones are removed then too).
    virtual QCoro::Task<bool> refresh(bool isEnabled, qint64 leadMinutes, QList<ScheduledCourseChoice> choices,
                                      QDateTime now) = 0;
};

// The daily to-do summary.
class TodoReminderScheduling {
public:
    virtual ~TodoReminderScheduling() = default;
    // Removes every pending to-do summary.
    virtual QCoro::Task<> clear() = 0;
    // Rebuilds the pending summaries from `items` at hour:minute (all removed when disabled).
    // False only when enabled without permission.
    virtual QCoro::Task<bool> refresh(bool isEnabled, qint64 hour, qint64 minute, QList<TodoItem> items,
                                      QDateTime now) = 0;
};

// The feed of the home-screen widget.
class WidgetSnapshotWriting {
public:
    virtual ~WidgetSnapshotWriting() = default;
    // Writes a snapshot of the timetable and asks the widget to reload; reports nothing.
    virtual void refresh(const QList<ScheduledCourseChoice>& choices) = 0;
};

// What the planner watches of the sync coordinator: the counter it raises after each write-back
// of a different timetable.
class PlannerSyncSource {
public:
    virtual ~PlannerSyncSource() = default;
    virtual qint64 remoteScheduleRevision() const = 0;
    // Calls `onRaise` on the main thread after each raise of the counter, until `context` goes.
    virtual QMetaObject::Connection onRemoteScheduleRevisionChanged(QObject* context,
                                                                    std::function<void()> onRaise) = 0;
};

// Without a notification service nothing can be delivered, so permission is never granted and
// an enabled refresh reports it: a reminder switch never claims to be on when nothing will come.
class InactiveClassReminders final : public ClassReminderScheduling {
public:
    QCoro::Task<bool> requestAuthorization() override;
    QCoro::Task<> clear() override;
    QCoro::Task<bool> refresh(bool isEnabled, qint64 leadMinutes, QList<ScheduledCourseChoice> choices,
                              QDateTime now) override;
};

class InactiveTodoReminders final : public TodoReminderScheduling {
public:
    QCoro::Task<> clear() override;
    QCoro::Task<bool> refresh(bool isEnabled, qint64 hour, qint64 minute, QList<TodoItem> items,
                              QDateTime now) override;
};

class InactiveWidgetSnapshot final : public WidgetSnapshotWriting {
public:
    void refresh(const QList<ScheduledCourseChoice>&) override {}
};

// A coordinator that never syncs: the counter stays 0.
class InactivePlannerSync final : public PlannerSyncSource {
public:
    qint64 remoteScheduleRevision() const override { return 0; }
    QMetaObject::Connection onRemoteScheduleRevisionChanged(QObject*, std::function<void()>) override
    {
        return {};
    }
};

class ReminderDemoScheduler;

// The services handed to the planner's controller. Missing ones are the inactive stand-ins.
// The controller does not own them; they must outlive it.
struct PlannerServices {
    ClassReminderScheduling* classReminders = nullptr;
    TodoReminderScheduling* todoReminders = nullptr;
    WidgetSnapshotWriting* widget = nullptr;
    PlannerSyncSource* sync = nullptr;
    // The settings' reminder demonstrations; without it they answer that notifications are off.
    ReminderDemoScheduler* reminderDemo = nullptr;
};
