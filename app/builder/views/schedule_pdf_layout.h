#pragma once
// The timetable PDF as a plan: which page each course card lands on, where, and every text it
// prints. The painter only draws what this plan says, so paging and texts are checked without
// rendering anything. Coordinates are PDF points with the origin at the page's top-left corner.
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QLocale>
#include <QRectF>
#include <QString>
#include <QStringList>

#include "catalog/course.h"
#include "platform/ui/fonts.h"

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

inline constexpr double kTextBoxHeight = 44;
// The code's box reaches under the title's; the code stops this far short of where the title
// begins, so the two never print over each other.
inline constexpr double kCodeTitleGap = 4;
// The least room between a text and the one printed below it when a text takes more lines than
// the page's plan gives it.
inline constexpr double kLineGap = 5;

// A face of the document: the plain sans-serif at a size in points, in its normal or its
// condensed width.
struct TextFace {
    double points = 10;
    platform::FontWeight weight = platform::FontWeight::Regular;
    bool condensed = false;

    friend bool operator==(const TextFace&, const TextFace&) = default;
};

// The font of a face, as the page is printed with it: ligatures are never formed, so a reader's
// search and copy find the letters themselves ("Off", not the single ff character).
QFont faceFont(const TextFace& face);

// A text set into its box (left-aligned, from the box's top): the lines it breaks into, all in one
// face, and their widths as they print.
struct TextBlock {
    QRectF box;
    TextFace face;
    QStringList lines;
    QList<double> lineWidths;
    double lineHeight = 0;

    double height() const { return lineHeight * double(lines.size()); }
    double bottom() const { return box.top() + height(); }
    // Where the text prints: the box's top-left corner, the widest line's width, all lines' height.
    QRectF inked() const;

    friend bool operator==(const TextBlock&, const TextBlock&) = default;
};

struct FitRules {
    double minimumPoints = 0;  // the smallest size the text may shrink to on one line (0: none)
};
// Sets `text` into `box`: on one line in `face` if it fits, else on one line in the condensed
// face, else (where the rules allow) in smaller condensed sizes; else on as many lines as the box's
// height holds (in `face`, then condensed; a text that may shrink wraps at its smallest size).
// Only what still does not fit is cut, and its last line then ends with an ellipsis. Line breaks
// in the text count as blanks.
TextBlock fitText(const QString& text, const QRectF& box, const TextFace& face, const FitRules& rules = {});

struct Card {
    double top = 0;     // Y: the card's text origin; its background starts 10 points higher
    double height = 0;  // H: 76 + 21 per meeting line, and what texts of more than one line add
    QString code;
    QString title;
    QString sectionLine;
    QStringList meetingLines;  // "Meeting time to be announced" alone when the section has none
    bool timeToBeAnnounced = false;
    // Where each text prints. A title of two lines moves the section line and the meetings below
    // it, and so does a section or meeting line of more than one.
    TextBlock codeText;
    TextBlock titleText;
    TextBlock sectionText;
    QList<TextBlock> meetingTexts;

    QRectF background() const { return QRectF(40, top - 10, 532, height - 4); }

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
// Height of a card with n meeting lines (a section without meetings still takes one line), each
// text on one line.
double cardHeight(qsizetype meetingCount);
// The card of one course at `top`, its texts set into their boxes.
Card card(const ScheduledCourseChoice& choice, double top);
// "Fall 2026 • 7 courses • Generated Dec 14, 2026, 9:30 AM" (the word stays plural for one).
QString subtitle(qsizetype courseCount, const QDateTime& generatedAt, const QLocale& locale = QLocale());

// Lays out the choices (sorted by course code, localized standard order, stable) onto pages.
// A card never splits: one that does not fit moves whole to a new page, and at most one page is
// begun per card, so a card taller than a fresh page runs past its bottom edge.
Plan plan(const QList<ScheduledCourseChoice>& choices, const QDateTime& generatedAt,
          const QLocale& locale = QLocale());

}  // namespace schedulepdf
