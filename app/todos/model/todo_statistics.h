#pragma once
// The figures of the task statistics card, as pure functions of the tasks, a calendar and now.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include "catalog/todo_item.h"

// Day and week boundaries: the user's time zone and the locale's first day of the week.
struct TodoCalendar {
    Qt::DayOfWeek firstDayOfWeek = Qt::Monday;
    QTimeZone zone = QTimeZone::systemTimeZone();

    // The system time zone and the default locale's first weekday.
    static TodoCalendar current();

    friend bool operator==(const TodoCalendar&, const TodoCalendar&) = default;
};

struct TodoStatistics {
    int total = 0;
    int completed = 0;
    int active = 0;
    int completedThisWeek = 0;
    int dueToday = 0;
    int overdue = 0;
    double fraction = 0;  // completed / total, 0 without tasks
    int percent = 0;      // fraction × 100, halves rounded away from zero

    static TodoStatistics of(const QList<TodoItem>& items, const QDateTime& now,
                             const TodoCalendar& calendar = TodoCalendar::current());
    // The same figures, remembered for the last list they were made of (that very list, not an
    // equal one), its day and its calendar: a page showing an unchanged list, and the first page
    // after the start, which finds them made ahead, need not go through thousands of tasks. Main
    // thread only.
    static TodoStatistics remembered(const QList<TodoItem>& items, const QDateTime& now,
                                     const TodoCalendar& calendar = TodoCalendar::current());
    // Makes the figures of `items` for today on the background pool, for remembered() to find.
    // Main thread only.
    static void prepare(const QList<TodoItem>& items);

    // "Based on 3 total tasks, including completed history."
    QString footerText() const;
    // "75% complete"
    QString percentText() const;

    friend bool operator==(const TodoStatistics&, const TodoStatistics&) = default;
};
