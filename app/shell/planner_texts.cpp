#include "shell/planner_texts.h"

#include <QCoreApplication>

#include "platform/foundation/formats.h"

QString weekRangeTitle(const QDate& weekStart, const QLocale& locale)
{
    const QDate end = weekStart.addDays(6);
    if (!weekStart.isValid() || !end.isValid())
        return weekStateTitle(true);
    const QString start = platform::skeletonText(weekStart, QStringLiteral("MMMd"), locale);
    if (weekStart.month() != end.month())
        return start + QStringLiteral(" \u2013 ") + platform::skeletonText(end, QStringLiteral("MMMd"), locale);
    return start + QStringLiteral("\u2013") + platform::skeletonText(end, QStringLiteral("d"), locale);
}

QString durationText(qint64 minutes)
{
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes - 60 * hours;
    if (rest != 0)
        return QStringLiteral("%1h %2m").arg(hours).arg(rest);
    return QStringLiteral("%1h").arg(hours);
}

QString weekSummaryLine(qint64 count, qint64 minutes)
{
    return QCoreApplication::translate("WeekSummary", "%1 events  \u2022  %2 scheduled").arg(count).arg(durationText(minutes));
}

QString weekStateTitle(bool isCurrentWeek)
{
    return isCurrentWeek ? QCoreApplication::translate("WeekSummary", "This week")
                         : QCoreApplication::translate("WeekSummary", "Next week");
}

QString courseCountText(qint64 count)
{
    return count == 1 ? QCoreApplication::translate("PlannerSidebar", "%1 course in your timetable").arg(count)
                      : QCoreApplication::translate("PlannerSidebar", "%1 courses in your timetable").arg(count);
}

QString agendaCountText(qint64 count)
{
    return count == 1 ? QCoreApplication::translate("AgendaPage", "%1 event").arg(count)
                      : QCoreApplication::translate("AgendaPage", "%1 events").arg(count);
}

QString dayEventsAccessibilityValue(qint64 count)
{
    return QCoreApplication::translate("DayPicker", "%1 events").arg(count);
}
