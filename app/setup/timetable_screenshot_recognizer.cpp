#include "setup/timetable_screenshot_recognizer.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>

#include "platform/foundation/background_work.h"
#include "platform/foundation/text.h"

namespace {

using R = TimetableScreenshotRecognizer;

// A sighting of the same code this close to an earlier one in its column is the same block read
// twice (a wrapped line, a title repeating the code).
constexpr double kDuplicateSightingGap = 0.018;
// A time counts for a code when it stands above it by less than this much of the picture's
// height and to either side by less than this much of its width.
constexpr double kTimeAboveReach = 0.062;
constexpr double kTimeSideReach = 0.085;
// A code read with several characters wrong is taken for a course meeting at its block's times
// only this near it (in misreadingCost's units: a wrong character 2, a look-alike 1), and only
// when every other course meeting then lies this much farther.
constexpr int kNearCodeCost = 6;
constexpr int kNearCodeMargin = 3;
// A title counts as read under a code when a line just below it (by less than this much of the
// picture's height) is this near the start of the title, in edits per letter read, and every
// other course in question this much farther.
constexpr double kTitleBelowReach = 0.04;
constexpr double kTitleNear = 0.55;
constexpr double kTitleMargin = 0.2;

// Built once per process on first use (thread-safe static initialisation), then only read.
struct Tables {
    QHash<QString, int> weekdayNumbers{{QStringLiteral("sun"), 1}, {QStringLiteral("mon"), 2},
                                       {QStringLiteral("tue"), 3}, {QStringLiteral("wed"), 4},
                                       {QStringLiteral("thu"), 5}, {QStringLiteral("fri"), 6},
                                       {QStringLiteral("sat"), 7}};
    // Three digits and up to two suffix letters ("011U", "051AP"); a suffix may come back as a
    // digit that looks like it ("0110"), which the matching allows for.
    // The subject may hold digits that look like letters ("5PAN"), the number letters that look
    // like digits; which characters may stand where is checked when the code is read.
    QRegularExpression coursePattern{QStringLiteral(R"(\b([A-Z0-9]{2,5})\s*([0-9A-Z]{3}[A-Z0-9]{0,4})\b)"),
                                     QRegularExpression::CaseInsensitiveOption
                                         | QRegularExpression::UseUnicodePropertiesOption};
    QRegularExpression timePattern{QStringLiteral(R"((?<!\d)(1[0-2]|[1-9])[:.]([0-5]\d))"),
                                   QRegularExpression::UseUnicodePropertiesOption};
    // A time whose colon was lost in a soft picture, or read as a space ("930 AM", "1030am",
    // "4 30PM"): only with its AM or PM.
    QRegularExpression timeWithoutColonPattern{QStringLiteral(R"((?<![\d:.])(1[0-2]|[1-9]) ?([0-5]\d) ?[AaPp]\.?[Mm]\b)"),
                                               QRegularExpression::UseUnicodePropertiesOption};
    // Three or four digits alone ("415", "1030"), a time whose colon and AM or PM were both lost.
    QRegularExpression bareTimePattern{QStringLiteral(R"((?<![\d:.])(1[0-2]|[1-9])([0-5]\d)(?!\d))"),
                                       QRegularExpression::UseUnicodePropertiesOption};
    // A code whose number lost its leading 0, with its section after it ("ANTH 22-01"): the
    // section shows the two digits before it are a course number.
    QRegularExpression lostZeroPattern{QStringLiteral(R"(\b([A-Z]{2,5}) ?([1-9][0-9])[-.,] ?[0-9]{2}\b)"),
                                       QRegularExpression::UseUnicodePropertiesOption};
    Tables()
    {
        lostZeroPattern.optimize();
        coursePattern.optimize();
        timePattern.optimize();
        timeWithoutColonPattern.optimize();
        bareTimePattern.optimize();
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

int digitsValue(QStringView digits)
{
    int value = 0;
    for (QChar c : digits)
        value = value * 10 + std::max(0, c.digitValue());
    return value;
}

QRectF rangeRect(const R::TextBox& box, qsizetype start, qsizetype length)
{
    if (const auto r = box.recognizedText.rangeBoundingBox(start, length); r && !r->isEmpty())
        return *r;
    return box.bounds;
}

QStringList graphemes(const QString& text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype to = finder.position();
        if (to > from)
            out.append(text.mid(from, to - from));
        from = to;
    }
    return out;
}

QString derivedNumber(const Course& course)
{
    return R::normalizeCourseNumber(course.code.mid(course.subjectCode.size()));
}

// The clock times read just above a sighting of a code, in its column.
QSet<int> clockMinutesAbove(const R::CourseOccurrence& o, const QList<R::ClockToken>& tokens)
{
    QSet<int> minutes;
    for (const R::ClockToken& t : tokens)
        if (t.weekday == o.weekday && o.centerY < t.centerY && t.centerY - o.centerY < kTimeAboveReach
            && std::abs(t.centerX - o.centerX) < kTimeSideReach)
            minutes.insert(t.minutes);
    return minutes;
}

// Codes of the same length that differ in one character ("DANC 015A" and "DANC 018A").
bool oneCharacterApart(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    qsizetype differing = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        differing += a[i] != b[i];
    return differing == 1;
}

// Two clock times whose readings differ in one digit ("4:49" for 4:45, "1:00" for 1:30): a digit
// of a soft picture read as another, as in a code.
bool oneDigitApart(int a, int b)
{
    const auto reading = [](int minutes) {
        const int hour = minutes / 60 % 12;
        return QStringLiteral("%1%2").arg(hour == 0 ? 12 : hour).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    };
    return oneCharacterApart(reading(a), reading(b));
}

// How many of a meeting's start and end were read among `times`. When only one of them was, the
// other read with one digit wrong counts too: the one read right places the block, and a digit
// wrong in the other is how a soft picture loses a time.
int timesMet(const CourseMeeting& meeting, const QSet<int>& times)
{
    const int start = meeting.startMinutes % 720, end = meeting.endMinutes % 720;
    const bool hasStart = times.contains(start), hasEnd = times.contains(end);
    if (hasStart == hasEnd)
        return hasStart ? 2 : 0;
    const int missing = hasStart ? end : start;
    const int present = hasStart ? start : end;
    const bool nearlyRead = std::any_of(times.cbegin(), times.cend(),
                                        [&](int t) { return t != present && oneDigitApart(t, missing); });
    return nearlyRead ? 2 : 1;
}

// The best a course does at `times` on `weekday` (on any, for 0): 2 when a meeting starts and ends
// there.
int bestTimesMet(const Course& course, int weekday, const QSet<int>& times)
{
    int hits = 0;
    for (const CourseOption& option : course.options)
        for (const CourseMeeting& meeting : option.meetings)
            if (weekday == 0 || meeting.weekday == weekday)
                hits = std::max(hits, timesMet(meeting, times));
    return hits;
}

// Whether `course` has a meeting on `weekday` (at one of `times`, when given).
bool meetsOn(const Course& course, int weekday, const QSet<int>* times = nullptr)
{
    return std::any_of(course.options.cbegin(), course.options.cend(), [&](const CourseOption& option) {
        return std::any_of(option.meetings.cbegin(), option.meetings.cend(), [&](const CourseMeeting& m) {
            return m.weekday == weekday && (!times || timesMet(m, *times) > 0);
        });
    });
}

// Whether `course` has a meeting on `weekday` that starts and ends at two of `times`.
bool meetsFromTo(const Course& course, int weekday, const QSet<int>& times)
{
    return std::any_of(course.options.cbegin(), course.options.cend(), [&](const CourseOption& option) {
        return std::any_of(option.meetings.cbegin(), option.meetings.cend(), [&](const CourseMeeting& m) {
            return m.weekday == weekday && times.contains(m.startMinutes % 720) && times.contains(m.endMinutes % 720);
        });
    });
}

// The clock minutes (on a 12-hour dial, as read) where `meetings` start and end on `weekday`.
QSet<int> meetingMinutesOn(const QList<CourseMeeting>& meetings, int weekday)
{
    QSet<int> minutes;
    for (const CourseMeeting& m : meetings)
        if (m.weekday == weekday)
            minutes << m.startMinutes % 720 << m.endMinutes % 720;
    return minutes;
}

// The lower-case letters of a text, the rest left out.
QString lettersOf(QStringView text)
{
    QString out;
    for (QChar c : text)
        if (c.isLetter())
            out += c.toLower();
    return out;
}

// How far the lines just below a sighting of a code read from the start of `title` (a block cuts
// its title at its edge): the fewest edits per letter read, over the lines of eight letters or
// more in its column, the second readings of doubtful lines among them. 1 without such a line.
double titleDistance(const QList<R::TextBox>& boxes, const R::CourseOccurrence& o, const QString& title)
{
    const QString wanted = lettersOf(title);
    double best = 1;
    for (const R::TextBox& box : boxes) {
        // Wholly below the code's middle: not the code's own line, whose section part ("Language
        // B") would read as a title too.
        const QPointF center = box.bounds.center();
        if (!(box.bounds.y() + box.bounds.height() < o.centerY && o.centerY - center.y() < kTitleBelowReach)
            || std::abs(center.x() - o.centerX) >= kTimeSideReach)
            continue;
        const QString read = lettersOf(box.text);
        if (read.size() < 8)
            continue;
        // Edits that turn the line into some start of the title.
        QList<int> previous(wanted.size() + 1), current(wanted.size() + 1);
        for (qsizetype j = 0; j <= wanted.size(); ++j)
            previous[j] = int(j);
        for (qsizetype i = 1; i <= read.size(); ++i) {
            current[0] = int(i);
            for (qsizetype j = 1; j <= wanted.size(); ++j)
                current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (read[i - 1] == wanted[j - 1] ? 0 : 1)});
            std::swap(previous, current);
        }
        best = std::min(best, double(*std::min_element(previous.cbegin(), previous.cend())) / double(read.size()));
    }
    return best;
}

// Of courses the times and the code leave open, the one whose title is read under the code, when
// every other's reads clearly farther; none otherwise. The course whose code was misread is told
// by the title the grid prints under it as surely as by the code.
const Course* readByTitle(const QList<R::TextBox>& boxes, const R::CourseOccurrence& o, const QList<const Course*>& candidates)
{
    const Course* best = nullptr;
    double bestDistance = 1, rivalDistance = 1;
    for (const Course* c : candidates) {
        const double d = titleDistance(boxes, o, c->title);
        if (!best || d < bestDistance) {
            if (best)
                rivalDistance = bestDistance;
            best = c;
            bestDistance = d;
        } else {
            rivalDistance = std::min(rivalDistance, d);
        }
    }
    return best && bestDistance <= kTitleNear && rivalDistance - bestDistance >= kTitleMargin ? best : nullptr;
}

// The sightings of the course `match` names.
QList<QList<R::CourseOccurrence>>::const_iterator sightingsOf(const TimetableScreenshotMatch& match,
                                                               const QList<QList<R::CourseOccurrence>>& groups)
{
    return std::find_if(groups.cbegin(), groups.cend(),
                        [&](const QList<R::CourseOccurrence>& g) { return g.first().course.id() == match.id(); });
}

// A digit of a soft picture read as another digit can turn a code into another course's, which
// no correction reveals. A student is in one class at a time: a course whose every sighting stands
// on a day where a course one character apart meets, with none of its own times above it that
// the other's section does not also have there, was probably that course misread. It stays, for
// the student to confirm.
void doubtLookalikes(QList<TimetableScreenshotMatch>& matches, const QList<QList<R::CourseOccurrence>>& groups,
                     const QList<R::ClockToken>& tokens)
{
    QList<bool> doubted(matches.size(), false);
    for (qsizetype b = 0; b < matches.size(); ++b) {
        const auto group = sightingsOf(matches[b], groups);
        if (!matches[b].isConfident || group == groups.cend())
            continue;
        for (qsizetype a = 0; a < matches.size() && !doubted[b]; ++a) {
            if (a == b || !oneCharacterApart(matches[a].course.code, matches[b].course.code))
                continue;
            const QList<CourseMeeting>& other = matches[a].suggestedOption.meetings;
            doubted[b] = std::all_of(group->cbegin(), group->cend(), [&](const R::CourseOccurrence& o) {
                const QSet<int> times = meetingMinutesOn(other, o.weekday);
                const QSet<int> read = clockMinutesAbove(o, tokens);
                return !times.isEmpty() && (read.isEmpty() || read.intersects(times));
            });
        }
    }
    for (qsizetype b = 0; b < matches.size(); ++b)
        if (doubted[b])
            matches[b].isConfident = false;
}

// A code read exactly proves less than it seems when the catalog holds a course one character
// apart ("CHEM 044" and CHEM 046) that also meets on the weekday it was read: a soft picture turns
// one into the other, and the weekday cannot tell them apart. Only the times can: a course whose
// every sighting stands on such a day, with none of its own start or end times there read above
// it, stays for the student to confirm. (A course with several sections already needs a time to
// be confident; a lone section would otherwise earn it from the weekday alone.)
void doubtUntimedLookalikes(QList<TimetableScreenshotMatch>& matches, const QList<QList<R::CourseOccurrence>>& groups,
                            const QList<R::ClockToken>& tokens, const QList<Course>& courses)
{
    for (TimetableScreenshotMatch& match : matches) {
        const auto group = sightingsOf(match, groups);
        if (!match.isConfident || group == groups.cend())
            continue;
        const bool doubted = std::all_of(group->cbegin(), group->cend(), [&](const R::CourseOccurrence& o) {
            if (clockMinutesAbove(o, tokens).intersects(meetingMinutesOn(match.suggestedOption.meetings, o.weekday)))
                return false;
            return std::any_of(courses.cbegin(), courses.cend(), [&](const Course& c) {
                return c.id() != match.id() && oneCharacterApart(c.code, match.course.code) && meetsOn(c, o.weekday);
            });
        });
        if (doubted)
            match.isConfident = false;
    }
}

// A two-digit section label read with its look-alikes. A soft picture opens the 0 that leads it
// into a C or G ("G2" for 02), or closes it into a 6 ("62"), and the dash before it runs into it
// as a 4 ("42"): no label starts with any of those.
QString sectionLabelDigits(QString digits)
{
    if (QStringLiteral("CcG64").contains(digits[0]))
        digits[0] = u'0';
    return R::normalizeCourseNumber(digits);
}

// The section label the grid prints right after a code ("PHED 005B, 02", "PHYS 111 A · Lab"): two
// digits, or one capital letter, or one digit, a label 01 to 09 whose 0 was lost ("2" for 02).
// Empty when none stands there.
QString sectionAfter(QStringView rest)
{
    static const QRegularExpression label{
        QStringLiteral(R"(^\s*[-.,:;°·]?\s*([0-9OIlCcG][0-9OIl]|[A-Z]|[1-9])(?!\w))"),
        QRegularExpression::UseUnicodePropertiesOption};
    const QRegularExpressionMatch m = label.match(rest.toString());
    // A lone 0 or O is a D whose straight side bowed ("DANC 012A-0"): no label is an O, and a
    // two-figure label that lost a figure keeps the one after its 0.
    static const QRegularExpression bowedD{QStringLiteral(R"(^\s*[-.,:;°·]?\s*[0O](?!\w))"),
                                           QRegularExpression::UseUnicodePropertiesOption};
    if (!m.hasMatch() || m.captured(1) == u"O")
        return bowedD.match(rest.toString()).hasMatch() ? QStringLiteral("D") : QString();
    if (m.capturedLength(1) != 2)
        return m.captured(1).front().isDigit() ? u'0' + m.captured(1) : m.captured(1);
    return sectionLabelDigits(m.captured(1));
}

// A part of a section's label after its number ("Lab C", "Problem WB") as the initial of its kind
// and its name: "LC", "PWB".
QString sectionPartKey(QStringView part)
{
    const QList<QStringView> words = part.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 2 || words.first().isEmpty())
        return {};
    return words.first().first().toUpper() + words.last().toString().toUpper();
}

// The parts of a section's label read after the code and its number ("- Lab C - Problem X",
// "Lad B - Problem 8", "LabE"), as sectionPartKey gives them: a word and the one or two
// characters after it, or a word with its name run into it in capitals. Names are letters, so
// an 8 is a B, a 0 a D and a "£" an E whose foot curled.
QStringList sectionPartsAfter(QStringView rest)
{
    QStringList words;
    QString word;
    for (const QChar c : rest.left(60)) {
        if (c == u'£') {
            word += u'E';
        } else if (c.isLetterOrNumber()) {
            word += c;
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(word);
    const auto name = [](QString text) {
        text = text.toUpper();
        for (QChar& c : text)
            c = c == u'8' ? u'B' : c == u'0' ? u'D' : c;
        return text;
    };
    QStringList out;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        if (w.size() < 2 || !w[0].isLetter() || !w[1].isLetter())
            continue;
        if (i + 1 < words.size() && words[i + 1].size() <= 2)
            out.append(w[0].toUpper() + name(words[i + 1]));
        else if (w.size() >= 4 && w.back().isUpper() && w[w.size() - 2].isLower())
            out.append(w[0].toUpper() + name(w.right(1)));
    }
    return out;
}

// "!", "|" and "]" are an I or a 1 whose stroke broke, ran long or caught a serif, "$" an S,
// "&" a B whose bowls ran together, "¢" and "€" a C crossed by noise, a "(" before a digit a 0
// that lost its right side, a ")" after the first two digits of a number a 3 that lost its left,
// and a "_" the comma or dash between a code and its section sunk to the foot of the line ("ANTH
// 102_A"); swapped one for one, so every character keeps its place and rectangle.
QString withSymbolsAsLetters(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        switch (out[i].unicode()) {
        case u'!': case u'|': out[i] = u'I'; break;
        case u']':
            // Only one that ends a word: one before a word is a mark of the grid's border.
            if (i > 0 && out[i - 1].isLetterOrNumber())
                out[i] = u'I';
            break;
        case u'$': out[i] = u'S'; break;
        case u'@':
            // Before a digit: a 0 whose ring caught a smudge ("PHIL @24-01").
            if (i + 1 < out.size() && out[i + 1].isDigit())
                out[i] = u'O';
            break;
        case u'&': out[i] = u'B'; break;
        case u'¢': case u'€': out[i] = u'C'; break;
        case u'_': out[i] = u','; break;
        case u')':
            // The third character of a number, after two digits and no "(": a 3 that lost its
            // left side ("MATH 04)" for MATH 043).
            if (const QString digits = QStringLiteral("0123456789O");
                i >= 2 && digits.contains(out[i - 1]) && digits.contains(out[i - 2])
                && (i == 2 || (!out[i - 3].isLetterOrNumber() && out[i - 3] != u'(')))
                out[i] = u'3';
            break;
        case u'(':
            // Unless a ) closes it: "(01)" is a section in brackets.
            if (i + 1 < out.size() && out[i + 1].isDigit() && !QStringView(out).mid(i + 1, 4).contains(u')'))
                out[i] = u'O';
            break;
        default: break;
        }
    }
    return out;
}

// A code read wrong: a code-like match in a line read with its symbols as the letters they stand
// for, one for one (its place and rectangles those of the box read), that names no course as it
// stands, and where it was read.
struct UnreadCode {
    QRegularExpressionMatch match;
    R::CourseOccurrence place;
};

// The codes read wrong in `boxes` that `wanted` keeps (asked before the catalog), in reading
// order, each standing in a column: what the readings that correct codes start from.
template <typename Wanted>
QList<UnreadCode> unreadCodes(const QList<R::TextBox>& boxes, const QList<R::DayAnchor>& anchors,
                              const QList<Course>& courses, Wanted wanted)
{
    QList<UnreadCode> out;
    for (const R::TextBox& box : boxes) {
        const R::TextBox line{box.recognizedText, withSymbolsAsLetters(box.text), box.bounds};
        auto it = tables().coursePattern.globalMatch(line.text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (!wanted(m) || R::readCourse(m.captured(1), m.captured(2), courses))
                continue;
            if (const std::optional<R::CourseOccurrence> placed = R::unreadCodePlace(line, m, anchors))
                out.append({m, *placed});
        }
    }
    return out;
}

// The first three letters of each weekday's name, Sunday first.
const QStringList& weekdayKeys()
{
    static const QStringList keys{QStringLiteral("sun"), QStringLiteral("mon"), QStringLiteral("tue"),
                                  QStringLiteral("wed"), QStringLiteral("thu"), QStringLiteral("fri"),
                                  QStringLiteral("sat")};
    return keys;
}

// The letters of a box, in lower case, when there are as many as a weekday header read wrong may
// have (two to nine); nothing otherwise.
std::optional<QString> headerLetters(const R::TextBox& box)
{
    QString letters;
    for (QChar c : box.text.toLower())
        if (c.isLetter())
            letters += c;
    if (letters.size() < 2 || letters.size() >= 10)
        return std::nullopt;
    return letters;
}

}  // namespace

QString errorDescription(TimetableScreenshotRecognitionError error)
{
    switch (error) {
    case TimetableScreenshotRecognitionError::unreadableImage:
        return QCoreApplication::translate("TimetableScreenshotRecognizer", "The selected image could not be opened.");
    case TimetableScreenshotRecognitionError::noText:
        return QCoreApplication::translate("TimetableScreenshotRecognizer", "No readable text was found in this image.");
    case TimetableScreenshotRecognitionError::noCourses:
        return QCoreApplication::translate("TimetableScreenshotRecognizer",
                                           "No Fall 2026 course codes could be matched. Try a clearer screenshot "
                                           "that includes the full weekday grid.");
    }
    return {};
}

QCoro::Task<TimetableScreenshotRecognition> TimetableScreenshotRecognizer::recognize(
    QByteArray imageData, QList<Course> courses, platform::TextRecognitionOptions engine)
{
    // The pool task owns its copies; the caller may stop waiting without stopping it.
    QFuture<TimetableScreenshotRecognition> future = QtConcurrent::run(
        platform::backgroundWorkPool(),
        [data = std::move(imageData), list = std::move(courses), engine = std::move(engine)] {
            return recognizeSynchronously(data, list, engine);
        });
    co_return co_await future;
}

namespace {

// The grid holds little besides course codes, clock times and weekday names: the engine is told
// the words of the codes and the weekdays, and the shapes of the numbers, unless the caller chose.
platform::TextRecognitionOptions withGridVocabulary(platform::TextRecognitionOptions engine, const QList<Course>& courses)
{
    if (!engine.words.isEmpty() || !engine.patterns.isEmpty())
        return engine;
    QSet<QString> words;
    for (const Course& course : courses)
        for (const QString& part : course.code.split(u' ', Qt::SkipEmptyParts))
            words.insert(part);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (int day = 1; day <= 7; ++day)
        for (const QLocale::FormatType form : {QLocale::LongFormat, QLocale::ShortFormat}) {
            const QString name = english.dayName(day, form);
            words.insert(name);
            words.insert(name.toUpper());
        }
    engine.words = QStringList(words.cbegin(), words.cend());
    engine.words.sort();
    // Course numbers (with a letter after some), two-figure sections, and clock times.
    engine.patterns = {QStringLiteral("\\d\\d\\d"), QStringLiteral("\\d\\d\\d\\A"), QStringLiteral("\\d\\d"),
                       QStringLiteral("\\d:\\d\\d"), QStringLiteral("\\d\\d:\\d\\d"),
                       QStringLiteral("\\d:\\d\\d\\A\\A"), QStringLiteral("\\d\\d:\\d\\d\\A\\A"),
                       QStringLiteral("\\d:\\d\\d\\a\\a"), QStringLiteral("\\d\\d:\\d\\d\\a\\a")};
    return engine;
}

}  // namespace

TimetableScreenshotRecognition TimetableScreenshotRecognizer::recognizeSynchronously(
    const QByteArray& imageData, const QList<Course>& courses, const platform::TextRecognitionOptions& engine)
{
    const std::optional<platform::DecodedImage> image = platform::decodeImage(imageData);
    if (!image || image->bitmap.isNull())
        return TimetableScreenshotRecognitionFailure::of(TimetableScreenshotRecognitionError::unreadableImage);
    auto recognized = platform::recognizeText(image->bitmap, image->exifOrientation, withGridVocabulary(engine, courses));
    if (auto* failure = std::get_if<platform::TextRecognitionFailure>(&recognized))
        return TimetableScreenshotRecognitionFailure{std::nullopt, failure->message};
    return analyze(boxes(std::get<QList<platform::RecognizedTextLine>>(recognized)), courses);
}

TimetableScreenshotRecognizer::TextBox TimetableScreenshotRecognizer::makeBox(const QString& text, const QRectF& bounds)
{
    platform::RecognizedTextLine line;
    line.text = text;
    line.boundingBox = bounds;
    return TextBox{line, text, bounds};
}

QList<TimetableScreenshotRecognizer::TextBox> TimetableScreenshotRecognizer::boxes(
    const QList<platform::RecognizedTextLine>& lines)
{
    QList<TextBox> out;
    out.reserve(lines.size());
    for (const platform::RecognizedTextLine& line : lines)
        out.append(TextBox{line, line.text, line.boundingBox});
    return out;
}

TimetableScreenshotRecognition TimetableScreenshotRecognizer::analyze(const QList<TextBox>& boxes,
                                                                      const QList<Course>& courses)
{
    if (boxes.isEmpty())
        return TimetableScreenshotRecognitionFailure::of(TimetableScreenshotRecognitionError::noText);
    // Second readings of doubtful lines only add codes where the first readings found none.
    QList<TextBox> firstReadings, secondReadings;
    for (const TextBox& box : boxes)
        (box.recognizedText.secondReading ? secondReadings : firstReadings).append(box);
    QList<DayAnchor> found = findDayAnchors(firstReadings) + misreadDayAnchors(firstReadings);
    if (found.size() < 2)
        found += pairedDayAnchors(firstReadings, found, secondReadings);
    // Headers in capitals whose DAY was read apart from the rest ("FRET DAY"), and, with only one
    // weekday placed, its neighbour one column width away.
    if (found.size() < 2) {
        for (const DayAnchor& d : splitDayAnchors(firstReadings))
            if (std::none_of(found.cbegin(), found.cend(), [&](const DayAnchor& f) { return f.weekday == d.weekday; }))
                found.append(d);
        found += pitchedDayAnchors(firstReadings, found);
    }
    // A lone header read a letter wrong, with nothing else of its row read, counts only with its
    // neighbour placed by the columns below: alone it would put every code in its column.
    if (found.isEmpty())
        if (const std::optional<DayAnchor> lone = loneDayAnchor(firstReadings))
            if (const QList<DayAnchor> next = pitchedDayAnchors(firstReadings, {*lone}); !next.isEmpty())
                found = QList<DayAnchor>{*lone} + next;
    std::stable_sort(found.begin(), found.end(), [](const DayAnchor& a, const DayAnchor& b) { return a.centerX < b.centerX; });
    const QList<DayAnchor> anchors = completeDayAnchors(found);
    const QList<ClockToken> tokens = findClockTokens(firstReadings, anchors);
    // Times read loosely, from the second readings of doubtful lines too, only ever help to
    // choose among the courses near a code read wrong.
    const QList<ClockToken> looseTokens = findLooseClockTokens(boxes, anchors);
    QList<CourseOccurrence> occurrences =
        reassignMisreadDigits(findCourseOccurrences(firstReadings, anchors, courses), courses, tokens, looseTokens, boxes);
    occurrences += findMisreadDigitOccurrences(firstReadings, anchors, courses, tokens, occurrences, looseTokens, boxes);
    occurrences += findTimedNearOccurrences(firstReadings, anchors, courses, tokens, looseTokens, occurrences);
    occurrences += findTitledOccurrences(firstReadings, anchors, courses, occurrences, boxes);
    QList<CourseOccurrence> more;
    for (CourseOccurrence o : findCourseOccurrences(secondReadings, anchors, courses)) {
        // A course the first reading found keeps what that reading gave; a code a character from
        // it, or in the same place, is more likely it misread than another course.
        // Unless the weekday and the times above it (read loosely too, short of two) tell the
        // two apart: the second meets there, and the first never on that weekday.
        QSet<int> timesThere = clockMinutesAbove(o, tokens);
        if (timesThere.size() < 2)
            timesThere.unite(clockMinutesAbove(o, looseTokens));
        // A first reading that had to be corrected into a course not meeting at any of the times
        // above the block, read again as one meeting from and to them there: the correction went
        // astray, and the second reading names the block (as a guess the student confirms). So
        // did a first reading as it stands of a course that never meets on that weekday, read
        // again as one a character apart that meets there (at the times there, if any were
        // read): a digit of a soft picture read as another names a real course too.
        const auto astray = std::find_if(occurrences.begin(), occurrences.end(), [&](const CourseOccurrence& p) {
            if (p.course.code == o.course.code || p.weekday != o.weekday
                || std::abs(p.centerY - o.centerY) >= kDuplicateSightingGap)
                return false;
            if (p.corrected)
                return bestTimesMet(p.course, o.weekday, timesThere) == 0
                       && bestTimesMet(o.course, o.weekday, timesThere) == 2;
            return oneCharacterApart(p.course.code, o.course.code) && !meetsOn(p.course, o.weekday)
                   && meetsOn(o.course, o.weekday, timesThere.isEmpty() ? nullptr : &timesThere);
        });
        if (astray != occurrences.end()) {
            // A course read as it stands elsewhere needs no guess here, which would cost it its
            // confidence: the wrong correction is only dropped.
            if (std::any_of(occurrences.cbegin(), occurrences.cend(),
                            [&](const CourseOccurrence& p) { return p.course.code == o.course.code && !p.corrected; })) {
                occurrences.erase(astray);
            } else {
                astray->course = o.course;
                astray->corrected = true;
                astray->sectionRead = o.sectionRead;
                astray->partsRead = o.partsRead;
            }
            continue;
        }
        // Nor is it that course when that course was read in another block of this column: one
        // course holds one block of a day.
        const auto inAnotherBlock = [&](const QString& code) {
            return std::any_of(occurrences.cbegin(), occurrences.cend(), [&](const CourseOccurrence& p) {
                return p.course.code == code && p.weekday == o.weekday
                       && std::abs(p.centerY - o.centerY) >= kDuplicateSightingGap;
            });
        };
        const bool known = std::any_of(occurrences.cbegin(), occurrences.cend(), [&](const CourseOccurrence& p) {
            return p.course.code == o.course.code
                   || (oneCharacterApart(p.course.code, o.course.code)
                       && !(meetsOn(o.course, o.weekday, &timesThere) && !meetsOn(p.course, o.weekday))
                       && !inAnotherBlock(p.course.code))
                   || (p.weekday == o.weekday && std::abs(p.centerY - o.centerY) < kDuplicateSightingGap);
        });
        if (known) {
            // The two readings of one block name two courses a character apart: when the second
            // names one read elsewhere in the picture and the first one read nowhere else, the
            // first is as likely the second misread. It stays, for the student to confirm.
            for (CourseOccurrence& p : occurrences)
                if (p.course.code != o.course.code && oneCharacterApart(p.course.code, o.course.code)
                    && p.weekday == o.weekday && std::abs(p.centerY - o.centerY) < kDuplicateSightingGap) {
                    const auto readOf = [&](const QString& code) {
                        return std::count_if(occurrences.cbegin(), occurrences.cend(),
                                             [&](const CourseOccurrence& q) { return q.course.code == code; });
                    };
                    if (readOf(o.course.code) > 0 && readOf(p.course.code) == 1)
                        p.corrected = true;
                }
            continue;
        }
        // Read from a second reading of a doubtful line, the code is a guess the student confirms.
        o.corrected = true;
        more.append(o);
    }
    occurrences += more;
    // A doubtful line read again may name no course either; the times above it still choose.
    occurrences += findTimedNearOccurrences(secondReadings, anchors, courses, tokens, looseTokens, occurrences);
    if (occurrences.isEmpty())
        return TimetableScreenshotRecognitionFailure::of(TimetableScreenshotRecognitionError::noCourses);

    // Groups in order of their first occurrence; each keeps its occurrences in order.
    QList<QList<CourseOccurrence>> groups;
    QHash<QString, qsizetype> groupIndex;
    for (const CourseOccurrence& o : occurrences) {
        const QString key = o.course.id();
        auto it = groupIndex.find(key);
        if (it == groupIndex.end()) {
            groupIndex.insert(key, groups.size());
            groups.append({o});
        } else {
            groups[*it].append(o);
        }
    }
    QList<TimetableScreenshotMatch> matches;
    for (const QList<CourseOccurrence>& group : groups)
        if (auto m = match(group, tokens, looseTokens))
            matches.append(*m);
    doubtLookalikes(matches, groups, tokens);
    doubtUntimedLookalikes(matches, groups, tokens, courses);
    platform::stableSortLocalized(matches, [](const TimetableScreenshotMatch& m) { return m.course.code; });
    if (matches.isEmpty())
        return TimetableScreenshotRecognitionFailure::of(TimetableScreenshotRecognitionError::noCourses);

    QStringList texts;
    texts.reserve(boxes.size());
    for (const TextBox& b : boxes)
        texts.append(b.text);
    return TimetableScreenshotImportResult{matches, texts.join(u'\n')};
}

QList<TimetableScreenshotRecognizer::DayAnchor> TimetableScreenshotRecognizer::findDayAnchors(const QList<TextBox>& boxes)
{
    const auto& weekdays = tables().weekdayNumbers;
    QList<DayAnchor> anchors;
    for (const TextBox& box : boxes) {
        const QString lowered = box.text.trimmed().toLower();
        QString letters;
        qsizetype letterCount = 0;
        for (char32_t c : lowered.toUcs4()) {
            if (!QChar::isLetter(c))
                continue;
            ++letterCount;
            if (letterCount <= 3)
                letters += QString::fromUcs4(&c, 1);
        }
        const auto it = weekdays.constFind(letters);
        if (it != weekdays.constEnd() && letterCount < 10)
            anchors.append(DayAnchor{*it, box.bounds.center().x()});
    }
    std::stable_sort(anchors.begin(), anchors.end(),
                     [](const DayAnchor& a, const DayAnchor& b) { return a.centerX < b.centerX; });
    return anchors;
}

QList<TimetableScreenshotRecognizer::DayAnchor> TimetableScreenshotRecognizer::misreadDayAnchors(
    const QList<TextBox>& boxes)
{
    // Any short word may be a header read wrong; which weekday it is, if any, follows from the row.
    struct Header {
        QString key;  // its first three letters
        QString letters;
        QRectF bounds;
        bool read;  // the key names a weekday as it stands
    };
    const QStringList& names = weekdayKeys();
    static const QStringList fullNames{QStringLiteral("sunday"), QStringLiteral("monday"), QStringLiteral("tuesday"),
                                       QStringLiteral("wednesday"), QStringLiteral("thursday"), QStringLiteral("friday"),
                                       QStringLiteral("saturday")};
    QList<Header> headers;
    for (const TextBox& box : boxes) {
        if (const std::optional<QString> letters = headerLetters(box)) {
            const QString key = letters->left(3);
            headers.append({key, *letters, box.bounds, names.contains(key)});
        }
    }
    // A row of three or more such words, one or more column widths apart, whose letters fit a
    // run of weekdays rising left to right: each a letter from its weekday, or one of them two
    // letters when others are read right, no more letters off in all than there are words (one
    // more in a row of four or more), and every header read as a weekday in its own column. Only
    // one run may fit that well ("The" is a letter from Tue and Thu, the row tells which). The
    // misread ones of such a row are anchors.
    QList<DayAnchor> out;
    QSet<qsizetype> used;
    for (qsizetype i = 0; i < headers.size(); ++i) {
        if (used.contains(i))
            continue;
        QList<Header> row;
        for (qsizetype j = i; j < headers.size(); ++j) {
            const double height = std::max(headers[i].bounds.height(), headers[j].bounds.height());
            if (!used.contains(j) && std::abs(headers[j].bounds.center().y() - headers[i].bounds.center().y()) < height / 2) {
                row.append(headers[j]);
                used.insert(j);
            }
        }
        if (row.size() < 3 || std::all_of(row.cbegin(), row.cend(), [](const Header& h) { return h.read; }))
            continue;
        std::sort(row.begin(), row.end(),
                  [](const Header& a, const Header& b) { return a.bounds.center().x() < b.bounds.center().x(); });
        // The narrowest gap is one column; every other gap a whole number of them.
        double width = 1;
        for (qsizetype k = 1; k < row.size(); ++k)
            width = std::min(width, row[k].bounds.center().x() - row[k - 1].bounds.center().x());
        if (!(width > 0.02))
            continue;
        QList<int> steps{0};
        bool even = true;
        for (qsizetype k = 1; k < row.size() && even; ++k) {
            const double apart = (row[k].bounds.center().x() - row[0].bounds.center().x()) / width;
            steps.append(int(std::lround(apart)));
            even = std::abs(apart - steps.last()) < 0.2;
        }
        if (!even || steps.last() > 6)
            continue;
        std::optional<int> best;
        int bestCost = 0;
        bool tied = false;
        for (int first = 1; first + steps.last() <= 7; ++first) {
            int cost = 0, far = 0;
            bool fits = true;
            for (qsizetype k = 0; k < row.size() && fits; ++k) {
                // A name whose head was lost still ends as its weekday does ("[SDAY" for Tuesday,
                // Wednesday or Thursday), and as no other.
                const int day = first + steps[k] - 1;
                const QString& letters = row[k].letters;
                const bool tail = letters.size() >= 4 && std::any_of(fullNames.cbegin(), fullNames.cend(), [&](const QString& name) {
                                      return name.endsWith(letters);
                                  });
                const int d = !tail ? editDistance(row[k].key, names[day]) : fullNames[day].endsWith(letters) ? 0 : 3;
                fits = d <= 2 && !(row[k].read && d > 0);
                cost += d;
                far += d == 2;
            }
            // Four words or more pin the run down well enough to bear one letter more.
            const int allowed = int(row.size()) + (row.size() >= 4 ? 1 : 0);
            if (!fits || far > 1 || cost > allowed)
                continue;
            if (!best || cost < bestCost) {
                best = first, bestCost = cost, tied = false;
            } else if (cost == bestCost) {
                tied = true;
            }
        }
        if (!best || tied)
            continue;
        for (qsizetype k = 0; k < row.size(); ++k)
            if (!row[k].read)
                out.append(DayAnchor{*best + steps[k], row[k].bounds.center().x()});
    }
    std::stable_sort(out.begin(), out.end(), [](const DayAnchor& a, const DayAnchor& b) { return a.centerX < b.centerX; });
    return out;
}

namespace {

// Whether `text` holds a clock time, with its colon or without ("10:30 AM", "1030 AM").
bool holdsClockTime(const QString& text)
{
    return tables().timePattern.match(text).hasMatch() || tables().timeWithoutColonPattern.match(text).hasMatch();
}

// Whether a line starts as a course code does: a word in capitals, a space, and a number with a
// digit among its first three characters, however misread the rest ("PH 045,03", "HEST
// 0220.01", "SOC! 007"). The first line of a block, like its times; a header ("TUESOAY") never.
bool startsAsCode(const QString& text)
{
    static const QRegularExpression code{QStringLiteral(R"(^[A-Z][A-Z0-9!$|]{1,4} (?=[0-9A-Z]{3})[A-Z]{0,2}[0-9])")};
    return code.match(text).hasMatch();
}

// The width of the grid's columns, from where the clock times start, and how many columns hold
// times. None when fewer than three columns of times were read or they are not evenly spaced.
// `withCodes`: the lines that start as a code count too, as a block's code stands flush with
// its times; where few times were read, the codes still show the columns.
struct TimeColumns {
    double width = 0;
    qsizetype count = 0;
};
std::optional<TimeColumns> timeColumns(const QList<R::TextBox>& boxes, bool withCodes = false)
{
    // Lines that start with a time, by their left edge; a lone one may be the end of a meeting
    // read apart from its start, so gatherings of one line count only when too few others do.
    // A code starts a block: one alone counts as two times.
    QList<std::pair<double, int>> lefts;  // left edge, weight
    for (const R::TextBox& box : boxes) {
        const QString text = box.text.trimmed();
        if (text.isEmpty())
            continue;
        if (text.front().isDigit() && holdsClockTime(text))
            lefts.append({box.bounds.left(), 1});
        else if (withCodes && startsAsCode(text))
            lefts.append({box.bounds.left(), 2});
    }
    std::sort(lefts.begin(), lefts.end());
    QList<std::pair<double, int>> gatherings;  // mean left edge, lines
    for (qsizetype i = 0; i < lefts.size(); ++i) {
        if (i == 0 || lefts[i].first - lefts[i - 1].first > 0.015)
            gatherings.append({0, 0});
        auto& [mean, n] = gatherings.last();
        mean = (mean * n + lefts[i].first * lefts[i].second) / (n + lefts[i].second);
        n += lefts[i].second;
    }
    QList<double> columns, crowded;
    for (const auto& [mean, n] : gatherings) {
        columns.append(mean);
        if (n > 1)
            crowded.append(mean);
    }
    if (crowded.size() >= 3)
        columns = crowded;
    const auto evenlySpaced = [](const QList<double>& lefts) -> std::optional<TimeColumns> {
        if (lefts.size() < 3)
            return std::nullopt;
        double width = 1;
        for (qsizetype k = 1; k < lefts.size(); ++k)
            width = std::min(width, lefts[k] - lefts[k - 1]);
        if (width < 0.04)
            return std::nullopt;
        for (qsizetype k = 1; k < lefts.size(); ++k) {
            const double steps = (lefts[k] - lefts[k - 1]) / width;
            if (std::abs(steps - std::lround(steps)) > 0.15)
                return std::nullopt;
        }
        return TimeColumns{width, lefts.size()};
    };
    // The hours down the grid's left edge ("10:00 AM") start lines with a time too, left of
    // every column and not a column's width from the first: without them the rest may fit.
    if (const std::optional<TimeColumns> all = evenlySpaced(columns))
        return all;
    return columns.size() > 3 ? evenlySpaced(columns.mid(1)) : std::nullopt;
}

// How high the highest line holding a time reaches (y grows upwards: its rectangle's bottom);
// -1 without times. The weekday headers stand above it.
double highestTime(const QList<R::TextBox>& boxes)
{
    double reach = -1;
    for (const R::TextBox& box : boxes)
        if (holdsClockTime(box.text))
            reach = std::max(reach, box.bounds.bottom());
    return reach;
}

// Whether two letters are what is left of a short header whose first letter was lost and one
// other misread ("le", "we" or "ae" for Tue): its last two, one of them wrong.
bool headerTail(const QString& key, int weekday)
{
    return key.size() == 2 && R::editDistance(key, weekdayKeys()[weekday - 1].mid(1)) == 1;
}

// Whether a pair of headers places the columns where the anchors `placed` do, to a fifth of a
// column: a doubtful header read twice gives its pair twice, and three headers of one row give
// three pairs of one grid.
bool sameGrid(const QList<R::DayAnchor>& pair, const QList<R::DayAnchor>& placed)
{
    const double width = (pair[1].centerX - pair[0].centerX) / (pair[1].weekday - pair[0].weekday);
    const double origin = pair[0].centerX - width * pair[0].weekday;
    return std::all_of(placed.cbegin(), placed.cend(), [&](const R::DayAnchor& a) {
        return std::abs(a.centerX - (origin + width * a.weekday)) < 0.2 * width;
    });
}

// Counts `pair` among the `fits` found so far, kept in `placed` while there is one: a pair placing
// the columns as the first does is no rival and adds the headers of weekdays `placed` lacks.
void countPair(QList<R::DayAnchor>& placed, int& fits, const QList<R::DayAnchor>& pair)
{
    if (fits > 0 && sameGrid(pair, placed)) {
        for (const R::DayAnchor& a : pair)
            if (std::none_of(placed.cbegin(), placed.cend(), [&](const R::DayAnchor& p) { return p.weekday == a.weekday; }))
                placed.append(a);
        return;
    }
    if (++fits == 1)
        placed = pair;
}

// A word that may be a weekday header: its first three letters, where it lies, and whether it
// stands above every time read, or no time was read (only there may two letters be a header's
// tail).
struct HeaderWord {
    QString key;
    QRectF bounds;
    bool top = false;
};

// The words of `boxes` and of their second readings, `rereadings`, that may be headers.
QList<HeaderWord> headerWords(const QList<R::TextBox>& boxes, const QList<R::TextBox>& rereadings)
{
    const double timesReach = highestTime(boxes);
    QList<HeaderWord> words;
    for (const QList<R::TextBox>* list : {&boxes, &rereadings})
        for (const R::TextBox& box : *list)
            if (const std::optional<QString> letters = headerLetters(box))
                words.append({letters->left(3), box.bounds, box.bounds.top() > timesReach});
    return words;
}

// Whether two words stand on one row: their middles less than half the taller's height apart.
bool oneRow(const QRectF& a, const QRectF& b)
{
    return std::abs(b.center().y() - a.center().y()) <= std::max(a.height(), b.height()) / 2;
}

// Two headers read badly where the times below do not give the columns' width (too few columns
// of them, their hours in the way, or times in every other column only): two words of the row
// above every time read, which only one pair of weekdays, rising left to right, fits a letter off
// at most ("Toe" and "The": Tue and Thu, as "Toe" is no Thursday). Only with no header read at
// all. `timesWidth`, when known: the width the times' columns gave, that the pair's must divide.
QList<R::DayAnchor> pairAboveTheTimes(const QList<R::TextBox>& boxes, const QList<R::TextBox>& rereadings,
                                      double timesWidth = 0)
{
    if (highestTime(boxes) < 0)
        return {};
    QList<HeaderWord> words = headerWords(boxes, rereadings);
    words.removeIf([](const HeaderWord& w) { return !w.top; });
    const QStringList& names = weekdayKeys();
    const auto near = [&](const HeaderWord& w, int day) {
        return R::editDistance(w.key, names[day - 1]) <= 1 || headerTail(w.key, day);
    };
    QList<R::DayAnchor> out;
    int fits = 0;
    for (qsizetype i = 0; i < words.size() && fits < 2; ++i)
        for (qsizetype j = 0; j < words.size() && fits < 2; ++j) {
            const QRectF& a = words[i].bounds;
            const QRectF& b = words[j].bounds;
            if (!(b.center().x() > a.center().x()) || !oneRow(a, b))
                continue;
            for (int first = 1; first < 7 && fits < 2; ++first)
                for (int second = first + 1; second <= 7 && fits < 2; ++second) {
                    // Columns twice as wide as a header at least, and Monday to Friday, which
                    // every week shows, inside the picture.
                    const double width = (b.center().x() - a.center().x()) / (second - first);
                    const double monday = a.center().x() - (first - 2) * width;
                    const double multiple = timesWidth / width;
                    if (!near(words[i], first) || !near(words[j], second) || width < 2 * std::max(a.width(), b.width())
                        || monday < 0 || monday + 4 * width > 1
                        || (timesWidth > 0 && (multiple < 1.5 || std::abs(multiple - std::round(multiple)) > 0.15)))
                        continue;
                    countPair(out, fits, {{first, a.center().x()}, {second, b.center().x()}});
                }
        }
    return fits == 1 ? out : QList<R::DayAnchor>{};
}

}  // namespace

QList<TimetableScreenshotRecognizer::DayAnchor> TimetableScreenshotRecognizer::pairedDayAnchors(
    const QList<TextBox>& boxes, const QList<DayAnchor>& found, const QList<TextBox>& rereadings)
{
    const std::optional<TimeColumns> pitch = timeColumns(boxes);
    if (!pitch)
        return found.isEmpty() ? pairAboveTheTimes(boxes, rereadings) : QList<DayAnchor>{};
    const double width = pitch->width;
    const QStringList& names = weekdayKeys();
    const QList<HeaderWord> words = headerWords(boxes, rereadings);
    // Two words of one row, a whole number of columns apart, each a letter at most from the
    // weekday of its column, agreeing with any header read; only one such pair may fit.
    QList<DayAnchor> out;
    int fits = 0;
    for (qsizetype i = 0; i < words.size() && fits < 2; ++i)
        for (qsizetype j = 0; j < words.size() && fits < 2; ++j) {
            const QRectF& a = words[i].bounds;
            const QRectF& b = words[j].bounds;
            const double apart = (b.center().x() - a.center().x()) / width;
            const int steps = int(std::lround(apart));
            if (steps < 1 || steps > 6 || std::abs(apart - steps) > 0.2 || !oneRow(a, b))
                continue;
            for (int first = 1; first + steps <= 7; ++first) {
                const int second = first + steps;
                const auto near = [&](const HeaderWord& w, int day) {
                    const int d = editDistance(w.key, names[day - 1]);
                    return d == 0 || (d == 1 && !names.contains(w.key)) || (w.top && headerTail(w.key, day));
                };
                const bool agrees = std::all_of(found.cbegin(), found.cend(), [&](const DayAnchor& f) {
                    return std::abs(f.centerX - (a.center().x() + (f.weekday - first) * width)) < 0.2 * width;
                });
                if (!near(words[i], first) || !near(words[j], second) || !agrees)
                    continue;
                countPair(out, fits, {{first, a.center().x()}, {second, b.center().x()}});
                if (fits > 1)
                    break;
            }
        }
    // Times read in every other column only give twice the width: with no pair fitting the
    // width, and no header read, the row above the times may still place two whose columns it
    // is a multiple of.
    if (fits == 0 && found.isEmpty())
        return pairAboveTheTimes(boxes, rereadings, width);
    if (fits != 1)
        return {};
    out.removeIf([&](const DayAnchor& d) {
        return std::any_of(found.cbegin(), found.cend(), [&](const DayAnchor& f) { return f.weekday == d.weekday; });
    });
    return out;
}

std::optional<TimetableScreenshotRecognizer::DayAnchor> TimetableScreenshotRecognizer::loneDayAnchor(
    const QList<TextBox>& boxes)
{
    const double timesReach = highestTime(boxes);
    if (timesReach < 0)
        return std::nullopt;
    const QStringList& names = weekdayKeys();
    std::optional<DayAnchor> out;
    for (const TextBox& box : boxes) {
        const std::optional<QString> letters = headerLetters(box);
        if (!letters || box.bounds.top() <= timesReach)
            continue;
        const QString key = letters->left(3);
        QList<int> near;
        for (int day = 1; day <= 7; ++day)
            if (editDistance(key, names[day - 1]) <= 1)
                near.append(day);
        if (near.isEmpty())
            continue;
        // Two letters are too little to tell a header from a stray mark, and a second word near a
        // weekday leaves which one is the header in doubt.
        if (key.size() < 3 || near.size() > 1 || out)
            return std::nullopt;
        out = DayAnchor{near.first(), box.bounds.center().x()};
    }
    return out;
}

QList<TimetableScreenshotRecognizer::DayAnchor> TimetableScreenshotRecognizer::splitDayAnchors(
    const QList<TextBox>& boxes)
{
    // What comes before the DAY of each weekday's name.
    static const QStringList stems{QStringLiteral("sun"),   QStringLiteral("mon"),   QStringLiteral("tues"),
                                   QStringLiteral("wednes"), QStringLiteral("thurs"), QStringLiteral("fri"),
                                   QStringLiteral("satur")};
    static const QRegularExpression day{QStringLiteral(R"((?:^|\s)DAY\b)")};
    const auto lettersOf = [](QStringView text) {
        QString out;
        for (QChar c : text)
            if (c.isLetter())
                out += c.toLower();
        return out;
    };
    QList<DayAnchor> out;
    for (const TextBox& box : boxes) {
        const QRegularExpressionMatch m = day.match(box.text);
        if (!m.hasMatch())
            continue;
        QString stem = lettersOf(QStringView(box.text).left(m.capturedStart(0)));
        QRectF bounds = box.bounds;
        if (stem.isEmpty()) {
            // The head read as a line of its own, just left of the DAY on its row.
            const double reach = 2 * box.bounds.height();
            for (const TextBox& head : boxes)
                if (&head != &box && head.bounds.right() <= box.bounds.left() + reach / 4
                    && box.bounds.left() - head.bounds.right() < reach
                    && std::abs(head.bounds.center().y() - box.bounds.center().y()) < box.bounds.height() / 2) {
                    stem = lettersOf(head.text);
                    bounds = bounds.united(head.bounds);
                    break;
                }
        }
        if (stem.size() < 2 || stem.size() > 7)
            continue;
        int best = -1, bestDistance = 3;
        bool tied = false;
        for (int d = 0; d < 7; ++d) {
            const int distance = editDistance(stem, stems[d]);
            if (distance < bestDistance)
                best = d, bestDistance = distance, tied = false;
            else if (distance == bestDistance)
                tied = true;
        }
        if (best >= 0 && !tied)
            out.append(DayAnchor{best + 1, bounds.center().x()});
    }
    return out;
}

QList<TimetableScreenshotRecognizer::DayAnchor> TimetableScreenshotRecognizer::pitchedDayAnchors(
    const QList<TextBox>& boxes, const QList<DayAnchor>& found)
{
    if (found.isEmpty() || std::any_of(found.cbegin(), found.cend(), [&](const DayAnchor& a) {
            return a.weekday != found.first().weekday;
        }))
        return {};
    // Four columns of times or more: among as few as three, the narrowest gap may span two columns.
    // Too few times read, the codes' columns with them.
    std::optional<TimeColumns> pitch = timeColumns(boxes);
    if (!pitch || pitch->count < 4)
        pitch = timeColumns(boxes, true);
    if (!pitch || pitch->count < 4)
        return {};
    const DayAnchor& a = found.first();
    if (a.weekday < 7 && a.centerX + pitch->width <= 1)
        return {DayAnchor{a.weekday + 1, a.centerX + pitch->width}};
    if (a.weekday > 1 && a.centerX - pitch->width >= 0)
        return {DayAnchor{a.weekday - 1, a.centerX - pitch->width}};
    return {};
}

std::optional<int> TimetableScreenshotRecognizer::closestWeekday(double x, const QList<DayAnchor>& anchors)
{
    if (anchors.isEmpty())
        return std::nullopt;
    const DayAnchor* best = &anchors.first();
    for (const DayAnchor& a : anchors)
        if (std::abs(a.centerX - x) < std::abs(best->centerX - x))
            best = &a;
    return best->weekday;
}

QList<TimetableScreenshotRecognizer::DayAnchor> TimetableScreenshotRecognizer::completeDayAnchors(
    const QList<DayAnchor>& anchors)
{
    // The grid's columns: x = origin + width × weekday. Every two anchors of different weekdays
    // propose one; the grid is the proposal that every anchor agrees with to a fifth of a column.
    struct Fit {
        double origin = 0, width = 0;
    };
    auto agrees = [](const Fit& f, const DayAnchor& a) {
        return std::abs(a.centerX - (f.origin + f.width * a.weekday)) < 0.2 * f.width;
    };
    std::optional<Fit> grid;
    for (qsizetype i = 0; i < anchors.size() && !grid; ++i)
        for (qsizetype j = i + 1; j < anchors.size() && !grid; ++j) {
            const int apart = anchors[j].weekday - anchors[i].weekday;
            if (apart == 0)
                continue;
            const Fit f{0, (anchors[j].centerX - anchors[i].centerX) / apart};
            if (f.width < 0.02)
                continue;
            const Fit placed{anchors[i].centerX - f.width * anchors[i].weekday, f.width};
            if (std::all_of(anchors.cbegin(), anchors.cend(), [&](const DayAnchor& a) { return agrees(placed, a); }))
                grid = placed;
        }
    if (!grid)
        return anchors;
    // Least squares over all anchors, then every weekday without a header is put in its column:
    // those between the first and the last header read, and Monday to Friday, which every week
    // shows, where they fall inside the picture.
    double n = 0, sd = 0, sx = 0, sdd = 0, sdx = 0;
    int first = 7, last = 1;
    QSet<int> read;
    for (const DayAnchor& a : anchors) {
        n += 1, sd += a.weekday, sx += a.centerX, sdd += double(a.weekday) * a.weekday, sdx += a.weekday * a.centerX;
        first = std::min(first, a.weekday), last = std::max(last, a.weekday);
        read.insert(a.weekday);
    }
    if (const double det = n * sdd - sd * sd; det > 0) {
        const double width = (n * sdx - sd * sx) / det;
        if (width > 0)
            grid = Fit{(sx - width * sd) / n, width};
    }
    QList<DayAnchor> out = anchors;
    for (int day = 1; day <= 7; ++day) {
        const double x = grid->origin + grid->width * day;
        const bool weekday = day >= 2 && day <= 6;
        if (read.contains(day) || (!(day > first && day < last) && !(weekday && x >= 0 && x <= 1)))
            continue;
        out.append(DayAnchor{day, x});
    }
    std::stable_sort(out.begin(), out.end(), [](const DayAnchor& a, const DayAnchor& b) { return a.centerX < b.centerX; });
    return out;
}

QString TimetableScreenshotRecognizer::normalizeCourseNumber(const QString& text)
{
    QString out;
    for (char32_t c : text.toUpper().toUcs4()) {
        if (!QChar::isLetterOrNumber(c))
            continue;
        if (c == U'O')
            c = U'0';
        else if (c == U'I' || c == U'L')
            c = U'1';
        out += QString::fromUcs4(&c, 1);
    }
    return out;
}

int TimetableScreenshotRecognizer::editDistance(const QString& a, const QString& b)
{
    const QStringList x = graphemes(a);
    const QStringList y = graphemes(b);
    QList<int> previous(y.size() + 1);
    QList<int> current(y.size() + 1);
    for (qsizetype j = 0; j <= y.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= x.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= y.size(); ++j) {
            const int substitution = previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[y.size()];
}

QString TimetableScreenshotRecognizer::looseCourseNumber(const QString& normalized)
{
    // After the three digits only suffix letters stand, so a digit there is a misread letter:
    // both sides are brought to the digit each letter is mistaken for.
    static const QHash<QChar, QChar> lookalikes{{u'U', u'0'}, {u'D', u'0'}, {u'Q', u'0'}, {u'J', u'1'},
                                                {u'Z', u'2'}, {u'A', u'4'}, {u'S', u'5'}, {u'G', u'6'},
                                                {u'T', u'7'}, {u'Y', u'7'}, {u'B', u'8'}, {u'R', u'8'},
                                                {u'E', u'8'}};
    QString out = normalized;
    for (qsizetype i = 3; i < out.size(); ++i)
        out[i] = lookalikes.value(out[i], out[i]);
    return out;
}

std::optional<Course> TimetableScreenshotRecognizer::matchCourse(const QString& subject, const QString& number,
                                                                 const QList<Course>& courses)
{
    for (const Course& c : courses)
        if (c.subjectCode.toUpper() == subject && derivedNumber(c) == number)
            return c;

    struct Candidate {
        const Course* course;
        int distance;
    };
    QList<Candidate> candidates;
    for (const Course& c : courses)
        if (derivedNumber(c) == number)
            candidates.append({&c, editDistance(subject, c.subjectCode.toUpper())});
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    if (!candidates.isEmpty()) {
        if (candidates.first().distance >= 3)
            return std::nullopt;
        if (candidates.size() > 1 && candidates[1].distance == candidates.first().distance)
            return std::nullopt;  // two subjects just as near: the reading is ambiguous
        return *candidates.first().course;
    }

    // No number as read: a suffix letter read as a digit, under the subject read exactly, when
    // only one course of that subject fits.
    if (number.size() <= 3)
        return std::nullopt;
    const QString loose = looseCourseNumber(number);
    const Course* found = nullptr;
    for (const Course& c : courses) {
        if (c.subjectCode.toUpper() != subject || looseCourseNumber(derivedNumber(c)) != loose)
            continue;
        if (found && found->code != c.code)
            return std::nullopt;
        if (!found)
            found = &c;
    }
    return found ? std::optional<Course>(*found) : std::nullopt;
}

QString TimetableScreenshotRecognizer::lookalikeSubject(const QString& text)
{
    QString out = text.toUpper();
    for (QChar& c : out) {
        switch (c.unicode()) {
        case u'0': c = u'O'; break;
        case u'1': case u'L': c = u'I'; break;
        case u'5': c = u'S'; break;
        case u'8': c = u'B'; break;
        default: break;
        }
    }
    return out;
}

QString TimetableScreenshotRecognizer::lookalikeNumber(const QString& text)
{
    QString out = looseCourseNumber(normalizeCourseNumber(text));
    for (qsizetype i = 0; i < std::min<qsizetype>(3, out.size()); ++i) {
        if (out[i] == u'S')
            out[i] = u'5';
        else if (out[i] == u'B')
            out[i] = u'8';
        else if (out[i] == u'D')
            out[i] = u'0';
    }
    return out;
}

std::optional<TimetableScreenshotRecognizer::CourseReading> TimetableScreenshotRecognizer::readCourse(
    const QString& subjectText, const QString& numberText, const QList<Course>& courses, bool separated)
{
    auto compact = [](const QString& text) {
        QString out;
        for (QChar c : text.toUpper())
            if (c.isLetterOrNumber())
                out += c;
        return out;
    };
    const QString token = compact(subjectText + numberText);
    const qsizetype patternSplit = compact(subjectText).size();

    // As read, letter case and spacing aside: no correction at all.
    for (const Course& c : courses)
        if (compact(c.code) == token)
            return CourseReading{c, false};

    auto isDigitLike = [](QChar c) { return c.isDigit() || QStringLiteral("OILSBDTF").contains(c); };
    auto isLetterLike = [](QChar c) { return c.isLetter() || QStringLiteral("0158").contains(c); };
    // A word in capitals read where a code stands ("LINGOOL" for LING001): its number may have
    // come back as letters alone, but then only a catalog subject read exactly may precede it.
    const QString asRead = subjectText + numberText;
    const bool capitals = std::none_of(asRead.cbegin(), asRead.cend(), [](QChar c) { return c.isLower(); });
    // Every split of the characters into a subject of 2–5 and a number of 3–5, whose number
    // starts with three digit-like characters. Unless a space stands at the split, one of them
    // must be a real digit, or the word be in capitals: lower-case letters alone are no code.
    struct Split {
        QString subject, number;
        bool isPattern;
        bool lettersOnly;  // no digit and no space: the subject must be read exactly
    };
    QList<Split> splits;
    for (qsizetype k = 2; k <= 5 && k <= token.size() - 3; ++k) {
        const QString subject = token.left(k);
        const QString number = token.mid(k);
        if (number.size() > 5 || !std::all_of(subject.cbegin(), subject.cend(), isLetterLike)
            || std::count_if(subject.cbegin(), subject.cend(), [](QChar c) { return c.isLetter(); }) < 2
            || !std::all_of(number.cbegin(), number.cbegin() + 3, isDigitLike))
            continue;
        const bool lettersOnly = !(separated && k == patternSplit)
                                 && !std::any_of(number.cbegin(), number.cbegin() + 3, [](QChar c) { return c.isDigit(); });
        if (lettersOnly && !capitals)
            continue;
        splits.append({subject, number, k == patternSplit, lettersOnly});
    }
    // A 9 comes back as an S as often as a 5 does: a number read with an S is also tried with a
    // 9 in its place. A T is a 1 whose foot ran into a bar, or a 7: it is tried as both. An F is
    // a 9 whose bowl opened ("OF1" for 091).
    auto numberReadings = [](const QString& number) {
        QStringList out{number};
        for (qsizetype i = 0; i < std::min<qsizetype>(3, number.size()); ++i) {
            if (number[i] == u'F')
                for (QString& reading : out)
                    reading[i] = u'9';
            if (number[i] == u'S')
                for (qsizetype n = out.size(), j = 0; j < n; ++j)
                    out.append(QString(out[j]).replace(i, 1, u'9'));
            if (number[i] == u'T') {
                for (qsizetype n = out.size(), j = 0; j < n; ++j) {
                    out.append(QString(out[j]).replace(i, 1, u'7'));
                    out[j][i] = u'1';
                }
            }
        }
        return out;
    };

    // Blurred type can run an L and the I after it into one U ("UTR" for LITR, "UNG" for LING).
    auto subjectReadings = [](const QString& subject) {
        QStringList out{lookalikeSubject(subject)};
        for (qsizetype i = 0; i < subject.size(); ++i)
            if (subject[i] == u'U')
                out.append(lookalikeSubject(QString(subject).replace(i, 1, QStringLiteral("LI"))));
        return out;
    };

    // A subject read a thin upright short at the pattern's split ("HST 0110" for HIST 011U, "MUS"
    // for MUSI): an I or an L fades out of soft type altogether. Both in their look-alike form;
    // the number must still be read, look-alikes aside.
    const auto shortOf = [](const QString& subject, const QString& read) {
        if (read.size() != 3 || subject.size() != read.size() + 1)
            return false;
        for (qsizetype i = 0; i < subject.size(); ++i)
            if (subject[i] == u'I' && QString(subject).remove(i, 1) == read)
                return true;
        return false;
    };

    // Look-alikes on both sides against the catalog's subjects; then the same with one stray
    // character after the number dropped (a comma or an edge read as a letter).
    for (const bool dropLast : {false, true}) {
        const Course* found = nullptr;
        int foundCost = 0;
        bool ambiguous = false;
        for (const Split& split : splits) {
            const QString read = dropLast ? split.number.chopped(1) : split.number;
            if (read.size() < 3 || (dropLast && split.number.size() <= 3))
                continue;
            for (const QString& subject : subjectReadings(split.subject))
                for (const QString& number : numberReadings(read)) {
                    const QString digits = lookalikeNumber(number);
                    for (const Course& c : courses) {
                        const QString catalogSubject = lookalikeSubject(c.subjectCode);
                        if ((catalogSubject != subject && !(split.isPattern && shortOf(catalogSubject, subject)))
                            || lookalikeNumber(derivedNumber(c)) != digits
                            || (split.lettersOnly && c.subjectCode.toUpper() != split.subject))
                            continue;
                        // The fewer characters changed, the likelier; the pattern's own split breaks ties.
                        const int cost =
                            2 * editDistance(compact(c.code), split.subject + read) + (split.isPattern ? 0 : 1);
                        if (!found || cost < foundCost) {
                            found = &c;
                            foundCost = cost;
                            ambiguous = false;
                        } else if (cost == foundCost && found->code != c.code) {
                            ambiguous = true;
                        }
                    }
                }
        }
        if (ambiguous)
            return std::nullopt;
        if (found)
            return CourseReading{*found, true};
    }

    // A two-digit section run into the number when the dash or comma between them was lost
    // ("GSST 00101" for GSST 001-01): the number read again without it.
    // Its digits may come back as the letters they resemble ("OS1MO1" for 051M-01).
    const QString section = normalizeCourseNumber(compact(numberText).right(2));
    if (const QString number = compact(numberText); number.size() >= 5 && section.size() == 2
        && section.front().isDigit() && section.back().isDigit())
        if (const std::optional<CourseReading> reading = readCourse(subjectText, number.chopped(2), courses, separated))
            return CourseReading{reading->course, true};

    // A subject of the catalog read exactly, and a number with one character that is no digit
    // nor looks like one ("HIST 0OEX" for HIST 008X), or with one character too many ("ENGL
    // 00O9B" for ENGL 009B): the one course of the subject whose number agrees in every other
    // place. A digit read as another digit is never guessed.
    const QString readSubject = compact(subjectText);
    const QString readNumber = normalizeCourseNumber(numberText);
    auto fits = [&](const QString& number) {
        if (number.size() == readNumber.size()) {
            const auto notDigit = [](QChar c) { return !c.isDigit(); };
            if (std::count_if(readNumber.cbegin(), readNumber.cbegin() + 3, notDigit) != 1)
                return false;
            QString guess = readNumber;
            const qsizetype unread = std::find_if(guess.cbegin(), guess.cbegin() + 3, notDigit) - guess.cbegin();
            guess[unread] = number[unread];
            return looseCourseNumber(guess) == looseCourseNumber(number);
        }
        if (number.size() + 1 != readNumber.size())
            return false;
        for (qsizetype k = 0; k < 4; ++k)
            if (looseCourseNumber(QString(readNumber).remove(k, 1)) == looseCourseNumber(number))
                return true;
        return false;
    };
    if (readNumber.size() >= 3 && readNumber.size() <= 6) {
        const Course* found = nullptr;
        for (const Course& c : courses) {
            if (c.subjectCode.toUpper() != readSubject || !fits(derivedNumber(c)))
                continue;
            if (found && found->code != c.code)
                return std::nullopt;
            if (!found)
                found = &c;
        }
        if (found)
            return CourseReading{*found, true};
    }

    // A subject of the catalog, read as it stands (or with its LI run into a U read back, "UTR
    // 030" for LITR 030D), is trusted over a near one: a suffix letter lost from the end of the
    // number ("ENGL 033" for ENGL 033J) when one course of the subject fits; otherwise nothing.
    splits.removeIf([](const Split& split) { return split.lettersOnly; });
    for (const Split& split : splits) {
        QString subject;
        const auto ofSubject = [&](const Course& c) { return lookalikeSubject(c.subjectCode) == subject; };
        const QStringList readings = subjectReadings(split.subject);
        if (std::none_of(readings.cbegin(), readings.cend(), [&](const QString& reading) {
                subject = reading;
                return std::any_of(courses.cbegin(), courses.cend(), ofSubject);
            }))
            continue;
        if (split.number.size() != 3)
            return std::nullopt;
        const QString digits = lookalikeNumber(split.number);
        const Course* found = nullptr;
        for (const Course& c : courses) {
            const QString number = lookalikeNumber(derivedNumber(c));
            if (!ofSubject(c) || number.size() <= 3 || !number.startsWith(digits))
                continue;
            if (found && found->code != c.code)
                return std::nullopt;
            if (!found)
                found = &c;
        }
        return found ? std::optional<CourseReading>(CourseReading{*found, true}) : std::nullopt;
    }

    // A subject misread outright: the pattern's split, the subject as letters, matched to the
    // nearest subject of a course with that number, of about its length (two letters read as
    // "Rs" are too little to be RUSS).
    for (const Split& split : splits)
        if (split.isPattern && std::all_of(split.subject.cbegin(), split.subject.cend(), [](QChar c) { return c.isLetter(); }))
            if (const std::optional<Course> c = matchCourse(split.subject, normalizeCourseNumber(split.number), courses);
                c && std::abs(c->subjectCode.size() - split.subject.size()) <= 1)
                return CourseReading{*c, true};
    return std::nullopt;
}

QList<TimetableScreenshotRecognizer::CourseOccurrence> TimetableScreenshotRecognizer::findCourseOccurrences(
    const QList<TextBox>& boxes, const QList<DayAnchor>& anchors, const QList<Course>& courses)
{
    QList<CourseOccurrence> occurrences;
    // The engine sometimes ends a line between a code's subject and its number ("ENGL" and
    // "009D,"): a line is also read joined to the next one that stands right after it on the
    // same row, for the codes that span the join.
    // Soft type can also open a gap inside a number, which the engine reads as a space ("Russ 01
    // 3" for RUSS 013): under a subject of the catalog, read as it stands, a number in two pieces
    // is read again closed up, as a correction. So inside a subject ("PHE D 005B"): two pieces of
    // letters before a number that closed up spell a subject of the catalog. And a number's
    // leading 0 whose side closed reads as a 6 ("ENVS 620" for ENVS 020), which no number of the
    // catalog starts with: the line is read again with the 0. So is a subject whose I and L ran
    // into one E at its end ("PHE 012" for PHIL 012), with the two read back.
    struct Reading {
        TextBox box;
        qsizetype joinedAt = -1;  // where a joined second line, or a number's second piece, starts
        bool mended = false;      // read again mended: a gap closed, a 0 or an IL read back
    };
    static const QRegularExpression splitSubject{QStringLiteral(R"(\b([A-Za-z]{1,3}) ([A-Za-z]{1,3}) (?=[0-9OIl]))")};
    static const QRegularExpression closedZero{QStringLiteral(R"(\b[A-Z]{2,5} ?(6)[0-9OIl]{2})")};
    static const QRegularExpression mergedIL{QStringLiteral(R"(\b([A-Z]{1,3})E (?=[0-9OIl]))")};
    const bool numbersStartWithSix = std::any_of(courses.cbegin(), courses.cend(), [](const Course& c) {
        return derivedNumber(c).startsWith(u'6');
    });
    // The piece after the gap may start with a 5 read as an S ("DANC 01 $B" for DANC 015B), the
    // one before it hold a 9 read as an F ("HIST OF 1G").
    static const QRegularExpression splitNumber{QStringLiteral(R"(\b([A-Za-z]{4}) ([0-9OIlF]{1,2}) ([0-9OIlS][0-9A-Z]{0,2})\b)")};
    QSet<QString> subjects;
    for (const Course& c : courses)
        subjects.insert(c.subjectCode.toUpper());
    QList<Reading> readings;
    for (const TextBox& box : boxes) {
        readings.append({box});
        if (box.text.isEmpty())
            continue;
        // The line read again with `removed` characters at `at` replaced by `inserted`, each
        // inserted character in the rectangle of the first one replaced.
        const auto mend = [&](qsizetype at, qsizetype removed, const QString& inserted) {
            platform::RecognizedTextLine line = box.recognizedText;
            line.text = QString(box.text).replace(at, removed, inserted);
            if (removed != inserted.size()) {
                if (line.characterBoxes.size() == box.text.size()) {
                    const auto first = line.characterBoxes[at];
                    line.characterBoxes.remove(at, removed);
                    line.characterBoxes.insert(at, inserted.size(), first);
                } else {
                    line.characterBoxes.clear();
                }
            }
            readings.append({TextBox{line, line.text, box.bounds}, at, true});
        };
        if (const QRegularExpressionMatch m = splitNumber.match(withSymbolsAsLetters(box.text));
            m.hasMatch() && subjects.contains(m.captured(1).toUpper()) && m.capturedLength(2) + m.capturedLength(3) >= 3)
            mend(m.capturedStart(3) - 1, 1, {});
        if (const QRegularExpressionMatch m = splitSubject.match(box.text);
            m.hasMatch() && subjects.contains((m.captured(1) + m.captured(2)).toUpper()))
            mend(m.capturedStart(2) - 1, 1, {});
        if (const QRegularExpressionMatch m = mergedIL.match(box.text);
            m.hasMatch() && subjects.contains(m.captured(1) + QStringLiteral("IL")))
            mend(m.capturedEnd(1), 1, QStringLiteral("IL"));
        if (!numbersStartWithSix)
            if (const QRegularExpressionMatch m = closedZero.match(box.text); m.hasMatch())
                mend(m.capturedStart(1), 1, QStringLiteral("0"));
        const double charWidth = box.bounds.width() / box.text.size();
        for (const TextBox& next : boxes) {
            const double gap = next.bounds.left() - box.bounds.right();
            const double height = std::max(box.bounds.height(), next.bounds.height());
            if (&next == &box || gap < -charWidth || gap > 2 * charWidth
                || std::abs(next.bounds.center().y() - box.bounds.center().y()) > height / 2)
                continue;
            platform::RecognizedTextLine line;
            line.text = box.text + u' ' + next.text;
            line.boundingBox = box.bounds.united(next.bounds);
            if (box.recognizedText.characterBoxes.size() == box.text.size()
                && next.recognizedText.characterBoxes.size() == next.text.size())
                line.characterBoxes = box.recognizedText.characterBoxes + QList<QRectF>{QRectF()}
                                      + next.recognizedText.characterBoxes;
            readings.append({TextBox{line, line.text, line.boundingBox}, box.text.size() + 1});
            break;
        }
    }
    QList<bool> mendedOnly;  // beside each occurrence: found only in a line read again mended
    for (const auto& [box, joinedAt, mended] : readings) {
        const QString text = withSymbolsAsLetters(box.text);
        auto it = tables().coursePattern.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (joinedAt >= 0 && (m.capturedStart(0) >= joinedAt || m.capturedEnd(0) < joinedAt))
                continue;  // read from the line alone already
            const bool separated = m.capturedLength(0) > m.capturedLength(1) + m.capturedLength(2);
            const std::optional<CourseReading> reading = readCourse(m.captured(1), m.captured(2), courses, separated);
            if (!reading)
                continue;
            const Course* course = &reading->course;
            const bool corrected = reading->corrected || mended
                                   || QStringView(box.text).mid(m.capturedStart(0), m.capturedLength(0)) != m.capturedView(0);
            const QRectF rect = rangeRect(box, m.capturedStart(0), m.capturedLength(0));
            const std::optional<int> weekday = closestWeekday(rect.center().x(), anchors);
            if (!weekday)
                continue;
            const double centerY = rect.center().y();
            const auto seen = std::find_if(occurrences.begin(), occurrences.end(), [&](const CourseOccurrence& o) {
                return o.course.code == course->code && o.course.title == course->title && o.weekday == *weekday
                       && std::abs(o.centerY - centerY) < kDuplicateSightingGap;
            });
            QString section = sectionAfter(QStringView(text).mid(m.capturedEnd(0)));
            // A section run into the number when the dash between them was lost ("MATH 02904").
            if (const QString number = normalizeCourseNumber(m.captured(2));
                section.isEmpty() && number.size() == derivedNumber(*course).size() + 2 && number.back().isDigit()
                && number[number.size() - 2].isDigit())
                section = sectionLabelDigits(number.right(2));
            const QStringList parts = sectionPartsAfter(QStringView(text).mid(m.capturedEnd(0)));
            if (seen == occurrences.end()) {
                occurrences.append(
                    CourseOccurrence{*course, *weekday, rect.center().x(), centerY, corrected, section, parts});
                mendedOnly.append(mended);
            } else {
                mendedOnly[seen - occurrences.begin()] = mendedOnly[seen - occurrences.begin()] && mended;
                seen->corrected = seen->corrected || corrected;
                if (seen->sectionRead.isEmpty())
                    seen->sectionRead = section;
                for (const QString& part : parts)
                    if (!seen->partsRead.contains(part))
                        seen->partsRead.append(part);
            }
        }
        if (joinedAt >= 0)
            continue;
        // Only under a subject of the catalog read exactly, for the one course numbered 0 and
        // the two digits read; a guess the student confirms.
        auto lost = tables().lostZeroPattern.globalMatch(box.text);
        while (lost.hasNext()) {
            const QRegularExpressionMatch m = lost.next();
            const QString code = m.captured(1) + u' ' + u'0' + m.captured(2);
            const auto course = std::find_if(courses.cbegin(), courses.cend(), [&](const Course& c) { return c.code == code; });
            const QRectF rect = rangeRect(box, m.capturedStart(0), m.capturedLength(0));
            const std::optional<int> weekday = closestWeekday(rect.center().x(), anchors);
            if (course == courses.cend() || !weekday)
                continue;
            const bool seen = std::any_of(occurrences.cbegin(), occurrences.cend(), [&](const CourseOccurrence& o) {
                return o.weekday == *weekday && std::abs(o.centerY - rect.center().y()) < kDuplicateSightingGap;
            });
            if (!seen) {
                occurrences.append(CourseOccurrence{*course, *weekday, rect.center().x(), rect.center().y(), true, {}, {}});
                mendedOnly.append(false);
            }
        }
    }
    // A course read as it stands elsewhere needs no mended line to find it here, which would
    // cost it its confidence.
    QList<CourseOccurrence> kept;
    for (qsizetype k = 0; k < occurrences.size(); ++k)
        if (!mendedOnly[k] || std::none_of(occurrences.cbegin(), occurrences.cend(), [&](const CourseOccurrence& o) {
                return o.course.code == occurrences[k].course.code && !o.corrected;
            }))
            kept.append(occurrences[k]);
    return kept;
}

// Where an unread code stands: the weekday of its column and its centre, as a sighting to correct.
std::optional<TimetableScreenshotRecognizer::CourseOccurrence> TimetableScreenshotRecognizer::unreadCodePlace(
    const TextBox& box, const QRegularExpressionMatch& match, const QList<DayAnchor>& anchors)
{
    const QRectF rect = rangeRect(box, match.capturedStart(0), match.capturedLength(0));
    const std::optional<int> weekday = closestWeekday(rect.center().x(), anchors);
    if (!weekday)
        return std::nullopt;
    return CourseOccurrence{{}, *weekday, rect.center().x(), rect.center().y(), true, {}, {}};
}

QList<TimetableScreenshotRecognizer::CourseOccurrence> TimetableScreenshotRecognizer::findMisreadDigitOccurrences(
    const QList<TextBox>& boxes, const QList<DayAnchor>& anchors, const QList<Course>& courses,
    const QList<ClockToken>& tokens, const QList<CourseOccurrence>& found, const QList<ClockToken>& looseTokens,
    const QList<TextBox>& titles)
{
    // Codes with their symbols read as letters ("MUS! 071") whose number has three digits.
    const auto threeDigits = [](const QRegularExpressionMatch& m) {
        const QString number = normalizeCourseNumber(m.captured(2));
        return number.size() >= 3 && number.size() <= 5
               && std::all_of(number.cbegin(), number.cbegin() + 3, [](QChar c) { return c.isDigit(); });
    };
    QList<CourseOccurrence> out;
    for (const UnreadCode& code : unreadCodes(boxes, anchors, courses, threeDigits)) {
        const QRegularExpressionMatch& m = code.match;
        const QString subject = m.captured(1).toUpper();
        const QString number = normalizeCourseNumber(m.captured(2));
        CourseOccurrence o = code.place;
        // Short of a start and an end read as they stand, times read from damaged text count,
        // but then both must be read: a loose time one digit off is no evidence at all.
        QSet<int> times = clockMinutesAbove(o, tokens);
        const bool loosely = times.size() < 2;
        if (loosely)
            times.unite(clockMinutesAbove(o, looseTokens));
        // Courses of the subject as read whose number differs in one digit, whose section
        // meets on this weekday from and to the times read above the code. When several do,
        // or none, the title read under the code tells which it is, if it does.
        QList<const Course*> apart, timed;
        for (const Course& c : courses) {
            const QString other = derivedNumber(c);
            if (c.subjectCode.toUpper() != subject || other.size() != number.size()
                || looseCourseNumber(other).mid(3) != looseCourseNumber(number).mid(3)
                || !oneCharacterApart(other.left(3), number.left(3)))
                continue;
            apart.append(&c);
            if (bestTimesMet(c, o.weekday, times) >= 2 && (!loosely || meetsFromTo(c, o.weekday, times)))
                timed.append(&c);
        }
        const bool oneTimed = !timed.isEmpty() && std::all_of(timed.cbegin(), timed.cend(), [&](const Course* c) {
            return c->code == timed.first()->code;
        });
        const Course* candidate = oneTimed ? timed.first() : readByTitle(titles, o, timed.isEmpty() ? apart : timed);
        if (!candidate)
            continue;
        const auto seen = [&](const CourseOccurrence& p) {
            return p.course.code == candidate->code && p.weekday == o.weekday
                   && std::abs(p.centerY - o.centerY) < kDuplicateSightingGap;
        };
        // A course read as it stands elsewhere needs no guess here, which would cost it its
        // confidence.
        const auto readElsewhere = [&](const CourseOccurrence& p) { return p.course.code == candidate->code && !p.corrected; };
        if (std::none_of(found.cbegin(), found.cend(), seen) && std::none_of(out.cbegin(), out.cend(), seen)
            && std::none_of(found.cbegin(), found.cend(), readElsewhere)) {
            o.course = *candidate;
            out.append(o);
        }
    }
    return out;
}

QList<TimetableScreenshotRecognizer::CourseOccurrence> TimetableScreenshotRecognizer::reassignMisreadDigits(
    const QList<CourseOccurrence>& occurrences, const QList<Course>& courses, const QList<ClockToken>& tokens,
    const QList<ClockToken>& looseTokens, const QList<TextBox>& titles)
{
    static constexpr std::array weekdays{1, 2, 3, 4, 5, 6, 7};
    QList<CourseOccurrence> out;
    for (const CourseOccurrence& o : occurrences) {
        QSet<int> times = clockMinutesAbove(o, tokens);
        if (times.size() < 2)
            times.unite(clockMinutesAbove(o, looseTokens));
        // A course that meets from and to them on another weekday was read right and placed in
        // the wrong column. Both must be read for that: with one time nearly read, a digit
        // misread in the code is likelier than a column misplaced.
        const bool otherColumn = std::any_of(weekdays.cbegin(), weekdays.cend(),
                                             [&](int day) { return meetsFromTo(o.course, day, times); });
        if (times.size() < 2 || bestTimesMet(o.course, o.weekday, times) > 0 || otherColumn) {
            out.append(o);
            continue;
        }
        // A digit read as another turns one number into another; the suffix letters stay.
        const QString number = derivedNumber(o.course);
        QList<const Course*> others;
        for (const Course& c : courses) {
            const QString n = derivedNumber(c);
            if (c.code == o.course.code || c.subjectCode != o.course.subjectCode || n.size() != number.size()
                || n.size() < 3 || n.mid(3) != number.mid(3))
                continue;
            if (!oneCharacterApart(n.left(3), number.left(3)) || bestTimesMet(c, o.weekday, times) < 2)
                continue;
            others.append(&c);
        }
        // Several meeting then: the title read under the code tells which, unless it reads as the
        // course's own title.
        const Course* other = others.isEmpty() ? nullptr : others.first();
        if (std::any_of(others.cbegin(), others.cend(), [&](const Course* c) { return c->code != other->code; })) {
            other = readByTitle(titles, o, others + QList<const Course*>{&o.course});
            if (other == &o.course)
                other = nullptr;
        }
        // A course read as it stands elsewhere needs no guess here, which would cost it its
        // confidence; the sighting stays as read, and in doubt.
        if (!other || std::any_of(occurrences.cbegin(), occurrences.cend(), [&](const CourseOccurrence& p) {
                return p.course.code == other->code && !p.corrected;
            })) {
            out.append(o);
            continue;
        }
        CourseOccurrence reassigned = o;
        reassigned.course = *other;
        reassigned.corrected = true;
        out.append(reassigned);
    }
    return out;
}

namespace {

// The least cost of the edits that turn `read` into `code`: a character read as one that looks
// like it costs `lookalike`, any other substitution, insertion or deletion `other`.
int editCost(const QString& read, const QString& code, int lookalike, int other)
{
    // Pairs a soft or small picture turns into each other, in either direction. A digit read as
    // another digit is a wrong character: the number is what tells courses apart. Unless the two
    // share their outline, as a 0 whose side closed into a 6, or an 8 opened into a 3.
    static const QSet<QString> pairs{
        QStringLiteral("O0"), QStringLiteral("D0"), QStringLiteral("Q0"), QStringLiteral("U0"), QStringLiteral("C0"),
        QStringLiteral("G0"), QStringLiteral("DO"), QStringLiteral("QO"), QStringLiteral("UO"), QStringLiteral("CO"),
        QStringLiteral("GO"), QStringLiteral("CG"), QStringLiteral("G6"), QStringLiteral("I1"), QStringLiteral("L1"),
        QStringLiteral("IL"), QStringLiteral("J1"), QStringLiteral("JI"), QStringLiteral("T1"), QStringLiteral("T7"),
        QStringLiteral("Y7"), QStringLiteral("S5"), QStringLiteral("S9"), QStringLiteral("B8"),
        QStringLiteral("83"), QStringLiteral("B3"), QStringLiteral("60"), QStringLiteral("6O"), QStringLiteral("R8"), QStringLiteral("RB"), QStringLiteral("Z2"),
        QStringLiteral("A4"), QStringLiteral("EF"), QStringLiteral("MN"), QStringLiteral("NH"), QStringLiteral("HM"),
        QStringLiteral("VY"), QStringLiteral("UV"), QStringLiteral("PR"), QStringLiteral("E8"), QStringLiteral("F9")};
    const auto substitution = [&](QChar a, QChar b) {
        if (a == b)
            return 0;
        return pairs.contains(QString(a) + b) || pairs.contains(QString(b) + a) ? lookalike : other;
    };
    // A thin upright (I, L, 1) fades out of soft type altogether: losing one is a look-alike.
    const auto lost = [&](QChar c) { return QStringLiteral("IL1").contains(c) ? lookalike : other; };
    QList<int> previous(code.size() + 1), current(code.size() + 1);
    previous[0] = 0;
    for (qsizetype j = 1; j <= code.size(); ++j)
        previous[j] = previous[j - 1] + lost(code[j - 1]);
    for (qsizetype i = 1; i <= read.size(); ++i) {
        current[0] = int(other * i);
        for (qsizetype j = 1; j <= code.size(); ++j) {
            current[j] = std::min({previous[j] + other, current[j - 1] + lost(code[j - 1]),
                                   previous[j - 1] + substitution(read[i - 1], code[j - 1])});
            // Blurred type runs an L and the I after it into one U ("UTR" for LITR), an I and
            // the L after it into one E ("PHE" for PHIL).
            if (j >= 2
                && ((read[i - 1] == u'U' && code[j - 2] == u'L' && code[j - 1] == u'I')
                    || (read[i - 1] == u'E' && code[j - 2] == u'I' && code[j - 1] == u'L')))
                current[j] = std::min(current[j], previous[j - 2] + lookalike);
        }
        std::swap(previous, current);
    }
    return previous[code.size()];
}

}  // namespace

int TimetableScreenshotRecognizer::misreadingCost(const QString& read, const QString& code)
{
    return editCost(read, code, 1, 2);
}

QList<TimetableScreenshotRecognizer::CourseOccurrence> TimetableScreenshotRecognizer::findTimedNearOccurrences(
    const QList<TextBox>& boxes, const QList<DayAnchor>& anchors, const QList<Course>& courses,
    const QList<ClockToken>& tokens, const QList<ClockToken>& loose, const QList<CourseOccurrence>& found)
{
    auto compact = [](QStringView text) {
        QString out;
        for (QChar c : text)
            if (c.isLetterOrNumber())
                out += c.toUpper();
        return out;
    };
    // Short of a start and an end, times read from damaged text help to choose.
    const auto timesAbove = [&](const CourseOccurrence& o) {
        QSet<int> times = clockMinutesAbove(o, tokens);
        if (times.size() < 2)
            times.unite(clockMinutesAbove(o, loose));
        return times;
    };
    // A code has a digit, or is in capitals; a word of a title ("Physics") is neither. A soft
    // picture may turn a number's digits into the small letters they resemble ("JPNS ost" for
    // JPNS 061): after a subject in capitals and a space, a number whose first three are all such
    // letters is read too.
    const auto codeLike = [](const QRegularExpressionMatch& m) {
        const QStringView text = m.capturedView(0);
        const auto digitLike = [](QChar c) { return QStringLiteral("oiulsbdtzgq").contains(c); };
        const QStringView number = m.capturedView(2);
        const bool smallNumber = m.capturedLength(0) > m.capturedLength(1) + m.capturedLength(2)
                                 && std::none_of(m.capturedView(1).cbegin(), m.capturedView(1).cend(),
                                                 [](QChar c) { return c.isLower(); })
                                 && std::all_of(number.cbegin(), number.cbegin() + 3, digitLike);
        return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); })
               || std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLower(); }) || smallNumber;
    };
    QList<CourseOccurrence> out;
    for (const UnreadCode& code : unreadCodes(boxes, anchors, courses, codeLike)) {
        const QRegularExpressionMatch& m = code.match;
        const QStringView text = m.capturedView(0);
        CourseOccurrence o = code.place;
        const QSet<int> times = timesAbove(o);
        if (times.isEmpty())
            continue;
        // A block whose code was read already: the words under it are its title or room.
        const auto sameBlock = [&](const CourseOccurrence& p) {
            return p.weekday == o.weekday
                   && (std::abs(p.centerY - o.centerY) < kDuplicateSightingGap || timesAbove(p) == times);
        };
        if (std::any_of(found.cbegin(), found.cend(), sameBlock) || std::any_of(out.cbegin(), out.cend(), sameBlock))
            continue;
        // No course number runs past three digits and two suffix letters: more is the
        // section run in when the dash before it was lost ("LITR OX3MOt" for LITR 033M-01).
        // Nor does a number end in a suffix letter and two digits: with the space lost as
        // well, those two are the section ("UTRO41M01").
        QString read = compact(text);
        const auto sectionDigit = [](QChar c) { return c.isDigit() || c == u'O'; };
        if (compact(m.capturedView(2)).size() > 5
            || (read.size() >= 7 && read[read.size() - 4].isDigit() && read[read.size() - 3].isLetter()
                && !sectionDigit(read[read.size() - 3]) && sectionDigit(read[read.size() - 2])
                && sectionDigit(read.back())))
            read.chop(2);
        // The courses meeting here: with both times read (or the one read) as the start and
        // end of a meeting on this weekday, or, as rivals, with one of them.
        struct Near {
            const Course* course;
            int hits;
            bool fits;
            int cost;
        };
        // Times read from damaged text add candidates, never a second time each must meet at.
        const int needed = std::clamp<int>(int(clockMinutesAbove(o, tokens).size()), 1, 2);
        QList<Near> near;
        for (const Course& c : courses) {
            const int hits = bestTimesMet(c, o.weekday, times);
            if (hits > 0)
                near.append({&c, hits, hits >= needed, misreadingCost(read, compact(c.code))});
        }
        const Near* best = nullptr;
        for (const Near& n : near)
            if (n.fits && (!best || n.cost < best->cost))
                best = &n;
        if (!best)
            continue;
        const int bestCost = best->cost;
        // The courses read elsewhere in the picture are rivals wherever they meet: a code near
        // one of them is more likely that one misread ("SPAN 006" beside SPAN 008). A course
        // read as it stands elsewhere needs no guess here, which would cost it its confidence.
        // A rival meeting at fewer of the times read than the best, read elsewhere or not, is
        // as far as one more character wrong: the times read speak against it.
        int rivalCost = std::numeric_limits<int>::max();
        for (const Near& n : near)
            if (n.course->code != best->course->code)
                rivalCost = std::min(rivalCost, n.cost + (n.hits < best->hits ? 2 : 0));
        bool readElsewhere = false;
        for (const QList<CourseOccurrence>* list : std::array<const QList<CourseOccurrence>*, 2>{&found, &out})
            for (const CourseOccurrence& p : *list) {
                if (p.course.code != best->course->code)
                    rivalCost = std::min(rivalCost, misreadingCost(read, compact(p.course.code))
                                                        + (bestTimesMet(p.course, o.weekday, times) < best->hits ? 2 : 0));
                else
                    readElsewhere = readElsewhere || !p.corrected;
            }
        if (readElsewhere)
            continue;
        // Look-alikes aside, at most one character is wrong: two digits read as two others
        // ("SPAN 006" for SPAN 044) would make a guess of any reading.
        if (bestCost > kNearCodeCost || rivalCost - bestCost < kNearCodeMargin
            || editCost(read, compact(best->course->code), 0, 1) > 1)
            continue;
        o.course = *best->course;
        out.append(o);
    }
    return out;
}

QList<TimetableScreenshotRecognizer::CourseOccurrence> TimetableScreenshotRecognizer::findTitledOccurrences(
    const QList<TextBox>& boxes, const QList<DayAnchor>& anchors, const QList<Course>& courses,
    const QList<CourseOccurrence>& found, const QList<TextBox>& titles)
{
    QHash<QString, QList<const Course*>> bySubject;
    for (const Course& c : courses)
        bySubject[c.subjectCode.toUpper()].append(&c);
    // Codes of a subject of the catalog, read as it stands, whose number holds a digit.
    const auto ofASubject = [&](const QRegularExpressionMatch& m) {
        const QStringView number = m.capturedView(2);
        return bySubject.contains(m.captured(1).toUpper())
               && std::any_of(number.cbegin(), number.cend(), [](QChar c) { return c.isDigit(); });
    };
    QList<CourseOccurrence> out;
    for (const UnreadCode& code : unreadCodes(boxes, anchors, courses, ofASubject)) {
        const auto ofSubject = bySubject.constFind(code.match.captured(1).toUpper());
        CourseOccurrence o = code.place;
        const auto sameBlock = [&](const CourseOccurrence& p) {
            return p.weekday == o.weekday && std::abs(p.centerY - o.centerY) < kDuplicateSightingGap;
        };
        if (std::any_of(found.cbegin(), found.cend(), sameBlock) || std::any_of(out.cbegin(), out.cend(), sameBlock))
            continue;
        const Course* titled = readByTitle(titles, o, *ofSubject);
        if (!titled || std::any_of(found.cbegin(), found.cend(), [&](const CourseOccurrence& p) {
                return p.course.code == titled->code && !p.corrected;
            }))
            continue;
        o.course = *titled;
        out.append(o);
    }
    return out;
}

QList<TimetableScreenshotRecognizer::ClockToken> TimetableScreenshotRecognizer::findClockTokens(
    const QList<TextBox>& boxes, const QList<DayAnchor>& anchors)
{
    QList<ClockToken> tokens;
    for (const TextBox& box : boxes) {
        for (const QRegularExpression* pattern : {&tables().timePattern, &tables().timeWithoutColonPattern}) {
            auto it = pattern->globalMatch(box.text);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                const int hour = digitsValue(m.capturedView(1));
                const int minute = digitsValue(m.capturedView(2));
                const QRectF rect = rangeRect(box, m.capturedStart(0), m.capturedLength(0));
                const std::optional<int> weekday = closestWeekday(rect.center().x(), anchors);
                if (!weekday)
                    continue;
                tokens.append(ClockToken{(hour % 12) * 60 + minute, *weekday, rect.center().x(), rect.center().y()});
            }
        }
    }
    return tokens;
}

QList<TimetableScreenshotRecognizer::ClockToken> TimetableScreenshotRecognizer::findLooseClockTokens(
    const QList<TextBox>& boxes, const QList<DayAnchor>& anchors)
{
    static const QHash<QChar, QChar> digits{{u'O', u'0'}, {u'o', u'0'}, {u'D', u'0'}, {u'Q', u'0'}, {u'B', u'8'},
                                            {u'S', u'5'}, {u's', u'5'}, {u'$', u'5'}, {u'I', u'1'}, {u'l', u'1'},
                                            {u'L', u'1'}, {u'|', u'1'}, {u'!', u'1'}, {u'Z', u'2'}, {u'z', u'2'}};
    QList<ClockToken> tokens;
    for (const TextBox& box : boxes) {
        if (std::none_of(box.text.cbegin(), box.text.cend(), [](QChar c) { return c.isDigit(); }))
            continue;
        // One for one, so every character keeps its place and rectangle.
        QString text = box.text;
        for (qsizetype from = 0; from < text.size();) {
            qsizetype to = from;
            while (to < text.size() && !text[to].isSpace())
                ++to;
            // An "&" is an 8 whose bowls ran together, in a word of its own as well ("7:00 PM -& 15
            // PM"): no clock line holds one otherwise.
            for (qsizetype i = from; i < to; ++i)
                if (text[i] == u'&')
                    text[i] = u'8';
            if (std::any_of(text.cbegin() + from, text.cbegin() + to, [](QChar c) { return c.isDigit(); })) {
                for (qsizetype i = from; i < to; ++i)
                    text[i] = digits.value(text[i], text[i]);
                // A colon whose dots ran into a comma ("4,00 PM"), between an hour and its minutes.
                for (qsizetype i = from + 1; i + 2 < to; ++i)
                    if (text[i] == u',' && text[i - 1].isDigit() && text[i + 1].isDigit() && text[i + 2].isDigit())
                        text[i] = u':';
                // The P of a PM closed into a 9 after a time that lost its colon ("8159M").
                if (to - from >= 5 && (text[to - 1] == u'M' || text[to - 1] == u'm') && text[to - 2] == u'9') {
                    qsizetype run = 0;
                    while (to - 3 - run >= from && text[to - 3 - run].isDigit())
                        ++run;
                    if (run == 3 || run == 4)
                        text[to - 2] = u'P';
                }
            }
            from = to + 1;
        }
        for (const QRegularExpression* pattern :
             {&tables().timePattern, &tables().timeWithoutColonPattern, &tables().bareTimePattern}) {
            auto it = pattern->globalMatch(text);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                const QRectF rect = rangeRect(box, m.capturedStart(0), m.capturedLength(0));
                const std::optional<int> weekday = closestWeekday(rect.center().x(), anchors);
                if (weekday)
                    tokens.append(ClockToken{(digitsValue(m.capturedView(1)) % 12) * 60 + digitsValue(m.capturedView(2)),
                                             *weekday, rect.center().x(), rect.center().y()});
            }
        }
    }
    return tokens;
}

int TimetableScreenshotRecognizer::score(const CourseOption& option, const QList<DetectedMeeting>& meetings)
{
    int total = 0;
    QSet<int> seenDays;
    QSet<int> optionDays;
    for (const CourseMeeting& m : option.meetings)
        optionDays.insert(m.weekday);
    for (const DetectedMeeting& d : meetings) {
        seenDays.insert(d.weekday);
        int bestHits = -1;
        for (const CourseMeeting& m : option.meetings) {
            if (m.weekday != d.weekday)
                continue;
            const int start = m.startMinutes % 720;
            const int end = m.endMinutes % 720;
            int hits = d.nearbyClockMinutes.contains(start) ? 1 : 0;
            if (end != start && d.nearbyClockMinutes.contains(end))
                ++hits;
            bestHits = std::max(bestHits, hits);
        }
        total += bestHits < 0 ? -6 : 2 + 4 * bestHits;
    }
    for (int day : seenDays)
        total += optionDays.contains(day) ? 1 : -4;
    return total;
}

std::optional<TimetableScreenshotMatch> TimetableScreenshotRecognizer::match(const QList<CourseOccurrence>& occurrences,
                                                                             const QList<ClockToken>& tokens,
                                                                             const QList<ClockToken>& looseTokens)
{
    if (occurrences.isEmpty())
        return std::nullopt;
    const Course& course = occurrences.first().course;
    QList<DetectedMeeting> meetings;
    QSet<int> days;
    for (const CourseOccurrence& o : occurrences) {
        meetings.append(DetectedMeeting{o.weekday, clockMinutesAbove(o, tokens)});
        days.insert(o.weekday);
    }
    if (course.options.isEmpty())
        return std::nullopt;

    struct Scored {
        CourseOption option;
        int score;
    };
    QList<Scored> scored;
    for (const CourseOption& option : course.options)
        scored.append({option, score(option, meetings)});
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return platform::localizedStandardCompare(a.option.sectionLabel, b.option.sectionLabel) < 0;
    });

    // The section label read after the code breaks what the times leave close, never a clear lead
    // (three points or more): a label is as easily misread as a time. A label in parts ("01 · Lab
    // C · Problem X") agrees in as many parts as were read, in any of the course's blocks: one
    // block may lose the number and another the part ("Of Problem 8", "04 Problem 6"). The
    // sections agreeing most win the tie, unless every section agrees as much (all of a course's
    // labs share their "01").
    // A part whose kind was misread into a word no label of the course starts with ("Ore 8" for
    // Drill B) still tells its name.
    QSet<QChar> kinds;
    for (const CourseOption& option : course.options) {
        const QStringList parts = option.sectionLabel.split(u'·');
        for (qsizetype k = 1; k < parts.size(); ++k)
            if (const QString key = sectionPartKey(parts[k]); !key.isEmpty())
                kinds.insert(key.front());
    }
    const auto partAgrees = [&](const QStringList& read, const QString& key) {
        return !key.isEmpty() && std::any_of(read.cbegin(), read.cend(), [&](const QString& r) {
            return r == key || (!kinds.contains(r.front()) && QStringView(r).mid(1) == QStringView(key).mid(1));
        });
    };
    const auto agreement = [&](const CourseOption& option) {
        const QStringList parts = option.sectionLabel.split(u'·');
        const QString first = parts.first().trimmed();
        const QString label = first.size() == 2 ? normalizeCourseNumber(first) : first.toUpper();
        const auto anyBlock = [&](const auto& agrees) {
            return std::any_of(occurrences.cbegin(), occurrences.cend(), agrees) ? 1 : 0;
        };
        int agreeing = anyBlock([&](const CourseOccurrence& o) { return !label.isEmpty() && o.sectionRead == label; });
        for (qsizetype k = 1; k < parts.size(); ++k) {
            const QString key = sectionPartKey(parts[k]);
            agreeing += anyBlock([&](const CourseOccurrence& o) { return partAgrees(o.partsRead, key); });
        }
        return agreeing;
    };
    // Times read only loosely (a colon lost, an 8 read as a B) break a close call the same way, by
    // a point: the sections meeting at most of them on the weekdays they were read.
    QList<QSet<int>> looseAbove;
    for (const CourseOccurrence& o : occurrences)
        looseAbove.append(clockMinutesAbove(o, looseTokens).subtract(clockMinutesAbove(o, tokens)));
    const auto looseAgreement = [&](const CourseOption& option) {
        int hits = 0;
        for (qsizetype k = 0; k < occurrences.size(); ++k)
            for (const CourseMeeting& m : option.meetings)
                if (m.weekday == occurrences[k].weekday)
                    hits += int(looseAbove[k].contains(m.startMinutes % 720)) + int(looseAbove[k].contains(m.endMinutes % 720));
        return hits;
    };
    QList<Scored> suggested = scored;
    for (const auto& [measure, bonus] : {std::pair<std::function<int(const CourseOption&)>, int>{agreement, 2},
                                         std::pair<std::function<int(const CourseOption&)>, int>{looseAgreement, 1}}) {
        QList<int> agreeing;
        for (const Scored& s : suggested)
            agreeing.append(measure(s.option));
        const int most = *std::max_element(agreeing.cbegin(), agreeing.cend());
        if (most > *std::min_element(agreeing.cbegin(), agreeing.cend()))
            for (qsizetype k = 0; k < suggested.size(); ++k)
                suggested[k].score += agreeing[k] == most ? bonus : 0;
    }
    std::stable_sort(suggested.begin(), suggested.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });

    TimetableScreenshotMatch result;
    result.course = course;
    result.suggestedOption = suggested.first().option;
    for (const Scored& s : suggested)
        result.alternatives.append(s.option);
    result.detectedMeetingCount = int(days.size());
    // A code found only by correcting what was read may be another course that is not in the
    // picture: the student confirms it.
    const bool corrected = std::any_of(occurrences.cbegin(), occurrences.cend(),
                                       [](const CourseOccurrence& o) { return o.corrected; });
    // Nor is a lone section seen on a weekday it does not meet: the code was misread as another
    // course's ("DANC 018B" as "DANC 015B"), or placed in the wrong column.
    const bool contradicted = std::any_of(days.cbegin(), days.cend(), [&](int day) {
        return std::none_of(scored[0].option.meetings.cbegin(), scored[0].option.meetings.cend(),
                            [day](const CourseMeeting& m) { return m.weekday == day; });
    });
    result.isConfident = !corrected
                         && (course.options.size() == 1
                                 ? !contradicted
                                 : scored[0].score >= 5 && scored[0].score - scored[1].score > 2);
    return result;
}
