#pragma once
// The term's courses as plain values: a course, its sections ("options"), their weekly meetings,
// departments, colour tags, half-terms, the preferred class time and professor ratings.
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <array>
#include <optional>

// The colour tag of a course. Its case names leave the application (widget snapshot).
enum class CourseAccent { coral, blue, green, plum, gold, teal, indigo, rose };

inline constexpr std::array<CourseAccent, 8> kAllCourseAccents = {
    CourseAccent::coral, CourseAccent::blue, CourseAccent::green, CourseAccent::plum,
    CourseAccent::gold, CourseAccent::teal, CourseAccent::indigo, CourseAccent::rose};

QString courseAccentName(CourseAccent accent);
std::optional<CourseAccent> courseAccentFromName(const QString& name);
// The sRGB colour of the tag in the current theme and mode, worked out on every call.
QColor courseAccentColor(CourseAccent accent);

enum class FallHalfTerm { first, second };

// Whether the day of `instant` (in `zone`) lies within the half-term, both ends inclusive.
// An instant or zone that cannot place a day answers true: nothing is dimmed or skipped then.
bool fallHalfTermContains(FallHalfTerm term, const QDateTime& instant, const QTimeZone& zone);
bool fallHalfTermContains(FallHalfTerm term, const QDate& day);
QDate fallHalfTermFirstDay(FallHalfTerm term);
QDate fallHalfTermLastDay(FallHalfTerm term);

enum class PreferredClassTime { none, morning, afternoon };

inline constexpr std::array<PreferredClassTime, 3> kAllPreferredClassTimes = {
    PreferredClassTime::none, PreferredClassTime::morning, PreferredClassTime::afternoon};
QString rawValue(PreferredClassTime time);
// Exact, case-sensitive match of "none", "morning" or "afternoon".
std::optional<PreferredClassTime> preferredClassTimeFromRawValue(const QString& raw);
size_t qHash(PreferredClassTime time, size_t seed = 0);
size_t qHash(CourseAccent accent, size_t seed = 0);

struct CourseMeeting {
    int weekday = 2;  // 1 = Sunday … 7 = Saturday
    int startMinutes = 0;
    int endMinutes = 0;
    QString sectionLabel;
    QString location;

    friend bool operator==(const CourseMeeting&, const CourseMeeting&) = default;
};

struct CourseOption {
    QString id;
    QString sectionLabel;
    QString instructor;
    QList<CourseMeeting> meetings;

    friend bool operator==(const CourseOption&, const CourseOption&) = default;
};

struct Course {
    QString subjectCode;
    QString code;
    QString title;
    QString department;
    QString icon;
    CourseAccent accent = CourseAccent::coral;
    QList<CourseOption> options;

    // The course key: code + "|" + title, unchanged.
    QString id() const { return code + u'|' + title; }
    // From the title: "fall ii" anywhere → second, else "fall i" anywhere → first, else none.
    std::optional<FallHalfTerm> fallHalfTerm() const;

    friend bool operator==(const Course&, const Course&) = default;
};

struct CourseDepartment {
    QString code;  // the subject code; also the identity
    QString name;
    QList<Course> courses;

    QString id() const { return code; }
    friend bool operator==(const CourseDepartment&, const CourseDepartment&) = default;
};

struct ProfessorRating {
    int id = 0;
    QString name;  // first name, a blank, last name
    double rating = 0;
    int ratingCount = 0;

    friend bool operator==(const ProfessorRating&, const ProfessorRating&) = default;
};

size_t qHash(const CourseMeeting& m, size_t seed = 0);
size_t qHash(const CourseOption& o, size_t seed = 0);
size_t qHash(const Course& c, size_t seed = 0);
size_t qHash(const ProfessorRating& r, size_t seed = 0);
