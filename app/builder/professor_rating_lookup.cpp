#include "builder/professor_rating_lookup.h"

#include <QTextBoundaryFinder>
#include <cmath>

#include "builder/professor_rating_catalog.h"
#include "catalog/schedule_event.h"
#include "platform/foundation/text.h"

namespace {

// The whitespace that surrounds registrar parts, line breaks included.
QString trimmedPart(QStringView part)
{
    return part.trimmed().toString();
}

QString firstCharacter(const QString& text)
{
    if (text.isEmpty())
        return {};
    if (text.size() == 1 || (text[0].unicode() < 0x80 && text[1].unicode() < 0x80))
        return text.left(1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.left(end > 0 ? end : 1);
}

}  // namespace

QList<InstructorName> InstructorName::parsed(const QString& text)
{
    QList<InstructorName> names;
    const QStringView all(text);
    for (const QStringView piece : all.split(u'/', Qt::SkipEmptyParts)) {
        QStringList parts;
        for (const QStringView raw : piece.split(u',', Qt::SkipEmptyParts)) {
            QString part = trimmedPart(raw);
            if (!part.isEmpty())
                parts.append(std::move(part));
        }
        if (parts.size() < 2)
            continue;
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
            const QString& last = parts[i];
            const QString& first = parts[i + 1];
            // "Staff" placeholders stand for an instructor not yet named.
            if (last.contains(QLatin1String("staff"), Qt::CaseInsensitive)
                || first.contains(QLatin1String("staff"), Qt::CaseInsensitive))
                continue;
            names.append(InstructorName{first, last});
        }
    }
    return names;
}

QString InstructorName::normalized(const QString& text)
{
    // Nearly every name is plain ASCII, where folding is lower-casing; this keeps building the
    // lookup for each search cheap.
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        QString out;
        out.reserve(text.size());
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= u'A' && u <= u'Z')
                out.append(QChar(u + 32));
            else if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
                out.append(c);
        }
        return out;
    }
    const QString folded = platform::foldCaseAndDiacritics(text);
    QString out;
    out.reserve(folded.size());
    for (const char32_t c : folded.toUcs4()) {
        switch (QChar::category(c)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
            out.append(QString::fromUcs4(&c, 1));
            break;
        default:
            break;
        }
    }
    return out;
}

QString InstructorName::fallbackKey() const
{
    return normalized(lastName) + firstCharacter(normalized(firstName));
}

size_t qHash(const InstructorName& name, size_t seed)
{
    return qHashMulti(seed, name.firstName, name.lastName);
}

InstructorName ProfessorRatingLookup::nameOfRating(const ProfessorRating& rating)
{
    const QStringList words = rating.name.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return InstructorName{rating.name, rating.name};
    if (words.size() == 1)
        return InstructorName{words.first(), rating.name};
    return InstructorName{words.first(), words.last()};
}

ProfessorRatingLookup::ProfessorRatingLookup(const QList<ProfessorRating>& ratings)
{
    for (const ProfessorRating& rating : ratings) {
        const QString key = InstructorName::normalized(rating.name);
        auto it = m_byName.find(key);
        if (it == m_byName.end())
            m_byName.insert(key, rating);
        else if (rating.ratingCount > it->ratingCount)  // equal counts: the earlier record stays
            *it = rating;
    }

    // A fallback key that two professors share would pick one of them at random; keep only
    // the keys that name exactly one record.
    QHash<QString, int> keyCounts;
    QHash<QString, qsizetype> firstIndex;
    for (qsizetype i = 0; i < ratings.size(); ++i) {
        const QString key = nameOfRating(ratings[i]).fallbackKey();
        if (keyCounts[key]++ == 0)
            firstIndex.insert(key, i);
    }
    for (auto it = keyCounts.cbegin(); it != keyCounts.cend(); ++it) {
        if (it.value() == 1)
            m_byFallbackKey.insert(it.key(), ratings[firstIndex.value(it.key())]);
    }
}

const ProfessorRating* ProfessorRatingLookup::find(const InstructorName& name) const
{
    auto byName = m_byName.constFind(InstructorName::normalized(name.firstName + name.lastName));
    if (byName != m_byName.cend())
        return &byName.value();
    auto byKey = m_byFallbackKey.constFind(name.fallbackKey());
    if (byKey != m_byFallbackKey.cend())
        return &byKey.value();
    return nullptr;
}

std::optional<ProfessorRating> ProfessorRatingLookup::rating(const InstructorName& name) const
{
    if (const ProfessorRating* found = find(name))
        return *found;
    return std::nullopt;
}

const ProfessorRatingLookup& plannerProfessorRatingLookup()
{
    static const ProfessorRatingLookup lookup(ProfessorRatingCatalog::ratings());
    return lookup;
}

QSet<QString> highlightedLowRatedCourseIDs(const QList<ScheduleEvent>& events, bool highlightEnabled,
                                           double threshold, const ProfessorRatingLookup& lookup)
{
    QSet<QString> ids;
    if (!highlightEnabled)
        return ids;
    if (!std::isfinite(threshold))
        threshold = 2.5;
    for (const ScheduleEvent& event : events) {
        const QString courseID = event.course.id();
        if (ids.contains(courseID))
            continue;
        for (const InstructorName& name : InstructorName::parsed(event.option.instructor)) {
            const ProfessorRating* found = lookup.find(name);
            if (found && found->rating < threshold) {
                ids.insert(courseID);
                break;
            }
        }
    }
    return ids;
}
