/*
 * Reminder services that deliver nothing: permission is refused, clears finish at once, and a
 * refresh succeeds only when it asks for reminders to be off.
 */
#include "shell/planner_services.h"

QCoro::Task<bool> InactiveClassReminders::requestAuthorization()
{
    co_return false;
}

QCoro::Task<> InactiveClassReminders::clear()
{
    // The co_return makes this a coroutine; without it no task would be returned.
    co_return;
}

QCoro::Task<bool> InactiveClassReminders::refresh(bool isEnabled, qint64, QList<ScheduledCourseChoice>, QDateTime)
{
    co_return !isEnabled;
}

QCoro::Task<> InactiveTodoReminders::clear()
{
    co_return;
}

QCoro::Task<bool> InactiveTodoReminders::refresh(bool isEnabled, qint64, qint64, QList<TodoItem>, QDateTime)
{
    co_return !isEnabled;
}
