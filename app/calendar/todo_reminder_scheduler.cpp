/*
 * Turns open tasks into one summary request per due day and keeps the notification center's
 * pending set in step with them. Clearing and refreshing pass through the same gate, so their
 * removals and additions do not interleave, and a newer call of either kind replaces one still
 * waiting. The requests are worked out by a static function from its arguments alone; the refresh
 * removes the old set before adding them.
 */
#include "calendar/todo_reminder_scheduler.h"

#include <QCoreApplication>
#include <map>

#include "platform/foundation/dates.h"

using platform::NotificationRequest;

TodoReminderScheduler::TodoReminderScheduler(platform::NotificationCenter& center, std::optional<QTimeZone> zone)
    : m_center(center), m_zone(std::move(zone))
{
}

QTimeZone TodoReminderScheduler::timeZone() const
{
    // Without a fixed zone the system's is looked up on every call, so a later refresh follows a
    // change of zone.
    return m_zone.value_or(QTimeZone::systemTimeZone());
}

namespace {

// Touches only identifiers with this scheduler's prefix, which leaves other kinds of reminder
// pending.
QCoro::Task<> removeOwn(platform::NotificationCenter& center)
{
    QStringList ids;
    const QList<NotificationRequest> pending = co_await center.pendingRequests();
    for (const auto& r : pending)
        if (r.identifier.startsWith(TodoReminderScheduler::identifierPrefix()))
            ids.append(r.identifier);
    co_await center.removePendingRequests(ids);
}

}  // namespace

QCoro::Task<> TodoReminderScheduler::clear()
{
    // The pass must stay a named local: it holds the gate until the coroutine ends, across every
    // wait below.
    const auto pass = co_await m_gate.enter();
    if (!pass)
        co_return;
    co_await removeOwn(m_center);
}

QCoro::Task<bool> TodoReminderScheduler::refresh(bool isEnabled, int hour, int minute, QList<TodoItem> items,
                                                 QDateTime now)
{
    const auto pass = co_await m_gate.enter();
    if (!pass)
        co_return true;
    // Removal comes before both checks, so switching summaries off or losing permission also
    // leaves none pending.
    co_await removeOwn(m_center);
    if (!isEnabled)
        co_return true;
    const platform::AuthorizationStatus status = co_await m_center.authorizationStatus();
    if (!platform::allowsNotifications(status))
        co_return false;
    // A failed addition leaves that day without a summary; the other days still go in.
    const QList<NotificationRequest> requests = summaryRequests(items, hour, minute, now, timeZone());
    for (const auto& request : requests)
        co_await m_center.add(request);
    co_return true;
}

QList<NotificationRequest> TodoReminderScheduler::summaryRequests(const QList<TodoItem>& items, int hour, int minute,
                                                                  const QDateTime& now, const QTimeZone& zone)
{
    QList<NotificationRequest> out;
    // A time of day outside the clock forms no fire time on any day.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || !zone.isValid())
        return out;
    // The map is sorted by date, so the cap below keeps the nearest days. It holds pointers into
    // the caller's list, which outlives this call.
    std::map<QDate, QList<const TodoItem*>> byDay;
    for (const TodoItem& item : items) {
        if (item.isCompleted || !item.dueDate || !item.dueDate->isValid())
            continue;
        byDay[item.dueDate->toTimeZone(zone).date()].append(&item);
    }
    for (const auto& [day, tasks] : byDay) {
        // Counts requests already built, so skipped past days use up none of the cap.
        if (out.size() >= TodoReminderScheduler::kCap)
            break;
        // The wall-clock time that day; a time the clock skips moves to the first one after it.
        const QDateTime fire = platform::wallClock(day, hour * 60 + minute, zone);
        // A fire time equal to now is skipped too: at exactly 08:00, an 08:00 summary for today is
        // left out.
        if (!fire.isValid() || fire <= now)
            continue;
        const QDateTime dayStart = platform::startOfDay(day, zone);
        if (!dayStart.isValid())
            continue;
        NotificationRequest request;
        // Named after the start of the day, not the fire time, so a day keeps its identifier when
        // the chosen hour changes.
        request.identifier = TodoReminderScheduler::identifierPrefix() + QString::number(dayStart.toSecsSinceEpoch());
        // At least 1, as a day enters the map only together with a task.
        const auto n = tasks.size();
        if (n == 1) {
            request.content.title = QCoreApplication::translate("TodoReminderScheduler", "1 task due today");
            request.content.body = tasks.constFirst()->title;
        } else {
            request.content.title = QCoreApplication::translate("TodoReminderScheduler", "%1 tasks due today")
                                        .arg(QString::number(n));
            request.content.body
                = QCoreApplication::translate("TodoReminderScheduler", "You have %1 unfinished tasks to clear today.")
                      .arg(QString::number(n));
        }
        request.content.defaultSound = true;
        request.trigger = platform::CalendarTrigger::matching(fire, zone);
        out.append(std::move(request));
    }
    return out;
}
