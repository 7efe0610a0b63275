/*
 * Turns an instant into a date, hour and minute in a given zone, and such a trigger back into the
 * time it fires.
 */
#include "platform/notifications/notification_request.h"

#include "platform/foundation/dates.h"

namespace platform {

CalendarTrigger CalendarTrigger::matching(const QDateTime& instant, const QTimeZone& zone)
{
    const QDateTime local = instant.toTimeZone(zone);
    // Seconds are dropped: 14:05:40 becomes 14:05.
    return CalendarTrigger{local.date(), local.time().hour(), local.time().minute(), zone};
}

QDateTime CalendarTrigger::fireDate() const
{
    if (!date.isValid() || !timeZone.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return {};
    // The time is passed as minutes since midnight: 14:05 gives 845.
    return wallClock(date, hour * 60 + minute, timeZone);
}

}  // namespace platform
