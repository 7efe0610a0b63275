/*
 * Builds snapshot JSON for the widget tests and decodes it through the widget's own decoder.
 * Single meetings are wrapped into a snapshot object, which is turned into bytes for tests that go
 * through storage, or into a decoded snapshot for tests that call the widget code directly. Times
 * are given as New York wall-clock times and stored as seconds from a fixed reference date. Tests
 * rely on the order and the count of the meetings, so a change here shifts their expected values.
 */
#pragma once
// A fixture week for the widget: four courses of a Fall 2026 timetable, one of them a first
// half-term course, one without a room, as the application writes them.
#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include "support/fixtures.h"
#include "widget/widget_schedule_snapshot.h"

namespace widgettest {

// The zone is explicit, so the results do not depend on the time zone of the machine running the
// tests.
inline QDateTime ny(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), testsupport::newYork());
}

// Seconds since 1 January 2001, 00:00 UTC, with milliseconds as the fraction: 2 January 2001,
// 00:00 UTC gives 86400.0. Earlier dates come out negative.
inline double refSeconds(const QDateTime& t)
{
    return double(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).msecsTo(t)) / 1000.0;
}

inline QJsonObject meetingJson(const QString& code, const QString& title, const QString& location, int weekday,
                               qint64 start, qint64 end, const QDateTime& activeStart, const QDateTime& activeEnd,
                               const QString& accent, const QString& id = {})
{
    // Without an id, one is joined from code, weekday and start: "CPSC 035", 2 and 600 give "CPSC
    // 0352600". Two meetings that share all three would get the same id.
    return QJsonObject{
        {"id", id.isEmpty() ? code + QString::number(weekday) + QString::number(start) : id},
        {"courseCode", code},
        {"courseTitle", title},
        {"location", location},
        {"instructor", "Staff"},
        {"weekday", weekday},
        {"startMinutes", start},
        {"endMinutes", end},
        {"activeStart", refSeconds(activeStart)},
        {"activeEnd", refSeconds(activeEnd)},
        {"accent", accent},
    };
}

inline QJsonObject snapshotJson(const QJsonArray& meetings, int courseCount)
{
    // The count is taken as given and not derived from the meetings, which lets tests describe
    // courses without times.
    return QJsonObject{{"updatedAt", refSeconds(ny(2026, 8, 20, 9))}, {"courseCount", courseCount}, {"meetings", meetings}};
}

// Term: Monday 24 August to Friday 11 December 2026.
inline QJsonArray fixtureWeekMeetings()
{
    const QDateTime termStart = ny(2026, 8, 24, 9), termEnd = ny(2026, 12, 11, 17);
    QJsonArray m;
    // Weekdays 2, 4 and 6 are Monday, Wednesday and Friday; 600 to 675 is 10:00 to 11:15.
    for (int day : {2, 4, 6})
        m.append(meetingJson("CPSC 035", "Data Structures and Algorithms", "Halvorsen Science Center 210", day, 600,
                             675, termStart, termEnd, "blue"));
    for (int day : {3, 5})
        m.append(meetingJson("MATH 027", "Linear Algebra", "Pell Hall 114", day, 780, 855, termStart, termEnd, "gold"));
    m.append(meetingJson("PHED 035A", "Tennis (Fall I)", "Fieldhouse Courts", 2, 900, 960, termStart,
                         ny(2026, 10, 16, 12), "green"));
    // This is the seventh meeting, index 6, and the layout tests fetch it by that index for its
    // empty location. New meetings belong after it.
    m.append(meetingJson("ECON 001", "Introduction to Economics", "", 4, 810, 885, termStart, termEnd, "coral"));
    return m;
}

inline QByteArray fixtureWeekBytes()
{
    return QJsonDocument(snapshotJson(fixtureWeekMeetings(), 4)).toJson(QJsonDocument::Compact);
}

inline tamberwidget::WidgetScheduleSnapshot fixtureWeek()
{
    return *tamberwidget::decodeWidgetSnapshot(fixtureWeekBytes());
}

}  // namespace widgettest
