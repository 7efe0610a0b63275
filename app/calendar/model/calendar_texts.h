#pragma once
// Texts the calendars share: the class time in the user's locale and the 12-hour time of day
// of tasks and blocked times.
#include <QDateTime>
#include <QString>
#include <QTimeZone>

// The locale's short hour-and-minute form of an instant ("9:30 AM", "10:00 AM" in US English),
// read on the wall clock of `zone`.
QString calendarClockTime(const QDateTime& instant, const QTimeZone& zone = QTimeZone::systemTimeZone());

// The 12-hour time of day of a task or a blocked time: "9 AM", "9:05 AM", "12 PM"; 1440, the
// end of the day, reads "midnight".
QString calendarTimeLabel(int minutes);

// Hour and minute of an instant on the wall clock of `zone`, as minutes after midnight; 0 for an
// instant that cannot be placed.
int minutesOfDay(const QDateTime& instant, const QTimeZone& zone);

// "%n event" / "%n events".
QString eventCountText(qsizetype count);
