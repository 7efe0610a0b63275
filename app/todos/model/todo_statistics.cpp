#include "todos/model/todo_statistics.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>

#include "platform/foundation/dates.h"

TodoCalendar TodoCalendar::current()
{
    return {QLocale().firstDayOfWeek(), QTimeZone::systemTimeZone()};
}

TodoStatistics TodoStatistics::of(const QList<TodoItem>& items, const QDateTime& now, const TodoCalendar& calendar)
{
    TodoStatistics s;
    const QDate today = now.toTimeZone(calendar.zone).date();
    const int daysIntoWeek = (today.dayOfWeek() - int(calendar.firstDayOfWeek) + 7) % 7;
    const QDate weekStartDay = today.addDays(-daysIntoWeek);
    const QDateTime weekStart = platform::startOfDay(weekStartDay, calendar.zone);
    const QDateTime weekEnd = platform::startOfDay(weekStartDay.addDays(7), calendar.zone);

    s.total = int(items.size());
    // Many tasks share a due instant (a day's start, mostly): each is placed in the zone once.
    QHash<qint64, QDate> dueDays;
    // Valid instants compare as their milliseconds do; the week's ends are converted once.
    const bool weekKnown = weekStart.isValid() && weekEnd.isValid();
    const qint64 weekStartMs = weekKnown ? weekStart.toMSecsSinceEpoch() : 0;
    const qint64 weekEndMs = weekKnown ? weekEnd.toMSecsSinceEpoch() : 0;
    for (const TodoItem& item : items) {
        if (item.isCompleted) {
            ++s.completed;
            // Both ends of the week count as inside it.
            if (item.completedAt && weekKnown) {
                const QDateTime& at = *item.completedAt;
                bool inWeek = false;
                if (at.isValid()) {
                    const qint64 ms = at.toMSecsSinceEpoch();
                    inWeek = ms >= weekStartMs && ms <= weekEndMs;
                } else {
                    inWeek = at >= weekStart && at <= weekEnd;
                }
                s.completedThisWeek += inWeek;
            }
            continue;
        }
        ++s.active;
        if (!item.dueDate)
            continue;
        QDate dueDay;
        if (item.dueDate->isValid()) {
            const qint64 due = item.dueDate->toMSecsSinceEpoch();
            auto found = dueDays.constFind(due);
            if (found == dueDays.cend())
                found = dueDays.insert(due, item.dueDate->toTimeZone(calendar.zone).date());
            dueDay = *found;
        } else {
            dueDay = item.dueDate->toTimeZone(calendar.zone).date();
        }
        if (dueDay == today)
            ++s.dueToday;
        else if (dueDay < today)
            ++s.overdue;
    }
    if (s.total > 0) {
        s.fraction = double(s.completed) / double(s.total);
        // Whole-number arithmetic, so 12.5 % reads 13 and 87.5 % reads 88 without a rounding slip.
        s.percent = int((200LL * s.completed + s.total) / (2LL * s.total));
    }
    return s;
}

QString TodoStatistics::footerText() const
{
    const QString base = QCoreApplication::translate("TodoStatisticsCard", "Based on %1 total task%2, including completed history.");
    return base.arg(total).arg(total == 1 ? QString() : QStringLiteral("s"));
}

QString TodoStatistics::percentText() const
{
    return QCoreApplication::translate("TodoStatisticsCard", "%1% complete").arg(percent);
}
