#pragma once
// Where a weekly meeting starts on the dates of one week: the rule behind the planner's events,
// shared with code that places meetings ahead of building events.
#include <QDate>
#include <QDateTime>
#include <QTimeZone>

// Where a meeting on `weekday` at `startMinutes` starts in the week whose Monday is `monday`: the
// local wall-clock time on its date (Monday is day 0, Sunday day 6; a weekday outside 1…7 follows
// the same (weekday + 5) mod 7 rule). Invalid when no date or instant can be formed.
QDateTime placedMeetingStart(const QDate& monday, int weekday, int startMinutes, const QTimeZone& zone);
