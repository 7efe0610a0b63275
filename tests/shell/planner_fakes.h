#pragma once
// Fakes of the services around the planner, each able to hold its answer until the test lets
// it go, so interleavings can be staged on purpose.
#include <QList>
#include <QStringList>
#include <QObject>
#include <deque>
#include <qcoro/qcorosignal.h>

#include "shell/planner_services.h"

// Holds a coroutine until `release()`.
class Gate : public QObject {
    Q_OBJECT
public:
    bool closed = false;
    // An open gate lets the caller through without suspending. `closed` is read once, on entry, so
    // a waiter goes on at the next `opened()` even if the gate has been closed again by then.
    QCoro::Task<> pass()
    {
        if (closed)
            co_await qCoro(this, &Gate::opened);
    }
    void release()
    {
        // Opened before the signal, so a coroutine that resumes and comes back to `pass()` is not
        // held a second time.
        closed = false;
        emit opened();
    }
signals:
    void opened();
};

class FakeClassReminders final : public ClassReminderScheduling {
public:
    struct Refresh {
        bool isEnabled;
        qint64 leadMinutes;
        QList<ScheduledCourseChoice> choices;
    };
    bool permission = true;
    // Answers of the refreshes to come, in order; when none is queued, `!isEnabled || permission`.
    std::deque<bool> refreshAnswers;
    Gate authorizationGate;
    Gate refreshGate;
    int authorizationRequests = 0;
    int authorizationsInFlight = 0;
    int mostAuthorizationsInFlight = 0;
    int clears = 0;
    QList<Refresh> refreshes;
    int refreshesInFlight = 0;
    int mostRefreshesInFlight = 0;
    // "refreshed" when a refresh returns, "cleared" when a clear runs, in order.
    QStringList log;

    QCoro::Task<bool> requestAuthorization() override
    {
        ++authorizationRequests;
        // The increment comes first so this call counts itself: two calls held together give 1,
        // then 2, and the peak stays 2 after both return.
        mostAuthorizationsInFlight = std::max(mostAuthorizationsInFlight, ++authorizationsInFlight);
        co_await authorizationGate.pass();
        --authorizationsInFlight;
        // Read after the gate, so a test can change the permission while the request is held.
        co_return permission;
    }
    QCoro::Task<> clear() override
    {
        ++clears;
        log.append(QStringLiteral("cleared"));
        co_return;
    }
    QCoro::Task<bool> refresh(bool isEnabled, qint64 leadMinutes, QList<ScheduledCourseChoice> choices,
                              QDateTime) override
    {
        refreshes.append({isEnabled, leadMinutes, choices});
        mostRefreshesInFlight = std::max(mostRefreshesInFlight, ++refreshesInFlight);
        // Settled before the gate, unlike the authorization answer: queued answers go out in call
        // order, and changing `permission` while a refresh is held does not alter its result. With
        // {false, true} queued, the third call falls back to this rule.
        bool answer = !isEnabled || permission;
        if (!refreshAnswers.empty()) {
            answer = refreshAnswers.front();
            refreshAnswers.pop_front();
        }
        co_await refreshGate.pass();
        --refreshesInFlight;
        // Logged after the gate, so a clear that runs during a held refresh appears before it.
        log.append(QStringLiteral("refreshed"));
        co_return answer;
    }
};

class FakeTodoReminders final : public TodoReminderScheduling {
public:
    struct Refresh {
        bool isEnabled;
        qint64 hour;
        qint64 minute;
        QList<TodoItem> items;
    };
    bool permission = true;
    int clears = 0;
    QList<Refresh> refreshes;

    QCoro::Task<> clear() override
    {
        ++clears;
        co_return;
    }
    QCoro::Task<bool> refresh(bool isEnabled, qint64 hour, qint64 minute, QList<TodoItem> items, QDateTime) override
    {
        refreshes.append({isEnabled, hour, minute, items});
        // Turning the reminder off succeeds even without permission.
        co_return !isEnabled || permission;
    }
};

class FakeWidget final : public WidgetSnapshotWriting {
public:
    QList<QList<ScheduledCourseChoice>> snapshots;
    void refresh(const QList<ScheduledCourseChoice>& choices) override { snapshots.append(choices); }
};

class FakeSyncNotifier : public QObject {
    Q_OBJECT
signals:
    void raised();
};

class FakeSync final : public PlannerSyncSource {
public:
    qint64 revision = 0;
    FakeSyncNotifier notifier;
    qint64 remoteScheduleRevision() const override { return revision; }
    QMetaObject::Connection onRemoteScheduleRevisionChanged(QObject* context, std::function<void()> onRaise) override
    {
        return QObject::connect(&notifier, &FakeSyncNotifier::raised, context, std::move(onRaise));
    }
    void raise()
    {
        // Raised before the signal, so a listener that reads the revision back gets the new value.
        ++revision;
        emit notifier.raised();
    }
};
