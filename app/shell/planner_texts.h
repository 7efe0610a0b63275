#pragma once
// The planner's small texts, as pure functions of their inputs.
#include <QDate>
#include <QLocale>
#include <QString>

// The displayed week's range without the year: "Sep 7–13" within one month, "Aug 31 – Sep 6"
// across two (months compared by number alone, so "Dec 28 – Jan 3").
QString weekRangeTitle(const QDate& weekStart, const QLocale& locale = QLocale());

// Whole minutes as hours and minutes: 90 → "1h 30m", 45 → "0h 45m", 600 → "10h", 1500 → "25h".
QString durationText(qint64 minutes);

// The week summary's line: "5 events  •  7h 30m scheduled" (the word stays "events" for 1).
QString weekSummaryLine(qint64 count, qint64 minutes);

// "This week" for the current week, else "Next week".
QString weekStateTitle(bool isCurrentWeek);

// The sidebar's "3 courses in your timetable" ("1 course …", "0 courses …").
QString courseCountText(qint64 count);

// The agenda's count capsule: "1 event", otherwise "N events" (0 included).
QString agendaCountText(qint64 count);

// A day cell's spoken count: "N events" for every N, 1 included.
QString dayEventsAccessibilityValue(qint64 count);
