/*
 * Supplies the catalog from function-local statics: each table, and the page URL, is built on its
 * first call, and later calls return a reference to the same object. The anonymous-namespace
 * helper turns one row of literals into a definition, with null pointers marking the deadlines a
 * standard lacks. The two validators read the tables through their accessors instead of keeping
 * limits of their own, so a key or letter is accepted according to what the tables hold.
 */
#include "grades/model/cs35_grading_catalog.h"

namespace {

// Builds one row of the table in standards(). Adjacent arguments share a type, so swapping the
// first and second chance texts would still compile; the argument order has to be kept by hand.
// The description and the first chance are converted without a null test, as each row has both.
CS35StandardDefinition standard(
    int id, bool star, const char* description, const char* first, const char* second, const char* reflection)
{
    CS35StandardDefinition d;
    d.id = id;
    d.isStar = star;
    d.description = QString::fromUtf8(description);
    d.firstChance = QString::fromUtf8(first);
    // A null pointer has to leave the optional disengaged. Converting it anyway would store an
    // empty string in an engaged optional, and has_value() would then report a makeup that does
    // not exist.
    if (second)
        d.secondChance = QString::fromUtf8(second);
    // Tested apart from the second chance because the two do not go together: standard 0 has a
    // makeup but no reflection, while standards 17 to 21 have neither.
    if (reflection)
        d.reflectionDeadline = QString::fromUtf8(reflection);
    return d;
}

} // namespace

const QList<CS35StandardDefinition>& CS35GradingCatalog::standards()
{
    // Each row's position in the list equals its id, and isStandardKey() depends on that, since it
    // compares an id with the list's size. A new standard therefore goes at the end with the next
    // number; a gap or a reordering would break the match between ids and positions. Nine rows
    // carry the star flag: 2, 5, 6, 8, 10, 11, 12, 13 and 19.
    static const QList<CS35StandardDefinition> list = {
        standard(0, false,
            "Syllabus reading comprehension. Demonstrate an understanding of course policies, academic "
            "integrity, late days, and the standards-based grading structure.",
            "Quiz week 2", "Makeup week 3", nullptr),
        standard(1, false,
            "Write and debug C++ code with regards to memory management and array manipulation.",
            "Quiz week 4", "Makeup week 5", "Due week 6"),
        standard(2, true, "Draw stack diagrams modeling the behavior of an object-oriented C++ program.",
            "Quiz week 4", "Makeup week 5", "Due week 6"),
        standard(3, false, "Define and explain object-oriented vocabulary.", "Quiz week 4", "Makeup week 5",
            "Due week 6"),
        standard(4, false, "Describe sorting algorithms and demonstrate how they behave.", "Quiz week 6",
            "Makeup week 7", "Due week 8"),
        standard(5, true, "Prove the big-O complexity of a mathematical function.", "Quiz week 6",
            "Makeup week 7", "Due week 8"),
        standard(6, true, "Demonstrate an understanding of big-O time complexity analysis.", "Quiz week 6",
            "Makeup week 7", "Due week 8"),
        standard(7, false, "Demonstrate an understanding of amortized big-O complexity analysis.",
            "Quiz week 8", "Makeup week 9", "Due week 10"),
        standard(8, true, "Explain and demonstrate the uses of lists, stacks, and queues.", "Quiz week 8",
            "Makeup week 9", "Due week 10"),
        standard(9, false,
            "Synthesize multiple algorithmic analysis techniques to answer questions about the behavior of "
            "pseudocode.",
            "Quiz week 8", "Makeup week 9", "Due week 10"),
        standard(10, true,
            "Compare and contrast the performance of different implementations of the same data structure "
            "interface.",
            "Quiz week 10", "Makeup week 11", "Due week 12"),
        standard(11, true, "Write a proof by induction.", "Quiz week 10", "Makeup week 11", "Due week 12"),
        standard(12, true, "Explain the difference between an interface and an implementation.",
            "Quiz week 10", "Makeup week 11", "Due week 12"),
        standard(13, true, "Execute algorithms on binary search trees and explain their invariants.",
            "Quiz week 12", "Makeup week 13", "Due week 14"),
        standard(14, false,
            "Execute algorithms on balanced binary search trees and explain their invariants.",
            "Quiz week 12", "Makeup week 13", "Due week 14"),
        standard(15, false, "Execute algorithms on binary heaps and explain their invariants.",
            "Quiz week 12", "Makeup week 13", "Due week 14"),
        standard(16, false, "Compare and contrast binary tree structures and discuss their limitations.",
            "Quiz week 12", "Makeup week 13", "Due week 14"),
        standard(17, false,
            "Explain and illustrate hash table algorithms and compare them to other dictionaries.",
            "Final exam", nullptr, nullptr),
        standard(18, false,
            "Design a purpose-built data structure and explain its properties and invariants.", "Final exam",
            nullptr, nullptr),
        standard(19, true, "Describe the properties of graphs; execute and analyze graph algorithms.",
            "Final exam", nullptr, nullptr),
        standard(20, false, "Solve a problem by developing purpose-built graph algorithms.", "Final exam",
            nullptr, nullptr),
        standard(21, false, "Inductively prove the correctness of an algorithm using a recursive invariant.",
            "Final exam", nullptr, nullptr),
    };
    return list;
}

const QList<CS35GradeThreshold>& CS35GradingCatalog::thresholds()
{
    // Columns are letter, qualified standards, qualified STAR standards and lab percentage. No
    // column rises from one row to the next, so the first row met from the top is the best letter.
    // The counts are tied to standards(): A+ asks for all 22 standards, and A+ and A both ask for
    // all nine STAR ones, so a change to that table has to be checked against these rows.
    static const QList<CS35GradeThreshold> list = {
        { QStringLiteral("A+"), 22, 9, 95 },
        { QStringLiteral("A"), 21, 9, 90 },
        { QStringLiteral("A-"), 20, 8, 87 },
        { QStringLiteral("B+"), 19, 8, 83 },
        { QStringLiteral("B"), 18, 7, 80 },
        { QStringLiteral("B-"), 17, 7, 77 },
        { QStringLiteral("C+"), 16, 6, 73 },
        { QStringLiteral("C"), 15, 6, 70 },
        { QStringLiteral("C-"), 14, 5, 67 },
        { QStringLiteral("D+"), 13, 5, 63 },
        { QStringLiteral("D"), 12, 4, 60 },
        { QStringLiteral("D-"), 11, 4, 55 },
    };
    return list;
}

const QUrl& CS35GradingCatalog::sourceURL()
{
    static const QUrl url(QStringLiteral("https://www.cs.orvane.edu/courses/CS35/F26/grading.php"));
    return url;
}

// Checks the form first and the range second. The two-character limit also keeps the sum below
// small: the largest value it can reach is 99, so the int cannot overflow.
bool CS35GradingCatalog::isStandardKey(const QString& key)
{
    // The decimal text of an id exactly: digits only, no sign, no leading zero, no blanks.
    if (key.isEmpty() || key.size() > 2 || (key.size() > 1 && key.at(0) == u'0'))
        return false;
    int id = 0;
    for (const QChar c : key) {
        // Compares with the ASCII digits on purpose: QChar::isDigit() also accepts the decimal
        // digits of other scripts, which would give a second spelling for the same id.
        if (c < u'0' || c > u'9')
            return false;
        // Builds the number from left to right: "21" gives 2, then 2 * 10 + 1 = 21, which is below
        // 22 and accepted, while "22" gives 22 and is refused.
        id = id * 10 + (c.unicode() - u'0');
    }
    return id < standards().size();
}

bool CS35GradingCatalog::isThresholdLetter(const QString& letter)
{
    for (const CS35GradeThreshold& t : thresholds()) {
        // An exact comparison, so "a" and "A " do not match. "F" is refused too, because the table
        // ends at "D-".
        if (t.letter == letter)
            return true;
    }
    return false;
}
