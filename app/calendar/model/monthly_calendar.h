#pragma once
// One calendar month laid out as whole weeks that begin on Monday, and the day whose details
// sheet is shown.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTimeZone>

struct MonthlyCalendar {
    // Local midnight of the month's first day.
    QDateTime month;
    // Local midnight of every grid day, oldest first: from the Monday on or before the first of
    // the month to the Sunday on or after its last day (28, 35 or 42 days; never padded to six
    // weeks).
    QList<QDateTime> days;

    // The grid of the month that contains `instant` on the wall clock of `zone`.
    MonthlyCalendar(const QDateTime& instant, const QTimeZone& zone = QTimeZone::systemTimeZone());

    // days[0], days[7], …: the Monday of each grid row.
    QList<QDateTime> weekStarts() const;
    // The month's first day as a date.
    QDate monthDate() const { return m_first; }

private:
    QDate m_first;
};

struct MonthDaySelection {
    QDateTime day;

    const QDateTime& id() const { return day; }
    friend bool operator==(const MonthDaySelection& a, const MonthDaySelection& b) { return a.day == b.day; }
};
