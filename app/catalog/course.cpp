/*
 * Gives the catalog's value types their text forms, colours, half-term dates and hashes. Reading a
 * name back goes through the same function that writes it, so the two directions agree without a
 * second table. The half-term tests bring an instant down to a calendar day and compare that day
 * with fixed dates of 2026. Nothing here keeps state: colours come from the palette at each call
 * or from constants.
 */
#include "catalog/course.h"

#include <QHashFunctions>

#include "catalog/app_theme.h"
#include "catalog/raw_value.h"
#include "platform/ui/colors.h"

QString courseAccentName(CourseAccent accent)
{
    // There is no default label, so a compiler can warn when a new case lacks its name; the last
    // return serves only values outside the enumeration.
    switch (accent) {
    case CourseAccent::coral:
        return QStringLiteral("coral");
    case CourseAccent::blue:
        return QStringLiteral("blue");
    case CourseAccent::green:
        return QStringLiteral("green");
    case CourseAccent::plum:
        return QStringLiteral("plum");
    case CourseAccent::gold:
        return QStringLiteral("gold");
    case CourseAccent::teal:
        return QStringLiteral("teal");
    case CourseAccent::indigo:
        return QStringLiteral("indigo");
    case CourseAccent::rose:
        return QStringLiteral("rose");
    }
    return QStringLiteral("coral");
}

std::optional<CourseAccent> courseAccentFromName(const QString& name)
{
    // An unknown name gives nullopt, not coral, and a case missing from kAllCourseAccents could
    // not be read back.
    return caseWithText(kAllCourseAccents, name, [](auto value) { return courseAccentName(value); });
}

QColor courseAccentColor(CourseAccent accent)
{
    switch (accent) {
    case CourseAccent::coral:
        return AppPalette::accent();
    case CourseAccent::blue:
        return AppPalette::blue();
    case CourseAccent::green:
        return AppPalette::green();
    case CourseAccent::plum:
        return AppPalette::plum();
    // From here on the tags have fixed colours, the same in every theme and mode.
    case CourseAccent::gold:
        return platform::srgb(0.80, 0.56, 0.09);
    case CourseAccent::teal:
        return platform::srgb(0.09, 0.55, 0.55);
    case CourseAccent::indigo:
        return platform::srgb(0.33, 0.38, 0.72);
    case CourseAccent::rose:
        return platform::srgb(0.78, 0.29, 0.48);
    }
    return AppPalette::accent();
}

QDate fallHalfTermFirstDay(FallHalfTerm term)
{
    return term == FallHalfTerm::first ? QDate(2026, 8, 31) : QDate(2026, 10, 19);
}

QDate fallHalfTermLastDay(FallHalfTerm term)
{
    return term == FallHalfTerm::first ? QDate(2026, 10, 9) : QDate(2026, 12, 9);
}

bool fallHalfTermContains(FallHalfTerm term, const QDate& day)
{
    // A day that cannot be placed counts as inside, so nothing is dimmed or left out by mistake.
    if (!day.isValid())
        return true;
    // 10 to 18 October 2026 lies in neither half.
    return day >= fallHalfTermFirstDay(term) && day <= fallHalfTermLastDay(term);
}

bool fallHalfTermContains(FallHalfTerm term, const QDateTime& instant, const QTimeZone& zone)
{
    if (!instant.isValid() || !zone.isValid())
        return true;
    // The day is taken after converting to the zone: 31 August 02:00 UTC is still 30 August in New
    // York, so it falls before the first half.
    return fallHalfTermContains(term, instant.toTimeZone(zone).date());
}

std::optional<FallHalfTerm> Course::fallHalfTerm() const
{
    // "fall ii" first: every title that contains it also contains "fall i". Plain substrings,
    // so "Fall III" counts as the second half and "Fall Ideas" as the first.
    const QString lowered = title.toLower();
    if (lowered.contains(QLatin1StringView("fall ii")))
        return FallHalfTerm::second;
    if (lowered.contains(QLatin1StringView("fall i")))
        return FallHalfTerm::first;
    return std::nullopt;
}

QString rawValue(PreferredClassTime time)
{
    switch (time) {
    case PreferredClassTime::none:
        return QStringLiteral("none");
    case PreferredClassTime::morning:
        return QStringLiteral("morning");
    case PreferredClassTime::afternoon:
        return QStringLiteral("afternoon");
    }
    return QStringLiteral("none");
}

std::optional<PreferredClassTime> preferredClassTimeFromRawValue(const QString& raw)
{
    return caseWithText(kAllPreferredClassTimes, raw, [](auto value) { return rawValue(value); });
}

size_t qHash(PreferredClassTime time, size_t seed)
{
    return qHash(rawValue(time), seed);
}

size_t qHash(CourseAccent accent, size_t seed)
{
    // The cast picks Qt's integer hash; without it the call would choose this same function again
    // and never end.
    return qHash(int(accent), seed);
}

size_t qHash(const CourseMeeting& m, size_t seed)
{
    return qHashMulti(seed, m.weekday, m.startMinutes, m.endMinutes, m.sectionLabel, m.location);
}

size_t qHash(const CourseOption& o, size_t seed)
{
    // The running hash seeds the hash of the next meeting, so the order of meetings counts, as it
    // does in operator==.
    size_t h = qHashMulti(seed, o.id, o.sectionLabel, o.instructor);
    for (const CourseMeeting& m : o.meetings)
        h = qHash(m, h);
    return h;
}

size_t qHash(const Course& c, size_t seed)
{
    // Equal courses must hash equally, so a field that operator== ignores must not be mixed in
    // here.
    size_t h = qHashMulti(seed, c.subjectCode, c.code, c.title, c.department, c.icon, int(c.accent));
    for (const CourseOption& o : c.options)
        h = qHash(o, h);
    return h;
}

size_t qHash(const ProfessorRating& r, size_t seed)
{
    return qHashMulti(seed, r.id, r.name, r.rating, r.ratingCount);
}
