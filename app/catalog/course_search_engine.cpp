#include "catalog/course_search_engine.h"

#include <QHash>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "platform/foundation/text.h"

namespace {

// Extra words searched for a subject, in the order they are joined.
const QHash<QString, QString>& subjectAliases()
{
    static const QHash<QString, QString> aliases = [] {
        const QList<std::pair<const char*, QStringList>> table = {
            {"CPSC", {"computer science", "computing", "programming", "coding", "software", "developer", "cs"}},
            {"ECON", {"economics", "economy", "finance"}},
            {"MATH", {"mathematics", "maths", "calculus", "algebra", "statistics"}},
            {"STAT", {"statistics", "data science", "data analysis"}},
            {"BIOL", {"biology", "life science"}},
            {"CHEM", {"chemistry"}},
            {"PHYS", {"physics"}},
            {"ENGR", {"engineering"}},
            {"PSYC", {"psychology"}},
            {"PHIL", {"philosophy", "ethics"}},
            {"POLS", {"political science", "politics", "government"}},
            {"SOCI", {"sociology"}},
            {"ANTH", {"anthropology"}},
            {"ENGL", {"english", "literature", "writing"}},
            {"HIST", {"history"}},
            {"LING", {"linguistics", "language science"}},
            {"EDUC", {"education", "teaching"}},
            {"ARTT", {"art", "studio art"}},
            {"MUSI", {"music"}},
            {"DANC", {"dance"}},
            {"THEA", {"theater", "theatre", "drama"}},
            {"ENVS", {"environmental studies", "environment", "climate", "sustainability"}},
        };
        QHash<QString, QString> joined;
        for (const auto& [code, words] : table)
            joined.insert(QString::fromLatin1(code), words.join(u' '));
        return joined;
    }();
    return aliases;
}

QString aliasText(const QString& subjectCode)
{
    return subjectAliases().value(subjectCode);
}

bool isLetterOrNumber(char32_t c)
{
    return QChar::isLetter(c) || QChar::isNumber(c);
}

QString withoutBlanks(QString text)
{
    return text.remove(u' ');
}

qsizetype characterCount(const QString& text)
{
    qsizetype count = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool wordMatches(const QString& queryWord, const QStringList& haystack)
{
    const bool mayBeInside = characterCount(queryWord) >= 4;
    return std::any_of(haystack.cbegin(), haystack.cend(), [&](const QString& word) {
        return word.startsWith(queryWord) || (mayBeInside && word.contains(queryWord));
    });
}

}  // namespace

QString CourseSearchEngine::normalize(const QString& text)
{
    const QString folded = platform::foldCaseAndDiacritics(text).toLower();
    QString out;
    out.reserve(folded.size());
    // A character (grapheme cluster) counts by its first code point, so a letter keeps any mark
    // that folding left attached to it.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, folded);
    qsizetype from = 0;
    bool lastWasBlank = true;  // also drops leading blanks
    while (finder.toNextBoundary() != -1) {
        const qsizetype to = finder.position();
        const QStringView cluster = QStringView(folded).mid(from, to - from);
        from = to;
        if (cluster.isEmpty())
            continue;
        const char32_t first = cluster.toUcs4().value(0);
        if (isLetterOrNumber(first)) {
            out += cluster;
            lastWasBlank = false;
        } else if (!lastWasBlank) {
            out += u' ';
            lastWasBlank = true;
        }
    }
    if (out.endsWith(u' '))
        out.chop(1);
    return out;
}

int CourseSearchEngine::scoreText(const QString& code, const QString& primary, const QString& secondary,
                                  const QString& query)
{
    const QString q = normalize(query);
    if (q.isEmpty())
        return 0;
    const QString c = normalize(code);
    const QString p = normalize(primary);
    const QString s = normalize(secondary);
    const QString cq = withoutBlanks(q);
    const QString cc = withoutBlanks(c);

    if (cc == cq)
        return 120;
    if (cc.startsWith(cq))
        return 105;
    if (p == q)
        return 100;
    if (p.startsWith(q))
        return 90;
    if (p.contains(q))
        return 82;
    if (s.contains(q))
        return 76;
    if (cc.contains(cq))
        return 72;

    const QStringList queryWords = q.split(u' ', Qt::SkipEmptyParts);
    const QStringList haystack = (c + u' ' + p + u' ' + s).split(u' ', Qt::SkipEmptyParts);
    for (const QString& word : queryWords) {
        if (!wordMatches(word, haystack))
            return 0;
    }
    return 60 + int(queryWords.size());
}

int CourseSearchEngine::score(const Course& course, const QString& query)
{
    const QString aliases = aliasText(course.subjectCode);
    QStringList instructors;
    instructors.reserve(course.options.size());
    for (const CourseOption& option : course.options)
        instructors.append(option.instructor);
    const int subjectScore = scoreText(course.subjectCode, course.department, aliases, query);
    const int courseScore = scoreText(course.code, course.title,
                                      course.department + u' ' + instructors.join(u' ') + u' ' + aliases, query);
    if (subjectScore >= 1)
        return std::max(subjectScore - 8, courseScore);
    return courseScore;
}

QList<Course> CourseSearchEngine::matchingCourses(const QList<Course>& courses, const QString& query, int limit)
{
    if (limit <= 0)
        return {};
    QList<std::pair<const Course*, int>> scored;
    for (const Course& course : courses) {
        const int s = score(course, query);
        if (s > 0)
            scored.append({&course, s});
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second)
            return a.second > b.second;
        return platform::localizedStandardCompare(a.first->code, b.first->code) < 0;
    });
    QList<Course> result;
    const qsizetype count = std::min<qsizetype>(limit, scored.size());
    result.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        result.append(*scored[i].first);
    return result;
}

int CourseSearchEngine::departmentScore(const CourseDepartment& department, const QString& query)
{
    return scoreText(department.code, department.name, aliasText(department.code), query);
}
