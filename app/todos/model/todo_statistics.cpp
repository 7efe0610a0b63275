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

namespace {

// The day and week the figures are counted for.
struct Period {
    QDate today;
    QTimeZone zone;
    QDateTime weekStart, weekEnd;
    // Valid instants compare as their milliseconds do; the week's ends are converted once.
    bool weekKnown = false;
    qint64 weekStartMs = 0;
    qint64 weekEndMs = 0;

    Period(const QDateTime& now, const TodoCalendar& calendar) : today(now.toTimeZone(calendar.zone).date()), zone(calendar.zone)
    {
        const int daysIntoWeek = (today.dayOfWeek() - int(calendar.firstDayOfWeek) + 7) % 7;
        const QDate weekStartDay = today.addDays(-daysIntoWeek);
        weekStart = platform::startOfDay(weekStartDay, zone);
        weekEnd = platform::startOfDay(weekStartDay.addDays(7), zone);
        weekKnown = weekStart.isValid() && weekEnd.isValid();
        weekStartMs = weekKnown ? weekStart.toMSecsSinceEpoch() : 0;
        weekEndMs = weekKnown ? weekEnd.toMSecsSinceEpoch() : 0;
    }
};

// Counts one task into `s` (`sign` -1 takes it out again): every figure but the fraction and the
// percent is a sum over the tasks. `dueDays`, when given, keeps the day of each due instant.
void count(TodoStatistics& s, const TodoItem& item, const Period& p, int sign, QHash<qint64, QDate>* dueDays)
{
    s.total += sign;
    if (item.isCompleted) {
        s.completed += sign;
        // Both ends of the week count as inside it.
        if (item.completedAt && p.weekKnown) {
            const QDateTime& at = *item.completedAt;
            bool inWeek = false;
            if (at.isValid()) {
                const qint64 ms = at.toMSecsSinceEpoch();
                inWeek = ms >= p.weekStartMs && ms <= p.weekEndMs;
            } else {
                inWeek = at >= p.weekStart && at <= p.weekEnd;
            }
            s.completedThisWeek += inWeek ? sign : 0;
        }
        return;
    }
    s.active += sign;
    if (!item.dueDate)
        return;
    QDate dueDay;
    if (item.dueDate->isValid() && dueDays) {
        const qint64 due = item.dueDate->toMSecsSinceEpoch();
        auto found = dueDays->constFind(due);
        if (found == dueDays->cend())
            found = dueDays->insert(due, item.dueDate->toTimeZone(p.zone).date());
        dueDay = *found;
    } else {
        dueDay = item.dueDate->toTimeZone(p.zone).date();
    }
    if (dueDay == p.today)
        s.dueToday += sign;
    else if (dueDay < p.today)
        s.overdue += sign;
}

TodoStatistics finished(TodoStatistics s)
{
    s.fraction = 0;
    s.percent = 0;
    if (s.total > 0) {
        s.fraction = double(s.completed) / double(s.total);
        // Whole-number arithmetic, so 12.5 % reads 13 and 87.5 % reads 88 without a rounding slip.
        s.percent = int((200LL * s.completed + s.total) / (2LL * s.total));
    }
    return s;
}

// Whether two tasks count alike in every figure, told by what the figures read of them. Dates are
// told alike only as the very same value: dates equal in another way are told apart, which only
// costs counting them again.
bool countAlike(const TodoItem& a, const TodoItem& b)
{
    return a.isCompleted == b.isCompleted && todofields::sameDateData(a.dueDate, b.dueDate)
           && todofields::sameDateData(a.completedAt, b.completedAt);
}

}  // namespace

TodoStatistics TodoStatistics::of(const QList<TodoItem>& items, const QDateTime& now, const TodoCalendar& calendar)
{
    const Period period(now, calendar);
    TodoStatistics s;
    // Many tasks share a due instant (a day's start, mostly): each is placed in the zone once.
    QHash<qint64, QDate> dueDays;
    for (const TodoItem& item : items)
        count(s, item, period, 1, &dueDays);
    return finished(s);
}

namespace {

struct Remembered {
    // Held, so that its buffer stays this list's while it is remembered.
    QList<TodoItem> items;
    QDate today;
    TodoCalendar calendar;
    TodoStatistics statistics;
};

// More tasks than this counting otherwise (an import, a sync) are counted afresh, all of them.
constexpr qsizetype kMostRecounted = 64;

std::optional<Remembered>& rememberedStatistics()
{
    // Never destroyed: its tasks are not taken apart at exit, after the time zone data their dates use.
    static auto* remembered = new std::optional<Remembered>;
    return *remembered;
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
    std::optional<TodoStatistics> statistics;
    if (known && known->today == today && known->calendar == calendar) {
        if (known->items.constData() == items.constData() && known->items.size() == items.size())
            return known->statistics;
        // An edit: mostly a copy of the remembered list with a task changed or added at its end.
        // The figures are the remembered ones with the tasks that count otherwise counted again.
        const qsizetype common = known->items.size();
        if (items.size() >= common && items.size() - common <= kMostRecounted) {
            const Period period(now, calendar);
            TodoStatistics s = known->statistics;
            qsizetype recounted = items.size() - common;
            const TodoItem* before = known->items.constData();
            const TodoItem* after = items.constData();
            for (qsizetype i = 0; i < common && recounted <= kMostRecounted; ++i) {
                if (!countAlike(before[i], after[i])) {
                    count(s, before[i], period, -1, nullptr);
                    count(s, after[i], period, 1, nullptr);
                    ++recounted;
                }
            }
            for (qsizetype i = common; i < items.size(); ++i)
                count(s, after[i], period, 1, nullptr);
            if (recounted <= kMostRecounted)
                statistics = finished(s);
        }
    }
    if (!statistics)
        statistics = of(items, now, calendar);
    remember({items, today, calendar, *statistics});
    return *statistics;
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
    // Read only there, as the tasks' own dates and zones are.
    watcher->setFuture(QtConcurrent::run(platform::backgroundWorkPool(), [items, now, calendar] { return of(items, now, calendar); }));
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
