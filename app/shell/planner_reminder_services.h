#pragma once
// The real reminder and widget services behind the planner controller's service interfaces: the
// notification centre of this machine, the class-reminder, to-do-summary and demonstration
// schedulers on it, and the widget snapshot writer. The composition point creates one bundle,
// hands `services()` to the controller and keeps the bundle alive longer than the controller.
#include <QDBusConnection>
#include <memory>

#include "calendar/class_progress_widget_bridge.h"
#include "calendar/class_reminder_scheduler.h"
#include "calendar/reminder_demo_scheduler.h"
#include "calendar/todo_reminder_scheduler.h"
#include "platform/notifications/local_notification_center.h"
#include "shell/planner_services.h"

class ClassReminderService final : public ClassReminderScheduling {
public:
    explicit ClassReminderService(ClassReminderScheduler& scheduler) : m_scheduler(scheduler) {}
    QCoro::Task<bool> requestAuthorization() override;
    QCoro::Task<> clear() override;
    QCoro::Task<bool> refresh(bool isEnabled, qint64 leadMinutes, QList<ScheduledCourseChoice> choices,
                              QDateTime now) override;

private:
    ClassReminderScheduler& m_scheduler;
};

class TodoReminderService final : public TodoReminderScheduling {
public:
    explicit TodoReminderService(TodoReminderScheduler& scheduler) : m_scheduler(scheduler) {}
    QCoro::Task<> clear() override;
    QCoro::Task<bool> refresh(bool isEnabled, qint64 hour, qint64 minute, QList<TodoItem> items,
                              QDateTime now) override;

private:
    TodoReminderScheduler& m_scheduler;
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
    // The application's own: requests in <data>/TamberPlan/notifications.json, delivered over the
    // session bus's notification service (or as an in-app banner), and presented with a banner
    // and sound while the application runs, which is always "in front" here.
    static std::unique_ptr<PlannerReminderServices> forApplication(const platform::Clock& clock);

    // Everything but the sync source, which belongs to the sync coordinator.
    PlannerServices services(PlannerSyncSource* sync = nullptr);
    ReminderDemoScheduler& demo() { return m_demo; }
    ClassReminderScheduler& classReminderScheduler() { return m_classes; }

private:
    std::unique_ptr<platform::LocalNotificationCenter> m_ownCenter;
    ClassReminderScheduler m_classes;
    TodoReminderScheduler m_todos;
    ReminderDemoScheduler m_demo;
    ClassReminderService m_classService;
    TodoReminderService m_todoService;
    WidgetSnapshotService m_widgetService;
};
