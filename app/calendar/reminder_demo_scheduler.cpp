/*
 * Builds one sample notification and hands it to the notification center to fire a second later.
 * The send step first waits for permission and stops there if it is refused. The text comes from a
 * static function that depends only on its arguments, so it can be called without sending
 * anything. It uses the student's own tasks or first chosen course where it can and falls back to
 * made-up figures otherwise.
 */
#include "calendar/reminder_demo_scheduler.h"

#include <QCoreApplication>

#include "calendar/class_reminder_scheduler.h"
#include "platform/foundation/uuid.h"

ReminderDemoScheduler::ReminderDemoScheduler(ClassReminderScheduler& permission, platform::NotificationCenter& center,
                                             const platform::Clock& clock, std::optional<QTimeZone> zone)
    : m_permission(permission), m_center(center), m_clock(clock), m_zone(std::move(zone))
{
}

// The lists are taken by value because the coroutine still reads them after it has been suspended
// for the permission request.
QCoro::Task<bool> ReminderDemoScheduler::send(ReminderDemoKind kind, QList<ScheduledCourseChoice> choices,
                                              QList<TodoItem> items)
{
    const bool allowed = co_await m_permission.requestAuthorization();
    if (!allowed)
        co_return false;
    platform::NotificationRequest request;
    request.identifier = identifierPrefix() + platform::newUuidText();
    // The clock is read only after the permission wait, so "today" is the day on which the sample
    // is really built.
    request.content = content(kind, choices, items, m_clock.now(), m_zone.value_or(QTimeZone::systemTimeZone()));
    request.content.defaultSound = true;
    request.trigger = platform::TimeIntervalTrigger{1};
    const bool added = co_await m_center.add(std::move(request));
    co_return added;
}

platform::NotificationContent ReminderDemoScheduler::content(ReminderDemoKind kind,
                                                             const QList<ScheduledCourseChoice>& choices,
                                                             const QList<TodoItem>& items, const QDateTime& now,
                                                             const QTimeZone& zone)
{
    platform::NotificationContent c;
    const auto tr = [](const char* text) { return QCoreApplication::translate("ReminderDemoScheduler", text); };
    if (kind == ReminderDemoKind::taskSummary) {
        // Both instants are turned into dates in the same zone: a task due at 02:00 UTC counts for
        // the evening before in New York.
        const QDate today = now.toTimeZone(zone).date();
        qsizetype n = 0;
        for (const TodoItem& item : items)
            if (!item.isCompleted && item.dueDate && item.dueDate->toTimeZone(zone).date() == today)
                ++n;
        // With nothing due the title shows a sample count of 3, while the body still tests n and
        // explains that this is a preview.
        const qsizetype shown = n == 0 ? 3 : n;
        c.title = shown == 1 ? tr("Demo: 1 task due today")
                             : tr("Demo: %1 tasks due today").arg(QString::number(shown));
        if (n == 0)
            c.body = tr("This is how your morning summary will look when tasks are due.");
        else if (n == 1)
            c.body = tr("You have 1 unfinished task to clear today.");
        else
            c.body = tr("You have %1 unfinished tasks to clear today.").arg(QString::number(n));
        return c;
    }
    // Only the first choice is looked at, and meetings compare by start time without regard to
    // weekday: 540 beats 600 whatever their days. On a tie the earlier in the list stays.
    const CourseMeeting* earliest = nullptr;
    if (!choices.isEmpty()) {
        for (const CourseMeeting& m : choices.constFirst().option.meetings)
            if (!earliest || m.startMinutes < earliest->startMinutes)
                earliest = &m;
    }
    if (earliest) {
        const Course& course = choices.constFirst().course;
        c.title = tr("Demo: %1 starts in 15 minutes").arg(course.code);
        c.body = course.title + QStringLiteral(" \u2022 ") + earliest->location;
    } else {
        // Reached when there are no choices or the first one has no meetings.
        c.title = tr("Demo: CPSC 035 starts in 15 minutes");
        c.body = QStringLiteral("Data Structures and Algorithms \u2022 ") + sampleRoom();
    }
    return c;
}
