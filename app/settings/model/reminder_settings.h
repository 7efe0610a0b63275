#pragma once
// The rules of the reminders page that need no screen: the lead-time menu, the summary time as a
// picker shows and writes it, and the demonstration's answer.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace ReminderSettings {

// The lead times the menu offers, in menu order (minutes).
const QList<int>& leadChoices();
// "15 minutes before".
QString leadLabel(int minutes);
// The menu entry of a stored lead time; none for a value the menu does not offer (nothing is
// chosen then, and nothing is written until the user picks).
std::optional<int> leadIndex(qint64 storedMinutes);

// The moment the summary-time picker shows: today in `zone` at the stored hour and minute (a time
// the clock skips moves forward to the first one that exists). A stored hour or minute outside
// its range names no time of day: the picker shows `now` then.
QDateTime summaryPickerTime(qint64 storedHour, qint64 storedMinute, const QDateTime& now, const QTimeZone& zone);

// What a picked time stores: the hour, then the minute, in that order.
struct SummaryTimeWrite {
    qint64 hour = 9;
    qint64 minute = 0;
    friend bool operator==(const SummaryTimeWrite&, const SummaryTimeWrite&) = default;
};
// An invalid time stores the defaults (9 and 0).
SummaryTimeWrite summaryTimeWrite(const QTime& picked);

// The demonstration alert's title and message for the scheduler's answer.
QString demoAlertTitle();
QString demoResultMessage(bool scheduled);

}  // namespace ReminderSettings
