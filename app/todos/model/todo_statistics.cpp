#include "todos/model/todo_statistics.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QHash>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>
#include <optional>

#include "platform/foundation/background_task.h"
#include "platform/foundation/clock.h"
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

namespace {

struct Remembered {
    // Held, so that its buffer stays this list's while it is remembered.
    QList<TodoItem> items;
    QDate today;
    TodoCalendar calendar;
    TodoStatistics statistics;
};

std::optional<Remembered>& rememberedStatistics()
{
    static std::optional<Remembered> remembered;
    return remembered;
}

void remember(Remembered figures)
{
    std::optional<Remembered>& remembered = rememberedStatistics();
    // The list it held may be the last holder of thousands of tasks: they are let go on the pool.
    if (remembered)
        platform::releaseInBackground(std::move(remembered->items));
    remembered = std::move(figures);
}

}  // namespace

TodoStatistics TodoStatistics::remembered(const QList<TodoItem>& items, const QDateTime& now, const TodoCalendar& calendar)
{
    // A short list costs less to go through than to remember, and would push out a long one.
    if (items.size() < 256)
        return of(items, now, calendar);
    // The figures depend on the time only through its day in the calendar's zone.
    const QDate today = now.toTimeZone(calendar.zone).date();
    const std::optional<Remembered>& known = rememberedStatistics();
    if (known && known->items.constData() == items.constData() && known->items.size() == items.size()
        && known->today == today && known->calendar == calendar)
        return known->statistics;
    const TodoStatistics statistics = of(items, now, calendar);
    remember({items, today, calendar, statistics});
    return statistics;
}

void TodoStatistics::prepare(const QList<TodoItem>& items)
{
    const QDateTime now = platform::Clock::system().now();
    const TodoCalendar calendar = TodoCalendar::current();
    auto* watcher = new QFutureWatcher<TodoStatistics>(QCoreApplication::instance());
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, items, now, calendar] {
        remember({items, now.toTimeZone(calendar.zone).date(), calendar, watcher->result()});
        watcher->deleteLater();
    });
    // The pool's own zone of the same rules: a time zone object is not shared across threads.
    watcher->setFuture(QtConcurrent::run(platform::backgroundWorkPool(),
                                         [items, now, day = calendar.firstDayOfWeek, zone = calendar.zone.id()] {
                                             return of(items, now, TodoCalendar{day, QTimeZone(zone)});
                                         }));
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
