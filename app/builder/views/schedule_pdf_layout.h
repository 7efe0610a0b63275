#pragma once
// The timetable PDF as a plan: which page each course card lands on, where, and every text it
// prints. The painter only draws what this plan says, so paging and texts are checked without
// rendering anything. Coordinates are PDF points with the origin at the page's top-left corner.
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include "catalog/course.h"

struct ScheduledCourseChoice;

namespace schedulepdf {

// US Letter, portrait.
inline constexpr double kPageWidth = 612;
inline constexpr double kPageHeight = 792;
// Cards start here on the first page (below title and subtitle) and on later pages.
inline constexpr double kFirstPageTop = 116;
inline constexpr double kContinuationTop = 78;
// A card must end above this line or it moves to the next page.
inline constexpr double kBottomLimit = kPageHeight - 54;
inline constexpr double kFooterTop = kPageHeight - 34;
inline constexpr double kMeetingLineSpacing = 21;

struct Card {
    double top = 0;     // Y: the card's text origin; its background starts 10 points higher
    double height = 0;  // H: 76 + 21 per meeting line
    QString code;
    QString title;
    QString sectionLine;
    QStringList meetingLines;  // "Meeting time to be announced" alone when the section has none
    bool timeToBeAnnounced = false;

    friend bool operator==(const Card&, const Card&) = default;
};

struct Page {
    int number = 1;
    bool isContinuation = false;
    QString title;
    QString subtitle;  // first page only
    QList<Card> cards;
    QString footer;

    friend bool operator==(const Page&, const Page&) = default;
};

struct Plan {
    QList<Page> pages;
};

// 1 "Sun" … 7 "Sat"; anything else "Day".
QString weekdayName(int weekday);
// "Section A • Smith, John": every comma of the instructor text gets a following blank.
QString sectionLine(const CourseOption& option);
// "Mon  •  9 AM–9:50 AM  •  SCI 101".
QString meetingLine(const CourseMeeting& meeting);
// Meetings by weekday, then start, stable.
QList<CourseMeeting> orderedMeetings(const QList<CourseMeeting>& meetings);
// Height of a card with n meeting lines (a section without meetings still takes one line).
double cardHeight(qsizetype meetingCount);
// "Fall 2026 • 7 courses • Generated Dec 14, 2026, 9:30 AM" (the word stays plural for one).
QString subtitle(qsizetype courseCount, const QDateTime& generatedAt, const QLocale& locale = QLocale());

// Lays out the choices (sorted by course code, localized standard order, stable) onto pages.
// A card never splits: one that does not fit moves whole to a new page, and at most one page is
// begun per card, so a card taller than a fresh page runs past its bottom edge.
Plan plan(const QList<ScheduledCourseChoice>& choices, const QDateTime& generatedAt,
          const QLocale& locale = QLocale());

}  // namespace schedulepdf
