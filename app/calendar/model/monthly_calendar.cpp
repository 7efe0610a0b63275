/*
 * Expands an instant into the whole Monday-to-Sunday weeks that cover its month, with one local
 * day start per date.
 */
#include "calendar/model/monthly_calendar.h"

#include "platform/foundation/dates.h"

MonthlyCalendar::MonthlyCalendar(const QDateTime& instant, const QTimeZone& zone)
{
    const QDate date = instant.isValid() ? instant.toTimeZone(zone).date() : QDate();
    // An invalid instant leaves `days` empty and the month invalid.
    if (!date.isValid())
        return;
    m_first = QDate(date.year(), date.month(), 1);
    month = platform::startOfDay(m_first, zone);
    const int dayCount = m_first.daysInMonth();
    const int leading = platform::daysAfterMonday(platform::weekdayOf(m_first));
    // September 2026 starts on a Tuesday, so one leading day plus 30 rounds up to 35 cells.
    const int cellCount = (leading + dayCount + 6) / 7 * 7;
    const QDate first = m_first.addDays(-leading);
    days.reserve(cellCount);
    // Each day is composed from its date, so it stays a local midnight across daylight saving.
    for (int i = 0; i < cellCount; ++i) {
        const QDateTime day = platform::startOfDay(first.addDays(i), zone);
        if (day.isValid())
            days.append(day);
    }
}

QList<QDateTime> MonthlyCalendar::weekStarts() const
{
    QList<QDateTime> out;
    for (qsizetype i = 0; i < days.size(); i += 7)
        out.append(days[i]);
    return out;
}
