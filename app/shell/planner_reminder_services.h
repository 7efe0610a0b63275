#pragma once
// The real reminder and widget services behind the planner controller's service interfaces: the
// notification centre of this machine, the class-reminder, to-do-summary and demonstration
// schedulers on it, and the widget snapshot writer. The composition point creates one bundle,
// hands `services()` to the controller and keeps the bundle alive longer than the controller.
#include <QDBusConnection>
#include <functional>
#include <memory>
#include <optional>

#include "calendar/class_progress_widget_bridge.h"
#include "calendar/class_reminder_scheduler.h"
#include "calendar/reminder_demo_scheduler.h"
#include "calendar/todo_reminder_scheduler.h"
#include "platform/notifications/local_notification_center.h"
#include "platform/notifications/notifier_agent_link.h"
#include "shell/planner_services.h"

// Told after every refresh or clear whether that kind of reminder is now on.
using ReminderKindSwitched = std::function<void(bool on)>;
// Called before a refresh of a kind that is switched on.
using BeforeEnabledRefresh = std::function<void()>;

class ClassReminderService final : public ClassReminderScheduling {
public:
    ClassReminderService(ClassReminderScheduler& scheduler, ReminderKindSwitched switched,
                         BeforeEnabledRefresh beforeEnabled = {})
        : m_scheduler(scheduler), m_switched(std::move(switched)), m_beforeEnabled(std::move(beforeEnabled))
    {
    }
    QCoro::Task<bool> requestAuthorization() override;
    QCoro::Task<> clear() override;
    QCoro::Task<bool> refresh(bool isEnabled, qint64 leadMinutes, QList<ScheduledCourseChoice> choices,
                              QDateTime now) override;

private:
    ClassReminderScheduler& m_scheduler;
    ReminderKindSwitched m_switched;
    BeforeEnabledRefresh m_beforeEnabled;
};

class TodoReminderService final : public TodoReminderScheduling {
public:
    TodoReminderService(TodoReminderScheduler& scheduler, ReminderKindSwitched switched,
                        BeforeEnabledRefresh beforeEnabled = {})
        : m_scheduler(scheduler), m_switched(std::move(switched)), m_beforeEnabled(std::move(beforeEnabled))
    {
    }
    QCoro::Task<> clear() override;
    QCoro::Task<bool> refresh(bool isEnabled, qint64 hour, qint64 minute, QList<TodoItem> items,
                              QDateTime now) override;

private:
    TodoReminderScheduler& m_scheduler;
    ReminderKindSwitched m_switched;
    BeforeEnabledRefresh m_beforeEnabled;
};

class WidgetSnapshotService final : public WidgetSnapshotWriting {
public:
    explicit WidgetSnapshotService(ClassProgressWidgetBridge bridge) : m_bridge(std::move(bridge)) {}
    void refresh(const QList<ScheduledCourseChoice>& choices) override { m_bridge.refresh(choices); }

private:
    ClassProgressWidgetBridge m_bridge;
};

class PlannerReminderServices {
public:
    // Over `center` (not owned), writing the widget snapshot through `bridge`.
    PlannerReminderServices(platform::NotificationCenter& center, const platform::Clock& clock,
                            ClassProgressWidgetBridge bridge);
    // The application's own: requests in <data>/TamberPlan/notifications.json. With a session
    // bus and the reminder agent beside the program, the agent shows them, the application open or
    // not; otherwise the application does while it runs, over the session's notification service
    // or as an in-app banner, presented with a banner and sound (it is always "in front" here).
    // Nothing reaches the session bus until connectToSession() (or the first notification
    // shown); the caller calls it soon, before anything is scheduled.
    ~PlannerReminderServices();
    static std::unique_ptr<PlannerReminderServices> forApplication(const platform::Clock& clock);
    // Connects the application's bundle to the session: the desktop's notification service and,
    // when both are there, the reminder agent at `agentPath`. Once; nothing for a bundle made
    // otherwise. Until then its centre shows nothing, so that nothing the agent has shown is
    // shown again.
    void connectToSession(const QString& agentPath = platform::NotifierAgentLink::agentBesideApplication());
    // Called when the user clicks a notification the application showed through the desktop's
    // service, with the click's platform data (its activation token). Nothing for a bundle made
    // otherwise.
    void onNotificationClicked(std::function<void(const QVariantMap& platformData)> handler);
    // Called once when the reminder file's permission answer was lost (the file damaged, emptied,
    // missing or something else in its place) while a reminder kind is on: the switches stay as
    // they are and the answer is taken as given, and the window says what became of the file.
    // Given at once when that has already happened.
    void onLostAuthorizationRestored(std::function<void(const platform::LostAuthorization&)> handler);

    // Hands the showing of `center`'s requests (the centre this bundle schedules on) to the agent
    // behind `agent`: the agent is started whenever something is pending, and its autostart entry
    // is installed while a reminder kind is on and removed once both are off and nothing is pending.
    // While the application runs, the agent shows what the centre releases to it, so that a
    // click on it opens the planner also after the application has closed. At a request's time
    // with no agent running, the agent is started again, and the centre shows the request itself
    // only when none comes.
    void useAgent(platform::LocalNotificationCenter& center, std::unique_ptr<platform::NotifierAgentLink> agent,
                  QString deliveredLogPath = platform::DeliveredLog::defaultPath());
    platform::NotifierAgentLink* agent() const { return m_agent.get(); }

    // Everything but the sync source, which belongs to the sync coordinator.
    PlannerServices services(PlannerSyncSource* sync = nullptr);
    ReminderDemoScheduler& demo() { return m_demo; }
    // The centre this bundle made for itself (forApplication); none when it was handed one.
    platform::NotificationCenter* ownCenter() const { return m_ownCenter.get(); }
    ClassReminderScheduler& classReminderScheduler() { return m_classes; }

private:
    void kindSwitched(std::optional<bool>& kind, bool on);
    void restoreLostAuthorization();
    // Writes the agent's autostart entry while a reminder kind is on; when it cannot be written, says
    // why once and leaves it to the centre's retry. True when nothing is left to write.
    bool installAutostart();

    class SessionDelivery;

    // The link outlives the centre, whose last write on the way out may start the agent.
    std::unique_ptr<platform::NotifierAgentLink> m_agent;
    std::shared_ptr<SessionDelivery> m_sessionDelivery;
    bool m_connectedToSession = false;
    std::unique_ptr<platform::LocalNotificationCenter> m_ownCenter;
    platform::LocalNotificationCenter* m_agentCenter = nullptr;
    // Unknown until the first refresh or clear of that kind.
    std::optional<bool> m_classesOn;
    std::optional<bool> m_todosOn;
    bool m_autostartFailing = false;  // said once while it lasts
    platform::NotificationCenter& m_center;
    std::optional<platform::LostAuthorization> m_restored;
    std::function<void(const platform::LostAuthorization&)> m_onRestored;
    ClassReminderScheduler m_classes;
    TodoReminderScheduler m_todos;
    ReminderDemoScheduler m_demo;
    ClassReminderService m_classService;
    TodoReminderService m_todoService;
    WidgetSnapshotService m_widgetService;
};
