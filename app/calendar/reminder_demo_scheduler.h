#pragma once
// Sends one sample notification, a class reminder or a morning summary, about a second later, so
// the student sees what reminders look like without changing any reminder setting.
#include <QList>
#include <QTimeZone>
#include <optional>

#include "catalog/saved_schedule.h"
#include "catalog/todo_item.h"
#include "platform/foundation/clock.h"
#include "platform/notifications/notification_center.h"

class ClassReminderScheduler;

enum class ReminderDemoKind { classReminder, taskSummary };

class ReminderDemoScheduler {
public:
    static QString identifierPrefix() { return QStringLiteral("reminder-demo."); }
    // The room of the sample class used when the timetable offers none.
    static QString sampleRoom() { return QStringLiteral("Science Center 104"); }

    ReminderDemoScheduler(ClassReminderScheduler& permission, platform::NotificationCenter& center,
                          const platform::Clock& clock, std::optional<QTimeZone> zone = std::nullopt);

    // Asks for permission, then adds the sample; true when it was added.
    QCoro::Task<bool> send(ReminderDemoKind kind, QList<ScheduledCourseChoice> choices, QList<TodoItem> items);

    // The sample's title and body.
    static platform::NotificationContent content(ReminderDemoKind kind, const QList<ScheduledCourseChoice>& choices,
                                                 const QList<TodoItem>& items, const QDateTime& now,
                                                 const QTimeZone& zone);

private:
    ClassReminderScheduler& m_permission;
    platform::NotificationCenter& m_center;
    const platform::Clock& m_clock;
    std::optional<QTimeZone> m_zone;
};
