/*
 * Ranks courses and departments against typed text by comparing normalized strings. Query and
 * course texts both pass through normalize, so case, accents and punctuation no longer matter when
 * scoreText walks its tiers from the strongest match to the weakest. A course is scored twice,
 * once as its subject and once as itself, and the better result counts after a small deduction for
 * the subject. The overloads taking plain strings prepare their input and hand it to the prepared
 * ones, which keeps a single set of scoring rules. The only shared state is the alias table, built
 * on first use and constant afterwards.
 */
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
    // Initialising a local static is thread-safe, so the joined texts are built once even when
    // searches start on several threads.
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
    // The lookup is case-sensitive, and a subject without an entry gives an empty string, which
    // adds no words to the search text.
    return subjectAliases().value(subjectCode);
}

bool isLetterOrNumber(char32_t c)
{
    // Works on whole code points, so letters outside the 16-bit range, which take two QChars, are
    // recognised too.
    return QChar::isLetter(c) || QChar::isNumber(c);
}

QString withoutBlanks(QString text)
{
    return text.remove(u' ');
}

qsizetype characterCount(const QString& text)
{
    // Counts what a reader sees as characters rather than UTF-16 units, so a letter with a
    // combining mark counts once.
    qsizetype count = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool wordMatches(const QString& queryWord, bool mayBeInside, const QStringList& haystack)
{
    // A word matches at its start whatever its length; a match further inside needs mayBeInside.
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
        // A cluster that starts with anything but a letter or number acts as a separator, and a
        // run of separators becomes one blank: "CPSC-201" gives "cpsc 201" and "C++" gives "c".
        const char32_t first = cluster.toUcs4().value(0);
        if (isLetterOrNumber(first)) {
            out += cluster;
            lastWasBlank = false;
        } else if (!lastWasBlank) {
            out += u' ';
            lastWasBlank = true;
        }
    }
    // Runs were already collapsed, so at most one blank can be left at the end.
    if (out.endsWith(u' '))
        out.chop(1);
    return out;
}

CourseSearchEngine::PreparedQuery CourseSearchEngine::prepareQuery(const QString& query)
{
    PreparedQuery prepared;
    prepared.words = normalize(query);
    prepared.compact = withoutBlanks(prepared.words);
    prepared.wordList = prepared.words.split(u' ', Qt::SkipEmptyParts);
    // Filled in step with wordList, because scoreText reads both lists by the same index. With
    // four characters "gram" finds "programming", while "art" finds "arts" but not "smart" in the
    // word-by-word test.
    for (const QString& word : std::as_const(prepared.wordList))
        prepared.mayMatchInside.append(characterCount(word) >= 4);
    return prepared;
}

CourseSearchEngine::PreparedText CourseSearchEngine::prepareText(const QString& code, const QString& primary,
                                                                 const QString& secondary)
{
    PreparedText prepared;
    prepared.code = normalize(code);
    // Codes are also compared without blanks, so "cpsc201" and "CPSC 201" meet as the same text.
    prepared.compactCode = withoutBlanks(prepared.code);
    prepared.primary = normalize(primary);
    prepared.secondary = normalize(secondary);
    prepared.haystack = (prepared.code + u' ' + prepared.primary + u' ' + prepared.secondary).split(u' ', Qt::SkipEmptyParts);
    return prepared;
}

int CourseSearchEngine::scoreText(const PreparedText& text, const PreparedQuery& query)
{
    const QString& q = query.words;
    // This must come before the tiers: every string starts with the empty string, so an empty
    // query would otherwise score at least 105 everywhere.
    if (q.isEmpty())
        return 0;
    const QString& cq = query.compact;
    const QString& cc = text.compactCode;
    const QString& p = text.primary;

    // The first tier that fits wins, so the tests must stay in falling order of score. For the
    // code "CPSC 201", "cpsc 201" gives 120 and "cpsc 2" gives 105.
    if (cc == cq)
        return 120;
    if (cc.startsWith(cq))
        return 105;
    if (p == q)
        return 100;
    if (p.startsWith(q))
        return 90;
    // This looks at the whole phrase, and the four-character rule does not apply: "art" scores 82
    // on the title "Smart Cities".
    if (p.contains(q))
        return 82;
    if (text.secondary.contains(q))
        return 76;
    if (cc.contains(cq))
        return 72;

    // The last resort takes the words in any order and from any of the three texts, but one word
    // without a match rejects the whole text. Two matching words give 62.
    for (qsizetype i = 0; i < query.wordList.size(); ++i) {
        if (!wordMatches(query.wordList[i], query.mayMatchInside[i], text.haystack))
            return 0;
    }
    return 60 + int(query.wordList.size());
}

int CourseSearchEngine::scoreText(const QString& code, const QString& primary, const QString& secondary,
                                  const QString& query)
{
    const PreparedQuery prepared = prepareQuery(query);
    if (prepared.words.isEmpty())
        return 0;
    return scoreText(prepareText(code, primary, secondary), prepared);
}

CourseSearchEngine::PreparedCourse CourseSearchEngine::prepare(const Course& course)
{
    // The aliases go into both texts. "Coding" therefore reaches 76 on a CPSC course through its
    // own secondary text, even where the subject alone would give only 76 - 8 = 68.
    const QString aliases = aliasText(course.subjectCode);
    QStringList instructors;
    instructors.reserve(course.options.size());
    for (const CourseOption& option : course.options)
        instructors.append(option.instructor);
    return PreparedCourse{prepareText(course.subjectCode, course.department, aliases),
                          prepareText(course.code, course.title,
                                      course.department + u' ' + instructors.join(u' ') + u' ' + aliases)};
}

CourseSearchEngine::PreparedText CourseSearchEngine::prepare(const CourseDepartment& department)
{
    return prepareText(department.code, department.name, aliasText(department.code));
}

int CourseSearchEngine::score(const PreparedCourse& course, const PreparedQuery& query)
{
    // For the query "cpsc" the subject matches exactly, so a course "CPSC 201" gets max(120 - 8,
    // 105) = 112. The weakest subject match is 61, which still leaves 53, so the deduction never
    // turns a match into 0.
    const int subjectScore = scoreText(course.subject, query);
    const int courseScore = scoreText(course.course, query);
    if (subjectScore >= 1)
        return std::max(subjectScore - 8, courseScore);
    return courseScore;
}

int CourseSearchEngine::score(const Course& course, const QString& query)
{
    const PreparedQuery prepared = prepareQuery(query);
    if (prepared.words.isEmpty())
        return 0;
    return score(prepare(course), prepared);
}

QList<Course> CourseSearchEngine::matchingCourses(const QList<Course>& courses, const QString& query, int limit)
{
    if (limit <= 0)
        return {};
    const PreparedQuery prepared = prepareQuery(query);
    if (prepared.words.isEmpty())
        return {};
    // Holds pointers into the caller's list, which stays unchanged during the call, so only the
    // courses that are returned get copied.
    QList<std::pair<const Course*, int>> scored;
    for (const Course& course : courses) {
        const int s = score(prepare(course), prepared);
        if (s > 0)
            scored.append({&course, s});
    }
    // Courses equal in both score and code keep their order from the input, because the sort is
    // stable.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second)
            return a.second > b.second;
        return platform::localizedStandardCompare(a.first->code, b.first->code) < 0;
    });
    QList<Course> result;
    // The limit is applied after sorting, so it drops the weakest matches and not the last ones in
    // the list.
    const qsizetype count = std::min<qsizetype>(limit, scored.size());
    result.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        result.append(*scored[i].first);
    return result;
}

int CourseSearchEngine::departmentScore(const CourseDepartment& department, const QString& query)
{
    // No 8 points come off here, so an exact department code scores the full 120.
    return scoreText(department.code, department.name, aliasText(department.code), query);
}
