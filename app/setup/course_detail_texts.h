#pragma once
// What the course detail page says about one class occurrence, as pure functions: the professor
// line, the weekday names, the meeting lines, the description and the map-search address.
#include <QString>
#include <QUrl>
#include <optional>

#include "catalog/course.h"

namespace coursedetail {

// The instructor trimmed of blanks and line breaks, or "Staff" when nothing is left.
QString professorText(const QString& instructor);
// The full weekday name (1 = Sunday … 7 = Saturday) in the current locale; "Meeting" otherwise.
QString dayText(int weekday);
// "10 AM–11:15 AM  •  Kessler Hall 306"; the location as stored.
QString timesAndRoomText(const CourseMeeting& meeting);
// "<title> is offered by the <department> department during Fall 2026."
QString descriptionText(const Course& course);

// A web map search for the location (trimmed) followed by ", Orvane College". None for a blank
// location or one reading "tba" in any letter case. Every character outside the unreserved set is
// percent-encoded in the query, so "&", "#", "/" or "+" in a room name cannot end the value early
// or be read as anything but text.
std::optional<QUrl> mapsURL(const QString& location);

}  // namespace coursedetail
