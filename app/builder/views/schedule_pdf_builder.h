#pragma once
// Renders a saved timetable as a printable US-Letter PDF: one rounded card per course with code,
// title, section, instructor and one line per weekly meeting, paged with titles and footers.
#include <QByteArray>
#include <QDateTime>
#include <QList>

struct ScheduledCourseChoice;

class SchedulePDFBuilder {
public:
    SchedulePDFBuilder() = delete;

    // The complete PDF file; the subtitle carries the current date and time. Never fails: an
    // empty list gives a one-page document.
    static QByteArray data(const QList<ScheduledCourseChoice>& choices);
    // The same with a fixed generation time.
    static QByteArray data(const QList<ScheduledCourseChoice>& choices, const QDateTime& generatedAt);
};
