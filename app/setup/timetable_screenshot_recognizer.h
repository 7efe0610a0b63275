#pragma once
// Finds the catalog courses in a screenshot of the registrar's weekly grid: the weekday headers
// anchor the columns, course codes are read with the usual misreadings tolerated, the clock times
// just above each code are gathered, and every section of a found course is scored against the
// weekdays and times seen. Nothing is kept between calls and nothing is written.
#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QRegularExpressionMatch>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

#include <qcoro/qcorotask.h>

#include "catalog/course.h"
#include "platform/vision/text_recognition.h"

struct TimetableScreenshotMatch {
    Course course;
    CourseOption suggestedOption;
    QList<CourseOption> alternatives;  // every section, best first; starts with suggestedOption
    int detectedMeetingCount = 0;      // distinct weekdays on which the code was read
    bool isConfident = false;

    QString id() const { return course.id(); }
    friend bool operator==(const TimetableScreenshotMatch&, const TimetableScreenshotMatch&) = default;
};

struct TimetableScreenshotImportResult {
    QList<TimetableScreenshotMatch> matches;  // by course code
    QString recognizedText;                   // every line read, in engine order, "\n" between
    friend bool operator==(const TimetableScreenshotImportResult&, const TimetableScreenshotImportResult&) = default;
};

enum class TimetableScreenshotRecognitionError { unreadableImage, noText, noCourses };
QString errorDescription(TimetableScreenshotRecognitionError error);

// Why a recognition failed: one of the three cases above, or (error empty) a failure of the text
// recognition engine itself, with the engine's own description.
struct TimetableScreenshotRecognitionFailure {
    std::optional<TimetableScreenshotRecognitionError> error;
    QString description;

    static TimetableScreenshotRecognitionFailure of(TimetableScreenshotRecognitionError e)
    {
        return {e, errorDescription(e)};
    }
    friend bool operator==(const TimetableScreenshotRecognitionFailure&, const TimetableScreenshotRecognitionFailure&) = default;
};

using TimetableScreenshotRecognition = std::variant<TimetableScreenshotImportResult, TimetableScreenshotRecognitionFailure>;

class TimetableScreenshotRecognizer {
public:
    TimetableScreenshotRecognizer() = delete;

    // Decoding, recognition and matching on a pool thread, never on the caller's; the caller
    // resumes on its own thread. The work runs to its end even when the caller stops waiting.
    // Unless `engine` names words or patterns, the engine is told the words of the courses' codes
    // and the weekday names, and the shapes of course numbers and clock times.
    static QCoro::Task<TimetableScreenshotRecognition> recognize(QByteArray imageData, QList<Course> courses,
                                                                 platform::TextRecognitionOptions engine = {});
    static TimetableScreenshotRecognition recognizeSynchronously(const QByteArray& imageData, const QList<Course>& courses,
                                                                 const platform::TextRecognitionOptions& engine = {});

    // ---- The analysis of recognised lines, pure and public for tests. All coordinates are
    // normalised with the origin at the lower left; a larger y lies higher in the picture.
    struct TextBox {
        platform::RecognizedTextLine recognizedText;  // can place a range of its characters
        QString text;
        QRectF bounds;
    };
    struct DayAnchor {
        int weekday = 0;  // 1 = Sunday … 7 = Saturday
        double centerX = 0;
        friend bool operator==(const DayAnchor&, const DayAnchor&) = default;
    };
    struct DetectedMeeting {
        int weekday = 0;
        QSet<int> nearbyClockMinutes;  // 0…719, on a 12-hour dial
    };
    struct ClockToken {
        int minutes = 0;
        int weekday = 0;
        double centerX = 0;
        double centerY = 0;
        friend bool operator==(const ClockToken&, const ClockToken&) = default;
    };
    struct CourseOccurrence {
        Course course;
        int weekday = 0;
        double centerX = 0;
        double centerY = 0;
        bool corrected = false;  // the code was read with a look-alike or a wrong letter
        QString sectionRead;     // the section label read just after the code ("02", "A"), if any
        QStringList partsRead;   // the parts of a label read after it ("Lab C" as "LC"), if any
    };
    // A catalog course found for a code as read, and whether the reading had to be corrected to
    // find it (anything but letter case and spacing differs from the catalog's code).
    struct CourseReading {
        Course course;
        bool corrected = false;
    };

    // A box for hand-made lines: the rectangle of any range is the line's own.
    static TextBox makeBox(const QString& text, const QRectF& bounds);
    static QList<TextBox> boxes(const QList<platform::RecognizedTextLine>& lines);

    // Steps after recognition: anchors, occurrences, tokens, grouping, scoring, ordering.
    static TimetableScreenshotRecognition analyze(const QList<TextBox>& boxes, const QList<Course>& courses);

    static QList<DayAnchor> findDayAnchors(const QList<TextBox>& boxes);
    static std::optional<int> closestWeekday(double x, const QList<DayAnchor>& anchors);
    static std::optional<CourseOccurrence> unreadCodePlace(const TextBox& box, const QRegularExpressionMatch& match,
                                                           const QList<DayAnchor>& anchors);
    // Weekday headers read wrong ("Tee", "Weeo", "Thn 9/3", "Man", "Wwe", "le", or "[SDAY" that
    // ends as a weekday does): taken only where three or more short words stand in one row,
    // whole column widths apart, and fit one run of weekdays rising left to right better than
    // any other, each a letter off at most (one of them two); the misread ones of such a row.
    static QList<DayAnchor> misreadDayAnchors(const QList<TextBox>& boxes);
    // Weekday headers read so badly that the rows above find fewer than two: two short words of
    // one row ("Man" and "The"), each a letter from a weekday, whose distance is a whole number
    // of columns, the column width taken from where the clock times below start. Taken only
    // when one run of weekdays fits them, and agrees with the header in `found`, if any. Without
    // such a width, and with `found` empty: two words of the row above every time, when only one
    // pair of weekdays with Monday to Friday inside the picture fits them ("Toe" and "The"); the
    // same when the width fits no pair but is a multiple of theirs (times read in every other
    // column give twice it). The second readings of doubtful lines (`rereadings`) offer their
    // words as well: a header misread once ("We") may come back right enough the second time
    // ("Vue"). Above every time, two letters may be a short header's tail, its head lost and one
    // letter wrong ("le" for Tue). Pairs that place the columns alike are one fit, and give all
    // their weekdays.
    static QList<DayAnchor> pairedDayAnchors(const QList<TextBox>& boxes, const QList<DayAnchor>& found,
                                             const QList<TextBox>& rereadings = {});
    // A weekday header read a letter wrong ("Wet") where nothing else of its row was read: the one
    // word above every time read that lies a letter from a weekday, of three letters or more and
    // near one weekday alone. None when another word there is near a weekday too.
    static std::optional<DayAnchor> loneDayAnchor(const QList<TextBox>& boxes);
    // Weekday headers in capitals read in two pieces, the head misread ("FRET DAY", "5 RC DAY"):
    // the head, in the line or just left of it, within two letters of one weekday's alone.
    static QList<DayAnchor> splitDayAnchors(const QList<TextBox>& boxes);
    // With the headers of one weekday alone placed: its neighbour, one column width away, the
    // width taken from four or more columns of clock times below (of times and the codes flush
    // with them, when fewer times were read). Nothing otherwise.
    static QList<DayAnchor> pitchedDayAnchors(const QList<TextBox>& boxes, const QList<DayAnchor>& found);
    // The anchors with a header that was not read put back. A grid's columns are equally wide,
    // so two headers of different weekdays (one read header and its neighbour will do) place
    // every column: the weekdays between the first and the last header read, and Monday to
    // Friday where they fall inside the picture. Anchors that do not agree on one column width
    // are left as they are. Without this, a lost "Thu" hands Thursday's classes to Wednesday
    // or Friday.
    static QList<DayAnchor> completeDayAnchors(const QList<DayAnchor>& anchors);
    static QString normalizeCourseNumber(const QString& text);
    // A normalised number with its suffix letters folded onto the digits they are misread as.
    static QString looseCourseNumber(const QString& normalized);
    // The forms in which look-alike characters compare equal: a subject's digits as the letters
    // they resemble, a number's letters as the digits.
    static QString lookalikeSubject(const QString& text);
    static QString lookalikeNumber(const QString& text);
    static int editDistance(const QString& a, const QString& b);
    static std::optional<Course> matchCourse(const QString& subject, const QString& number, const QList<Course>& courses);
    // The course of a code read as `subjectText` and `numberText` (as the pattern split them).
    // Look-alikes (O/0, I/1/L, S/5 or 9, B/8, and a suffix letter as a digit: A/4, U/0 …) are
    // read on both sides of the split, which may lie elsewhere than the pattern put it
    // ("SPANOO1" is SPAN 001; "LINGOOL" in capitals is LING 001); subjects of the catalog come
    // before near misses, and a reading that fits two courses equally finds none. `separated`:
    // a space stood between the two as read.
    static std::optional<CourseReading> readCourse(const QString& subjectText, const QString& numberText,
                                                   const QList<Course>& courses, bool separated = true);
    static QList<CourseOccurrence> findCourseOccurrences(const QList<TextBox>& boxes, const QList<DayAnchor>& anchors,
                                                         const QList<Course>& courses);
    // Codes no reading finds, whose subject was read and whose number is one digit off a
    // course of that subject ("DANC 016A" for DANC 018A): a digit read as another digit. Taken,
    // as corrected, only where one such course has a section meeting on that weekday from and to
    // the times read above the code; none that `found` already holds there. Times read loosely
    // count when fewer than two were read as they stand. Where several such courses meet then, or
    // none, the one whose title a line of `titles` just below the code reads as (the others'
    // clearly farther), if any.
    static QList<CourseOccurrence> findMisreadDigitOccurrences(const QList<TextBox>& boxes,
                                                               const QList<DayAnchor>& anchors,
                                                               const QList<Course>& courses,
                                                               const QList<ClockToken>& tokens,
                                                               const QList<CourseOccurrence>& found,
                                                               const QList<ClockToken>& looseTokens = {},
                                                               const QList<TextBox>& titles = {});
    // Sightings whose code names a real course that meets at none of the times read above it on
    // that weekday, nor from and to them on another, where one course of the same subject, a
    // digit apart ("DANC 071" read for DANC 091), meets from and to them on that weekday: taken
    // as that course, as corrected, unless that course is read as it stands elsewhere. Times
    // read loosely count when fewer than two were read as they stand. Where several such courses
    // meet then, the one whose title a line of `titles` just below the code reads as, if any and
    // not the read course's own. Others are kept as read.
    static QList<CourseOccurrence> reassignMisreadDigits(const QList<CourseOccurrence>& occurrences,
                                                         const QList<Course>& courses,
                                                         const QList<ClockToken>& tokens,
                                                         const QList<ClockToken>& looseTokens,
                                                         const QList<TextBox>& titles = {});
    // Codes read with several characters wrong ("RELG O21H" for RELG 031H, "UTROS1M" for LITR
    // 041M), which no reading above finds: a free near match would as often find a course that
    // is not in the picture. The times read above such a code narrow the catalog to the courses
    // with a section meeting on that weekday from and to them (at the one time, when only one
    // was read); the code is taken, as corrected, when one of those lies within a few misread
    // characters of it (look-alikes counting less, at most one character wrong outright, a
    // section run into a number too long for any course left out) and
    // every other course meeting at those times, and every course read elsewhere in the
    // picture, lies clearly farther. Nothing is taken in a block whose code `found` already
    // holds, nor for a course `found` holds as read.
    static QList<CourseOccurrence> findTimedNearOccurrences(const QList<TextBox>& boxes, const QList<DayAnchor>& anchors,
                                                            const QList<Course>& courses,
                                                            const QList<ClockToken>& tokens,
                                                            const QList<ClockToken>& looseTokens,
                                                            const QList<CourseOccurrence>& found);
    // Codes read past recognition under a subject of the catalog read as it stands ("PHED 0301"
    // for PHED 033A-01), which no reading above finds: the title a line of `titles` just below
    // the code reads as names the course, when it is one course of the subject and every other's
    // reads clearly farther. Taken as corrected; none in a block `found` already holds, nor for a
    // course `found` holds as read.
    static QList<CourseOccurrence> findTitledOccurrences(const QList<TextBox>& boxes, const QList<DayAnchor>& anchors,
                                                         const QList<Course>& courses,
                                                         const QList<CourseOccurrence>& found,
                                                         const QList<TextBox>& titles);
    // The cost of reading `code` as `read` (both compacted to letters and digits in capitals):
    // insertions, deletions and substitutions cost 2, a character read as one that looks like it 1.
    static int misreadingCost(const QString& read, const QString& code);
    static QList<ClockToken> findClockTokens(const QList<TextBox>& boxes, const QList<DayAnchor>& anchors);
    // Clock times read from damaged text ("CPM 415M", "9 1SAM", "1L:15AM", "4,00 PM"): in every
    // word holding a digit, the letters a digit is misread as are read back as that digit, a
    // comma between an hour and its minutes as the colon, a 9 between such a time and its M as
    // the P ("8159M"), and three or four digits alone count as a time; an "&" is an 8 anywhere.
    // Too loose to score sections with; they only help choose among the courses near a code that
    // was read wrong.
    static QList<ClockToken> findLooseClockTokens(const QList<TextBox>& boxes, const QList<DayAnchor>& anchors);
    static int score(const CourseOption& option, const QList<DetectedMeeting>& meetings);
    // The match of one course's occurrences (in order); none for a course without sections.
    // Times read loosely (`looseTokens`) only break a close call among sections.
    static std::optional<TimetableScreenshotMatch> match(const QList<CourseOccurrence>& occurrences,
                                                         const QList<ClockToken>& tokens,
                                                         const QList<ClockToken>& looseTokens = {});
};
