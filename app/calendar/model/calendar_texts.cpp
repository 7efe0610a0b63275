/*
 * Formats instants and minute counts for the calendars, converting each instant to the given zone
 * before its clock time is read.
 */
#include "calendar/model/calendar_texts.h"

#include <QCoreApplication>
#include <QLocale>

#include "catalog/time_label.h"

QString calendarClockTime(const QDateTime& instant, const QTimeZone& zone)
{
    // An invalid instant gives an empty text.
    if (!instant.isValid())
        return {};
    return QLocale().toString(instant.toTimeZone(zone).time(), QLocale::ShortFormat);
}

QString calendarTimeLabel(int minutes)
{
    // 1440 is caught before timeLabel sees it.
    if (minutes == 1440)
        return QStringLiteral("midnight");
    return timeLabel(minutes);
}

int minutesOfDay(const QDateTime& instant, const QTimeZone& zone)
{
    if (!instant.isValid() || !zone.isValid())
        return 0;
    // Seconds are dropped: 9:30:59 gives 570.
    const QTime t = instant.toTimeZone(zone).time();
    return t.isValid() ? t.hour() * 60 + t.minute() : 0;
}

QString eventCountText(qsizetype count)
{
    return count == 1 ? QCoreApplication::translate("Calendar", "%1 event").arg(count)
                      : QCoreApplication::translate("Calendar", "%1 events").arg(count);
}
