#pragma once
// Instructor names as the catalog writes them ("Last, First / Last, First") and the lookup that
// finds a professor's rating for such a name in the rating snapshot ("First Last").
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "catalog/course.h"

struct ScheduleEvent;

struct InstructorName {
    QString firstName;
    QString lastName;

    // Registrar text → names, in order. "/" separates instructors; within one, comma-separated
    // parts pair up as (last, first), (last, first), …; an odd last part is ignored and a pair
    // naming "staff" is skipped. Never fails; may be empty.
    static QList<InstructorName> parsed(const QString& text);
    // Case- and diacritic-folded, then only letters, marks and digits kept: the comparison key.
    static QString normalized(const QString& text);
    // The folded last name followed by the first character of the folded first name.
    QString fallbackKey() const;

    friend bool operator==(const InstructorName&, const InstructorName&) = default;
};
size_t qHash(const InstructorName& name, size_t seed = 0);

// Two tables over a rating snapshot: by full folded name, and by fallback key (last name plus
// first initial) for the keys that only one professor has. Immutable once built.
class ProfessorRatingLookup {
public:
    ProfessorRatingLookup() = default;
    explicit ProfessorRatingLookup(const QList<ProfessorRating>& ratings);

    // Full name first, then the fallback key; nothing when neither table knows the name.
    std::optional<ProfessorRating> rating(const InstructorName& name) const;
    // The same without copying: a pointer into the lookup's own tables, or null.
    const ProfessorRating* find(const InstructorName& name) const;

    const QHash<QString, ProfessorRating>& ratingsByName() const { return m_byName; }
    const QHash<QString, ProfessorRating>& ratingsByFallbackKey() const { return m_byFallbackKey; }

    // How a snapshot record's "First [Middle] Last" text splits into a name.
    static InstructorName nameOfRating(const ProfessorRating& rating);

private:
    QHash<QString, ProfessorRating> m_byName;
    QHash<QString, ProfessorRating> m_byFallbackKey;
};

// The planner's lookup over the embedded rating snapshot: built once, on first use from any thread,
// and kept for the life of the process.
const ProfessorRatingLookup& plannerProfessorRatingLookup();

// The identifiers (code + "|" + title) of the courses among `events` whose section has an
// instructor rated strictly below `threshold`. Empty when highlighting is off. A threshold that
// is not a finite number (a damaged store) counts as the default 2.5.
QSet<QString> highlightedLowRatedCourseIDs(const QList<ScheduleEvent>& events, bool highlightEnabled,
                                           double threshold, const ProfessorRatingLookup& lookup);
