#include "builder/schedule_solver.h"

#include "platform/foundation/uuid.h"

#include <QHash>
#include <QMutex>
#include <QUuid>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "builder/schedule_scoring.h"
#include "platform/foundation/text.h"

using namespace schedulescoring;

namespace {

using Word = quint64;
constexpr int kWordBits = 64;

// Set bits of a byte. A table rather than std::popcount: without the POPCNT instruction (not in
// the amd64 baseline) that is a library call per timetable.
constexpr std::array<quint8, 256> kBitCount = [] {
    std::array<quint8, 256> table{};
    for (size_t i = 1; i < table.size(); ++i)
        table[i] = quint8((i & 1) + table[i / 2]);
    return table;
}();

// A weekday with a list of its own: 0 … 7 (0 is never used by the catalog but has a slot).
bool hasWeekdayList(int weekday)
{
    return weekday >= 0 && weekday <= 7;
}

bool touchesBlockedTime(const CourseMeeting& meeting, const TimeExclusion& blocked)
{
    return blocked.weekdays.contains(meeting.weekday)
           && qint64(blocked.startMinutes) < qint64(meeting.endMinutes)
           && qint64(meeting.startMinutes) < qint64(blocked.endMinutes);
}

struct PreparedCourse {
    const Course* course = nullptr;
    QList<const CourseOption*> options;
};

// What the search needs of one surviving section, computed once per call.
struct Section {
    const Course* course = nullptr;
    const CourseOption* option = nullptr;
    quint8 weekdayMask5 = 0;  // bit d: meets on weekday d + 2 (Monday … Friday)
    quint64 dayIncrement = 0;  // byte d: 1 when it meets on weekday d + 2, for packed counting
    quint8 weekdayMask8 = 0;  // bit d: meets on weekday d (0 … 7)
    std::vector<int> otherWeekdays;  // weekday numbers outside 0 … 7, which no catalog entry has
    qint64 classMinutes = 0;
    qint64 insideMinutes = 0;  // inside the preferred window
    double courseValue = 0.5;
    bool hasLowRating = false;
    int foundBegin = 0;  // into Search::m_foundIds / m_foundRatings
    int foundEnd = 0;
    int instructorGroup = 0;  // sections whose instructors add the same to the totals share one
    int depth = 0;
    // The section key (code|title|section id) is [keyAt, keyAt + keyLength) of Search::m_keyText,
    // its course key the first courseIdLength characters of it. The key canonically composed,
    // for ordering, is the same text unless it holds non-ASCII (then it is in m_nfcText).
    qsizetype keyAt = 0;
    qsizetype keyLength = 0;
    qsizetype courseIdLength = 0;
    qsizetype nfcAt = 0;
    qsizetype nfcLength = 0;
    bool nfcSeparate = false;
};

// What the sections chosen so far add up to, kept per depth so a complete timetable reads its
// totals instead of summing its sections again.
struct Totals {
    quint64 dayCounts = 0;  // byte d: sections meeting on weekday d + 2 (valid while < 256 courses)
    quint8 days = 0;
    bool otherDays = false;
    qint64 classMinutes = 0;
    qint64 insideMinutes = 0;
    bool hasLowRating = false;
};

// One kept timetable. Its sections, in course-code order, live in the pool at `slot`.
struct Kept {
    double rankingScore = 0;
    double distributionScore = 0;
    double timePreferenceScore = 0.5;
    double average = 0;
    bool hasAverage = false;
    int ratedCount = 0;
    int classDayCount = 0;
    bool hasLowRating = false;
    int slot = 0;
};

// The lookup built from the last rating list, reused while callers pass the same list (the
// embedded snapshot in practice); equal lists give equal lookups, so this changes no result. The
// ratings it finds for each instructor text are remembered with it: the lookup never changes, so
// neither do they, and repeated searches skip parsing and folding the same names again.
class SharedLookup {
public:
    explicit SharedLookup(const QList<ProfessorRating>& ratings) : m_lookup(ratings) {}

    const ProfessorRatingLookup& lookup() const { return m_lookup; }

    QList<const ProfessorRating*> ratingsPerName(const QString& instructor) const
    {
        {
            QMutexLocker lock(&m_mutex);
            auto it = m_byInstructor.constFind(instructor);
            if (it != m_byInstructor.cend())
                return *it;
        }
        QList<const ProfessorRating*> found = schedulescoring::ratingsPerName(instructor, m_lookup);
        QMutexLocker lock(&m_mutex);
        m_byInstructor.insert(instructor, found);
        return found;
    }

private:
    const ProfessorRatingLookup m_lookup;
    mutable QMutex m_mutex;
    mutable QHash<QString, QList<const ProfessorRating*>> m_byInstructor;
};

std::shared_ptr<const SharedLookup> lookupFor(const QList<ProfessorRating>& ratings)
{
    static QMutex mutex;
    static QList<ProfessorRating> cachedRatings;
    static std::shared_ptr<const SharedLookup> cachedLookup;
    {
        QMutexLocker lock(&mutex);
        if (cachedLookup && cachedRatings.size() == ratings.size()
            && (cachedRatings.constData() == ratings.constData() || cachedRatings == ratings))
            return cachedLookup;
    }
    auto lookup = std::make_shared<const SharedLookup>(ratings);
    QMutexLocker lock(&mutex);
    cachedRatings = ratings;
    cachedLookup = lookup;
    return lookup;
}

// The code-point order of `x + tail` against `y + tail`, where the tail is "|" (a key followed by
// the rest of its id) or nothing (the last key of an id), without building either text.
int compareKeys(QStringView x, QStringView y, bool withBar)
{
    const qsizetype n = std::min(x.size(), y.size());
    if (const int c = compareCodePoints(x.left(n), y.left(n)); c != 0)
        return c;
    if (x.size() == y.size())
        return 0;
    const bool xShorter = x.size() < y.size();
    if (!withBar)
        return xShorter ? -1 : 1;
    // The shorter one goes on with "|"; after a "|" on both sides it has ended first.
    const QStringView longer = xShorter ? y : x;
    const int shorterFirst = compareCodePoints(u"|", longer.mid(n, 1)) <= 0 ? -1 : 1;
    return xShorter ? shorterFirst : -shorterFirst;
}

class Search {
public:
    Search(const QList<PreparedCourse>& courses, const ScheduleRankingPreferences& ranking,
           const SharedLookup& lookup, const std::atomic<bool>* cancelFlag)
        : m_ranking(ranking), m_weights(RankingWeights::from(ranking)), m_cancel(cancelFlag),
          m_depthCount(int(courses.size()))
    {
        prepareSections(courses, lookup);
        prepareCodeOrder();
        prepareIdRanks();
        prepareConflicts();
    }

    void run()
    {
        m_chosen.assign(size_t(m_depthCount), 0);
        m_totals.assign(size_t(m_depthCount) + 1, Totals{});
        m_newKeys.assign(size_t(m_depthCount), 0);
        m_heap.reserve(ScheduleSolver::kResultLimit);
        m_pool.assign(size_t(ScheduleSolver::kResultLimit) * size_t(std::max(m_depthCount, 1)), 0);
        search(0);
    }

    // Ends the search: its kept timetables, best first.
    ScheduleSearchResult result(const QDateTime& weekStart)
    {
        std::vector<Kept>& ordered = m_heap;
        std::stable_sort(ordered.begin(), ordered.end(),
                         [this](const Kept& a, const Kept& b) { return preferred(a, keys(a), b, keys(b)); });
        // Every kept section once, with its meetings placed once; the timetables point into it.
        std::vector<int> partOf(m_sections.size(), -1);
        auto parts = std::make_shared<TimetableParts>();
        int partCount = 0;
        for (const Kept& entry : ordered) {
            const int* sectionKeys = keys(entry);
            for (int k = 0; k < m_depthCount; ++k) {
                int& part = partOf[size_t(sectionKeys[k])];
                if (part < 0)
                    part = partCount++;
            }
        }
        parts->sections.resize(partCount);
        for (size_t g = 0; g < m_sections.size(); ++g) {
            if (partOf[g] >= 0)
                parts->sections[partOf[g]] = {*m_sections[g].course, *m_sections[g].option};
        }
        indexMeetings(*parts, weekStart);
        const std::shared_ptr<const TimetableParts> shared = std::move(parts);

        // Timetables with the same low-rated courses share one set.
        QHash<quint64, QSet<QString>> lowRatedSets;
        ScheduleSearchResult out;
        out.candidates.reserve(qsizetype(ordered.size()));
        for (const Kept& kept : ordered) {
            TimetableCandidate candidate;
            const int* sectionKeys = keys(kept);
            TimetablePicks picks{shared, {}, platform::fastRandomUuid()};
            picks.sections.reserve(m_depthCount);
            qsizetype idLength = 0;
            quint64 lowMask = 0;
            bool lowMaskFits = m_depthCount <= 64;
            for (int k = 0; k < m_depthCount; ++k) {
                const Section& section = m_sections[size_t(sectionKeys[k])];
                picks.sections.append(partOf[size_t(sectionKeys[k])]);
                idLength += section.keyLength + 2;
                if (section.hasLowRating) {
                    if (lowMaskFits)
                        lowMask |= quint64(1) << k;
                    else
                        candidate.lowRatedCourseIDs.insert(courseIdOf(section));
                }
            }
            if (lowMaskFits && lowMask) {
                auto set = lowRatedSets.find(lowMask);
                if (set == lowRatedSets.end()) {
                    QSet<QString> ids;
                    for (int k = 0; k < m_depthCount; ++k)
                        if (lowMask & (quint64(1) << k))
                            ids.insert(courseIdOf(m_sections[size_t(sectionKeys[k])]));
                    set = lowRatedSets.insert(lowMask, ids);
                }
                candidate.lowRatedCourseIDs = *set;
            }
            candidate.id.reserve(idLength);
            for (int k = 0; k < m_depthCount; ++k) {
                if (k > 0)
                    candidate.id += QLatin1String("||");
                candidate.id += keyOf(m_sections[size_t(sectionKeys[k])]);
            }
            candidate.choices = TimetableList<ScheduledCourseChoice>(picks);
            candidate.events = TimetableList<ScheduleEvent>(std::move(picks));
            candidate.distributionScore = kept.distributionScore;
            if (kept.hasAverage)
                candidate.averageProfessorRating = kept.average;
            candidate.ratedProfessorCount = kept.ratedCount;
            candidate.timePreferenceScore = kept.timePreferenceScore;
            candidate.rankingScore = kept.rankingScore;
            out.candidates.append(std::move(candidate));
        }
        out.wasLimited = m_limited || m_found > ScheduleSolver::kResultLimit;
        return out;
    }

private:
    // Notes where each kept section's meetings start on the week, as an index into the distinct
    // (weekday, start minute) pairs: a start depends on nothing else, so each pair is placed once,
    // and only when a timetable's meetings are first read.
    static void indexMeetings(TimetableParts& parts, const QDateTime& weekStart)
    {
        parts.weekStart = weekStart;
        size_t meetingCount = 0;
        for (const ScheduledCourseChoice& section : std::as_const(parts.sections))
            meetingCount += size_t(section.option.meetings.size());
        parts.meetingsBegin.reserve(size_t(parts.sections.size()) + 1);
        parts.meetingStarts.reserve(meetingCount);
        parts.distinctStarts.reserve(meetingCount);
        for (const ScheduledCourseChoice& section : std::as_const(parts.sections)) {
            parts.meetingsBegin.push_back(int(parts.meetingStarts.size()));
            for (const CourseMeeting& m : section.option.meetings) {
                const std::pair<int, int> start{m.weekday, m.startMinutes};
                // A week holds few distinct pairs, so a scan beats hashing.
                auto found = std::find(parts.distinctStarts.begin(), parts.distinctStarts.end(), start);
                if (found == parts.distinctStarts.end())
                    found = parts.distinctStarts.insert(parts.distinctStarts.end(), start);
                parts.meetingStarts.push_back(int(found - parts.distinctStarts.begin()));
            }
        }
        parts.meetingsBegin.push_back(int(parts.meetingStarts.size()));
    }

    // The groups of instructor texts met so far, by what they add: course value and found ratings.
    struct GroupIndex {
        struct Member {
            quint64 hash;
            double courseValue;
            int foundBegin;
            int foundEnd;
        };
        std::vector<Member> members;  // a search meets few distinct ones: a scan beats hashing
        int count = 0;
    };

    int instructorGroup(GroupIndex& index, double courseValue, int foundBegin, int foundEnd) const
    {
        quint64 hash = std::bit_cast<quint64>(courseValue);
        for (int f = foundBegin; f < foundEnd; ++f)
            hash = (hash ^ quint64(qint64(m_foundIds[size_t(f)])) ^ std::bit_cast<quint64>(m_foundRatings[size_t(f)]))
                   * 0x9E3779B97F4A7C15ull;
        for (size_t g = 0; g < index.members.size(); ++g) {
            const GroupIndex::Member& m = index.members[g];
            if (m.hash != hash || std::bit_cast<quint64>(m.courseValue) != std::bit_cast<quint64>(courseValue)
                || m.foundEnd - m.foundBegin != foundEnd - foundBegin)
                continue;
            bool same = true;
            for (int k = 0; k < foundEnd - foundBegin && same; ++k)
                same = m_foundIds[size_t(m.foundBegin + k)] == m_foundIds[size_t(foundBegin + k)]
                       && std::bit_cast<quint64>(m_foundRatings[size_t(m.foundBegin + k)])
                              == std::bit_cast<quint64>(m_foundRatings[size_t(foundBegin + k)]);
            if (same)
                return int(g);
        }
        index.members.push_back({hash, courseValue, foundBegin, foundEnd});
        return index.count++;
    }

    void prepareSections(const QList<PreparedCourse>& courses, const SharedLookup& lookup)
    {
        qint64 windowStart = 0;
        qint64 windowEnd = 0;
        if (m_ranking.preferredClassTime == PreferredClassTime::morning) {
            windowStart = m_ranking.morningStartMinutes;
            windowEnd = m_ranking.morningEndMinutes;
        } else if (m_ranking.preferredClassTime == PreferredClassTime::afternoon) {
            windowStart = m_ranking.afternoonStartMinutes;
            windowEnd = m_ranking.afternoonEndMinutes;
        }
        m_usesTimeWindow =
            m_ranking.preferredClassTime != PreferredClassTime::none && windowStart < windowEnd;

        // What the ratings of one instructor text add to a section; sections with the same text
        // share one range of the found ratings.
        struct InstructorRatings {
            SectionRatingScore score;
            int foundBegin = 0;
            int foundEnd = 0;
            int group = 0;
        };
        QHash<QString, InstructorRatings> ratingsByInstructor;
        GroupIndex groups;
        size_t sectionCount = 0;
        qsizetype keyTextLength = 0;
        for (const PreparedCourse& prepared : courses) {
            sectionCount += size_t(prepared.options.size());
            for (const CourseOption* option : prepared.options)
                keyTextLength += prepared.course->code.size() + prepared.course->title.size() + option->id.size() + 2;
        }
        // Every key goes into one text, so a search makes no string per section.
        m_keyText.reserve(keyTextLength);
        ratingsByInstructor.reserve(qsizetype(sectionCount));
        m_sections.reserve(sectionCount);
        m_foundIds.reserve(sectionCount);
        m_foundRatings.reserve(sectionCount);
        m_depthStart.reserve(size_t(courses.size()));
        m_depthSize.reserve(size_t(courses.size()));
        for (const PreparedCourse& prepared : courses) {
            m_depthStart.push_back(int(m_sections.size()));
            m_depthSize.push_back(int(prepared.options.size()));
            for (const CourseOption* option : prepared.options) {
                Section s;
                s.course = prepared.course;
                s.depth = int(m_depthStart.size()) - 1;
                s.option = option;
                for (const CourseMeeting& m : option->meetings) {
                    if (m.weekday >= 2 && m.weekday <= 6)
                        s.weekdayMask5 |= quint8(1u << (m.weekday - 2));
                    if (hasWeekdayList(m.weekday))
                        s.weekdayMask8 |= quint8(1u << m.weekday);
                    else if (std::find(s.otherWeekdays.begin(), s.otherWeekdays.end(), m.weekday)
                             == s.otherWeekdays.end())
                        s.otherWeekdays.push_back(m.weekday);
                    s.classMinutes += std::max<qint64>(0, qint64(m.endMinutes) - qint64(m.startMinutes));
                    if (m_usesTimeWindow)
                        s.insideMinutes += minutesInside(m.startMinutes, m.endMinutes, windowStart, windowEnd);
                }
                for (int b = 0; b < 5; ++b)
                    s.dayIncrement |= quint64((s.weekdayMask5 >> b) & 1) << (8 * b);
                // Sections of one course often share their instructors.
                auto cached = ratingsByInstructor.find(option->instructor);
                if (cached == ratingsByInstructor.end()) {
                    const QList<const ProfessorRating*> perName = lookup.ratingsPerName(option->instructor);
                    InstructorRatings ratings;
                    ratings.score = sectionRatingScore(perName, m_ranking.lowProfessorRatingThreshold);
                    ratings.foundBegin = int(m_foundIds.size());
                    for (const ProfessorRating* r : perName) {
                        if (r) {
                            m_foundIds.push_back(r->id);
                            m_foundRatings.push_back(r->rating);
                        }
                    }
                    ratings.foundEnd = int(m_foundIds.size());
                    // Instructor texts that add the same to the totals (unrated names, above all)
                    // share a group, so a timetable's totals are often already known.
                    ratings.group = instructorGroup(groups, ratings.score.courseValue, ratings.foundBegin, ratings.foundEnd);
                    cached = ratingsByInstructor.insert(option->instructor, ratings);
                }
                s.courseValue = cached->score.courseValue;
                s.hasLowRating = cached->score.hasLowRating;
                s.foundBegin = cached->foundBegin;
                s.foundEnd = cached->foundEnd;
                s.instructorGroup = cached->group;

                s.keyAt = m_keyText.size();
                m_keyText += prepared.course->code;
                m_keyText += u'|';
                m_keyText += prepared.course->title;
                s.courseIdLength = m_keyText.size() - s.keyAt;
                m_keyText += u'|';
                m_keyText += option->id;
                s.keyLength = m_keyText.size() - s.keyAt;
                s.nfcAt = s.keyAt;
                s.nfcLength = s.keyLength;
                const QStringView key = keyOf(s);
                if (std::any_of(key.begin(), key.end(), [](QChar c) { return c.unicode() >= 0x80; })) {
                    // Canonical composition leaves ASCII text as it is; most keys are ASCII.
                    s.nfcSeparate = true;
                    s.nfcAt = m_nfcText.size();
                    m_nfcText += key.toString().normalized(QString::NormalizationForm_C);
                    s.nfcLength = m_nfcText.size() - s.nfcAt;
                }
                m_sections.push_back(s);
            }
        }
        m_professorMemo.assign(size_t(groups.count), ProfessorMemo{});
    }

    // Every timetable lists its choices in course-code order; the courses are fixed per depth,
    // so that order is one permutation of the depths, worked out once.
    void prepareCodeOrder()
    {
        m_codeOrder.resize(size_t(m_depthCount));
        for (int d = 0; d < m_depthCount; ++d)
            m_codeOrder[size_t(d)] = d;
        std::stable_sort(m_codeOrder.begin(), m_codeOrder.end(), [this](int a, int b) {
            return platform::localizedStandardCompare(m_sections[size_t(m_depthStart[size_t(a)])].course->code,
                                                      m_sections[size_t(m_depthStart[size_t(b)])].course->code)
                   < 0;
        });
    }

    // Two timetables' ids first differ inside the key of one course, and what follows a key in the
    // id is fixed ("||" or the end), so each section's key can be ranked once among its course's
    // keys. Only when one such key with its follower is a prefix of another (a section id holding
    // "|") does the comparison fall back to the texts.
    void prepareIdRanks()
    {
        m_idRank.assign(m_sections.size(), 0);
        m_rankable.assign(size_t(m_depthCount), true);
        std::vector<int> order;
        order.reserve(m_sections.size());
        for (int k = 0; k < m_depthCount; ++k) {
            const int depth = m_codeOrder[size_t(k)];
            const bool withBar = k != m_depthCount - 1;
            order.clear();
            for (int j = 0; j < m_depthSize[size_t(depth)]; ++j)
                order.push_back(m_depthStart[size_t(depth)] + j);
            // Equal keys keep catalog order (the indices ascend), as a stable sort would.
            std::sort(order.begin(), order.end(), [&](int a, int b) {
                const int c = compareKeys(nfcKeyOf(m_sections[size_t(a)]), nfcKeyOf(m_sections[size_t(b)]), withBar);
                return c != 0 ? c < 0 : a < b;
            });
            int rank = 0;
            for (size_t i = 0; i < order.size(); ++i) {
                if (i > 0) {
                    const QStringView key = nfcKeyOf(m_sections[size_t(order[i])]);
                    const QStringView before = nfcKeyOf(m_sections[size_t(order[i - 1])]);
                    if (compareKeys(key, before, withBar) != 0) {
                        ++rank;
                        // "key|" starts with "before|" when the key goes on with "|" after it.
                        if (withBar && key.size() > before.size() && key.startsWith(before)
                            && key[before.size()] == u'|')
                            m_rankable[size_t(depth)] = false;
                    }
                }
                m_idRank[size_t(order[i])] = rank;
            }
        }
    }

    // For each section, one bit per section of every later course that it overlaps. The search
    // then narrows the sections left for later courses with a few word operations per step,
    // instead of comparing meetings.
    void prepareConflicts()
    {
        m_wordStart.resize(size_t(m_depthCount) + 1);
        int words = 0;
        for (int d = 0; d < m_depthCount; ++d) {
            m_wordStart[size_t(d)] = words;
            words += (m_depthSize[size_t(d)] + kWordBits - 1) / kWordBits;
        }
        m_wordStart[size_t(m_depthCount)] = words;
        m_wordCount = words;
        m_conflicts.assign(m_sections.size() * size_t(words), 0);
        m_allowed.assign(size_t(m_depthCount + 1) * size_t(words), 0);
        for (int d = 0; d < m_depthCount; ++d) {
            for (int j = 0; j < m_depthSize[size_t(d)]; ++j)
                m_allowed[size_t(m_wordStart[size_t(d)] + j / kWordBits)] |= Word(1) << (j % kWordBits);
        }

        // Meetings with a weekday list, by section.
        struct Slot {
            int weekday;
            qint64 start;
            qint64 end;
        };
        std::vector<Slot> spans;
        std::vector<size_t> slotsBegin(m_sections.size() + 1, 0);
        for (size_t g = 0; g < m_sections.size(); ++g) {
            slotsBegin[g] = spans.size();
            for (const CourseMeeting& m : m_sections[g].option->meetings) {
                if (hasWeekdayList(m.weekday))
                    spans.push_back({m.weekday, m.startMinutes, m.endMinutes});
            }
        }
        slotsBegin[m_sections.size()] = spans.size();
        auto placed = [&](size_t g) {
            return std::span<const Slot>(spans.data() + slotsBegin[g], slotsBegin[g + 1] - slotsBegin[g]);
        };
        for (int d = 0; d < m_depthCount; ++d) {
            for (int j = 0; j < m_depthSize[size_t(d)]; ++j) {
                const size_t g = size_t(m_depthStart[size_t(d)] + j);
                if (placed(g).empty())
                    continue;
                Word* row = &m_conflicts[g * size_t(words)];
                for (int e = d + 1; e < m_depthCount; ++e) {
                    for (int k = 0; k < m_depthSize[size_t(e)]; ++k) {
                        const size_t h = size_t(m_depthStart[size_t(e)] + k);
                        bool overlap = false;
                        for (const Slot& a : placed(g)) {
                            for (const Slot& b : placed(h)) {
                                if (a.weekday == b.weekday && a.start < b.end && b.start < a.end) {
                                    overlap = true;
                                    break;
                                }
                            }
                            if (overlap)
                                break;
                        }
                        if (overlap)
                            row[m_wordStart[size_t(e)] + k / kWordBits] |= Word(1) << (k % kWordBits);
                    }
                }
            }
        }
    }

    void search(int depth)
    {
        if (m_limited)
            return;
        if (stopsHere())
            return;
        ++m_nodes;
        if (depth == m_depthCount) {
            evaluate(m_totals[size_t(depth)]);
            return;
        }
        if (depth == m_depthCount - 1) {
            searchLastCourse(depth);
            return;
        }
        const size_t level = size_t(depth) * size_t(m_wordCount);
        const int firstWord = m_wordStart[size_t(depth)];
        const int lastWord = m_wordStart[size_t(depth) + 1];
        const int nextWord = lastWord;  // the words of every later course
        for (int w = firstWord; w < lastWord; ++w) {
            Word bits = m_allowed[level + size_t(w)];
            while (bits) {
                const int bit = std::countr_zero(bits);
                bits &= bits - 1;
                const int section = m_depthStart[size_t(depth)] + (w - firstWord) * kWordBits + bit;
                m_chosen[size_t(depth)] = section;
                addToTotals(m_totals[size_t(depth)], m_sections[size_t(section)], m_totals[size_t(depth) + 1]);
                const Word* from = &m_allowed[level];
                Word* to = &m_allowed[level + size_t(m_wordCount)];
                const Word* conflicts = &m_conflicts[size_t(section) * size_t(m_wordCount)];
                for (int k = nextWord; k < m_wordCount; ++k)
                    to[k] = from[k] & ~conflicts[k];
                search(depth + 1);
                if (m_limited)
                    return;
            }
        }
    }

    // The step cap or a cancellation: the search unwinds from here.
    bool stopsHere()
    {
        if ((m_cancel && m_cancel->load(std::memory_order_relaxed)) || m_nodes >= ScheduleSolver::kNodeLimit) {
            m_limited = true;
            return true;
        }
        return false;
    }

    // The sections of the last course, each a complete timetable: the same steps as a call of
    // search() per section, without the call. Everything but the last section is fixed here, so
    // what the instructors add up to is worked out once per instructor text of that course.
    void searchLastCourse(int depth)
    {
        ++m_parentStamp;
        m_last.ready = false;
        const size_t level = size_t(depth) * size_t(m_wordCount);
        const int firstWord = m_wordStart[size_t(depth)];
        const int lastWord = m_wordStart[size_t(depth) + 1];
        const Totals before = m_totals[size_t(depth)];
        const Section* sections = m_sections.data() + m_depthStart[size_t(depth)];
        int& chosen = m_chosen[size_t(depth)];
        for (int w = firstWord; w < lastWord; ++w) {
            Word bits = m_allowed[level + size_t(w)];
            while (bits) {
                const int bit = std::countr_zero(bits);
                bits &= bits - 1;
                if (stopsHere())
                    return;
                ++m_nodes;
                const int index = (w - firstWord) * kWordBits + bit;
                chosen = m_depthStart[size_t(depth)] + index;
                evaluateLeaf(before, sections[index]);
            }
        }
    }

    // One complete timetable whose last section is `s`. Once 200 are kept, most newcomers lose
    // to the worst of them on the first key of the order; they are dropped as soon as that
    // shows, before the rest of their scores is worked out.
    void evaluateLeaf(const Totals& before, const Section& s)
    {
        ++m_found;
        const quint8 days = before.days | s.weekdayMask8;
        int classDays = kBitCount[days];
        if (before.otherDays || !s.otherWeekdays.empty())
            classDays += countOtherWeekdays();
        if (m_full && !m_ranking.isEnabled && classDays > m_heap.front().classDayCount)
            return;
        const double distributionScore = distribution(before.dayCounts + s.dayIncrement);
        const double timeScore =
            m_usesTimeWindow ? timeShare(before.classMinutes + s.classMinutes, before.insideMinutes + s.insideMinutes) : 0.5;
        ProfessorMemo& memo = m_professorMemo[size_t(s.instructorGroup)];
        if (memo.stamp != m_parentStamp) {
            memo.stamp = m_parentStamp;
            memo.totals = lastCourseTotals(s);
        }
        const double weighted = m_weights.weightedSum(distributionScore, memo.totals.score, timeScore);
        const bool low = before.hasLowRating || s.hasLowRating;
        if (m_full && m_ranking.isEnabled && weighted <= m_losingSum[low ? 1 : 0])
            return;
        finish(classDays, distributionScore, timeScore, memo.totals, weighted, low);
    }

    static void addToTotals(const Totals& from, const Section& s, Totals& to)
    {
        to.dayCounts = from.dayCounts + s.dayIncrement;
        to.days = from.days | s.weekdayMask8;
        to.otherDays = from.otherDays || !s.otherWeekdays.empty();
        to.classMinutes = from.classMinutes + s.classMinutes;
        to.insideMinutes = from.insideMinutes + s.insideMinutes;
        to.hasLowRating = from.hasLowRating || s.hasLowRating;
    }

    // The spread depends only on the five day counts, and a search meets few distinct ones.
    double distribution(quint64 dayCounts)
    {
        if (m_depthCount > 255) {
            int counters[5] = {0, 0, 0, 0, 0};
            for (int d = 0; d < m_depthCount; ++d) {
                const quint8 mask = m_sections[size_t(m_chosen[size_t(d)])].weekdayMask5;
                for (int b = 0; b < 5; ++b)
                    counters[b] += (mask >> b) & 1;
            }
            return distributionFromCounters(counters);
        }
        DistributionMemo& memo = m_distributionMemo[(dayCounts * 0x9E3779B97F4A7C15ull) >> (64 - kMemoBits)];
        if (memo.dayCounts != dayCounts) {
            int counters[5];
            for (int b = 0; b < 5; ++b)
                counters[b] = int((dayCounts >> (8 * b)) & 0xFF);
            memo.dayCounts = dayCounts;
            memo.score = distributionFromCounters(counters);
        }
        return memo.score;
    }

    // What the instructors of the chosen sections add up to: the mean course value, and the
    // distinct ratings found (the first of each id counts), summed in course-code order as the
    // timetable lists them.
    struct ProfessorTotals {
        double score = 0.5;
        double ratingSum = 0;
        int ratedCount = 0;
    };

    ProfessorTotals professorTotals()
    {
        ProfessorTotals out;
        double valueSum = 0;
        m_seenIds.clear();
        for (int k = 0; k < m_depthCount; ++k) {
            const Section& s = m_sections[size_t(m_chosen[size_t(m_codeOrder[size_t(k)])])];
            valueSum += s.courseValue;
            for (int f = s.foundBegin; f < s.foundEnd; ++f) {
                const int id = m_foundIds[size_t(f)];
                if (std::find(m_seenIds.begin(), m_seenIds.end(), id) != m_seenIds.end())
                    continue;
                m_seenIds.push_back(id);
                out.ratingSum += m_foundRatings[size_t(f)];
            }
        }
        out.score = m_depthCount == 0 ? 0.5 : valueSum / double(m_depthCount);
        out.ratedCount = int(m_seenIds.size());
        return out;
    }

    // The other courses' part of the instructor totals while the last course's sections are
    // tried: the sums before and after the last course's place in course-code order, kept apart
    // so that each timetable still sums in that order.
    struct LastCourseContext {
        bool ready = false;
        double valueBefore = 0;
        std::vector<double> valuesAfter;
        double ratingsBefore = 0;
        std::vector<int> idsBefore;  // distinct
        std::vector<std::pair<int, double>> ratingsAfter;  // first of each id, none of idsBefore
    };

    void prepareLastCourse()
    {
        LastCourseContext& c = m_last;
        c.ready = true;
        c.valueBefore = 0;
        c.valuesAfter.clear();
        c.ratingsBefore = 0;
        c.idsBefore.clear();
        c.ratingsAfter.clear();
        const int lastDepth = m_depthCount - 1;
        bool after = false;
        for (int k = 0; k < m_depthCount; ++k) {
            const int depth = m_codeOrder[size_t(k)];
            if (depth == lastDepth) {
                after = true;
                continue;
            }
            const Section& s = m_sections[size_t(m_chosen[size_t(depth)])];
            if (after)
                c.valuesAfter.push_back(s.courseValue);
            else
                c.valueBefore += s.courseValue;
            for (int f = s.foundBegin; f < s.foundEnd; ++f) {
                const int id = m_foundIds[size_t(f)];
                if (std::find(c.idsBefore.begin(), c.idsBefore.end(), id) != c.idsBefore.end())
                    continue;
                if (after) {
                    if (std::none_of(c.ratingsAfter.begin(), c.ratingsAfter.end(),
                                     [id](const std::pair<int, double>& r) { return r.first == id; }))
                        c.ratingsAfter.emplace_back(id, m_foundRatings[size_t(f)]);
                } else {
                    c.idsBefore.push_back(id);
                    c.ratingsBefore += m_foundRatings[size_t(f)];
                }
            }
        }
    }

    // The instructor totals with `s` as the last course's section, from the context above: the
    // same additions in the same order as professorTotals().
    ProfessorTotals lastCourseTotals(const Section& s)
    {
        if (!m_last.ready)
            prepareLastCourse();
        const LastCourseContext& c = m_last;
        ProfessorTotals out;
        double valueSum = c.valueBefore + s.courseValue;
        for (const double value : c.valuesAfter)
            valueSum += value;
        out.score = valueSum / double(m_depthCount);
        double ratingSum = c.ratingsBefore;
        int added[8];
        int addedCount = 0;
        bool overflow = false;
        for (int f = s.foundBegin; f < s.foundEnd; ++f) {
            const int id = m_foundIds[size_t(f)];
            if (std::find(c.idsBefore.begin(), c.idsBefore.end(), id) != c.idsBefore.end()
                || std::find(added, added + addedCount, id) != added + addedCount)
                continue;
            if (addedCount == 8) {
                overflow = true;
                break;
            }
            added[addedCount++] = id;
            ratingSum += m_foundRatings[size_t(f)];
        }
        if (overflow)  // a section naming more than eight rated instructors
            return professorTotals();
        int count = int(c.idsBefore.size()) + addedCount;
        for (const auto& [id, rating] : c.ratingsAfter) {
            if (std::find(added, added + addedCount, id) != added + addedCount)
                continue;
            ratingSum += rating;
            ++count;
        }
        out.ratingSum = ratingSum;
        out.ratedCount = count;
        return out;
    }

    // `group`: the instructor text of the last course's section, whose totals are remembered
    // while the other courses' sections stay the same (-1: not remembered).
    // A complete timetable reached without a last course to loop over (no courses at all).
    void evaluate(const Totals& totals)
    {
        ++m_found;
        int classDays = kBitCount[totals.days];
        if (totals.otherDays)
            classDays += countOtherWeekdays();
        const double distributionScore = distribution(totals.dayCounts);
        const double timeScore = m_usesTimeWindow ? timeShare(totals.classMinutes, totals.insideMinutes) : 0.5;
        const ProfessorTotals professor = professorTotals();
        const double weighted = m_weights.weightedSum(distributionScore, professor.score, timeScore);
        finish(classDays, distributionScore, timeScore, professor, weighted, totals.hasLowRating);
    }

    void finish(int classDays, double distributionScore, double timeScore, const ProfessorTotals& professor,
                double weighted, bool low)
    {
        Kept kept;
        kept.classDayCount = classDays;
        kept.distributionScore = distributionScore;
        kept.timePreferenceScore = timeScore;
        kept.hasLowRating = low;
        kept.rankingScore = m_weights.scoreOf(weighted, low);
        kept.ratedCount = professor.ratedCount;
        if (professor.ratedCount > 0) {
            kept.hasAverage = true;
            kept.average = professor.ratingSum / double(professor.ratedCount);
        }
        keep(kept);
    }

    // After the worst kept timetable changed: the weighted sums at or below which a timetable's
    // ranking score is below the worst kept one's (without and with the low-rating cut), so it
    // cannot get in. Minus infinity when no such sum is found.
    void updateLosingSums()
    {
        const double worst = m_heap.front().rankingScore;
        for (const bool withCut : {false, true}) {
            double& bound = m_losingSum[withCut ? 1 : 0];
            bound = -std::numeric_limits<double>::infinity();
            if (!m_ranking.isEnabled || m_weights.sum <= 0 || !(worst > 0) || !std::isfinite(m_weights.sum))
                continue;
            // Near the sum that gives the worst score; stepped down until it scores below.
            double guess = worst * m_weights.sum * (withCut && m_weights.penalizes ? 4.0 : 1.0);
            for (int step = 0; step < 16 && std::isfinite(guess); ++step) {
                if (m_weights.scoreOf(guess, withCut) < worst) {
                    bound = guess;
                    break;
                }
                guess = std::nextafter(guess, -std::numeric_limits<double>::infinity());
            }
        }
    }

    // The chosen sections in course-code order: the new timetable's keys.
    const int* newKeys()
    {
        for (int k = 0; k < m_depthCount; ++k)
            m_newKeys[size_t(k)] = m_chosen[size_t(m_codeOrder[size_t(k)])];
        return m_newKeys.data();
    }

    int countOtherWeekdays()
    {
        std::vector<int> all;
        for (int d = 0; d < m_depthCount; ++d) {
            const Section& s = m_sections[size_t(m_chosen[size_t(d)])];
            all.insert(all.end(), s.otherWeekdays.begin(), s.otherWeekdays.end());
        }
        std::sort(all.begin(), all.end());
        return int(std::unique(all.begin(), all.end()) - all.begin());
    }

    // The bounded heap: the root is the worst kept timetable, so a newcomer costs one comparison
    // with it, and one sift when it gets in. The newcomer's keys are gathered only when it gets
    // in or when its scores tie with the root's.
    void keep(Kept kept)
    {
        if (int(m_heap.size()) < ScheduleSolver::kResultLimit) {
            kept.slot = int(m_heap.size());
            storeKeys(kept.slot, newKeys());
            m_heap.push_back(kept);
            siftWorstUp(int(m_heap.size()) - 1);
            m_full = int(m_heap.size()) >= ScheduleSolver::kResultLimit;
            if (m_full)
                updateLosingSums();
            return;
        }
        const Kept& root = m_heap.front();
        const int order = scoreOrder(kept, root);
        if (order < 0 || (order == 0 && compareIds(newKeys(), keys(root)) >= 0))
            return;
        kept.slot = root.slot;
        storeKeys(kept.slot, order == 0 ? m_newKeys.data() : newKeys());
        m_heap.front() = kept;
        siftWorstDown(0);
        updateLosingSums();
    }

    void siftWorstUp(int index)
    {
        while (index > 0) {
            const int parent = (index - 1) / 2;
            if (!better(parent, index))
                return;
            std::swap(m_heap[size_t(parent)], m_heap[size_t(index)]);
            index = parent;
        }
    }

    void siftWorstDown(int index)
    {
        const int count = int(m_heap.size());
        int left = 2 * index + 1;
        while (left < count) {
            int worse = left;
            const int right = left + 1;
            if (right < count && better(left, right))
                worse = right;
            if (!better(index, worse))
                return;
            std::swap(m_heap[size_t(index)], m_heap[size_t(worse)]);
            index = worse;
            left = 2 * index + 1;
        }
    }

    bool better(int a, int b) const
    {
        const Kept& x = m_heap[size_t(a)];
        const Kept& y = m_heap[size_t(b)];
        return preferred(x, keys(x), y, keys(y));
    }

    bool preferred(const Kept& a, const int* aKeys, const Kept& b, const int* bKeys) const
    {
        if (const int order = scoreOrder(a, b); order != 0)
            return order > 0;
        return compareIds(aKeys, bKeys) < 0;
    }

    // The preference order up to the ids: >0 when `a` is better, <0 when `b` is, 0 when only
    // their ids can tell.
    int scoreOrder(const Kept& a, const Kept& b) const
    {
        const auto higher = [](auto x, auto y) { return x > y ? 1 : -1; };
        if (!m_ranking.isEnabled) {
            if (a.classDayCount != b.classDayCount)
                return higher(b.classDayCount, a.classDayCount);
            return 0;
        }
        if (a.rankingScore != b.rankingScore)
            return higher(a.rankingScore, b.rankingScore);
        if (m_ranking.distributionWeight > 0 && a.distributionScore != b.distributionScore)
            return higher(a.distributionScore, b.distributionScore);
        if (m_ranking.professorRatingWeight > 0) {
            const double x = a.hasAverage ? a.average : 2.5;
            const double y = b.hasAverage ? b.average : 2.5;
            if (x != y)
                return higher(x, y);
        }
        if (m_ranking.preferredClassTime != PreferredClassTime::none && m_ranking.timePreferenceWeight > 0
            && a.timePreferenceScore != b.timePreferenceScore)
            return higher(a.timePreferenceScore, b.timePreferenceScore);
        return 0;
    }

    // Compares two ids (section keys joined with "||") without building them: equal leading
    // sections are skipped, and the first differing key usually decides.
    int compareIds(const int* a, const int* b) const
    {
        for (int k = 0; k < m_depthCount; ++k) {
            if (a[k] == b[k])
                continue;
            if (m_rankable[size_t(m_codeOrder[size_t(k)])]) {
                const int x = m_idRank[size_t(a[k])];
                const int y = m_idRank[size_t(b[k])];
                if (x != y)
                    return x < y ? -1 : 1;
                continue;
            }
            const QStringView x = nfcKeyOf(m_sections[size_t(a[k])]);
            const QStringView y = nfcKeyOf(m_sections[size_t(b[k])]);
            if (x == y)
                continue;
            const qsizetype n = std::min(x.size(), y.size());
            if (const int c = compareCodePoints(x.left(n), y.left(n)); c != 0)
                return c;
            // One key is a prefix of the other: what follows it in the whole id decides.
            return compareCodePoints(joinedFrom(a, k), joinedFrom(b, k));
        }
        return 0;
    }

    QString joinedFrom(const int* keys, int from) const
    {
        QString out;
        for (int k = from; k < m_depthCount; ++k) {
            if (k > from)
                out += QStringLiteral("||");
            out += nfcKeyOf(m_sections[size_t(keys[k])]);
        }
        return out;
    }

    QStringView keyOf(const Section& s) const { return QStringView(m_keyText).mid(s.keyAt, s.keyLength); }
    QStringView nfcKeyOf(const Section& s) const
    {
        return QStringView(s.nfcSeparate ? m_nfcText : m_keyText).mid(s.nfcAt, s.nfcLength);
    }
    const QString& courseIdOf(const Section& s)
    {
        if (m_courseIds.empty())
            m_courseIds.resize(size_t(m_depthCount));
        QString& id = m_courseIds[size_t(s.depth)];
        if (id.isNull())
            id = QStringView(m_keyText).mid(s.keyAt, s.courseIdLength).toString();
        return id;
    }

    const int* keys(const Kept& kept) const { return &m_pool[size_t(kept.slot) * size_t(std::max(m_depthCount, 1))]; }
    void storeKeys(int slot, const int* source)
    {
        std::copy(source, source + m_depthCount, &m_pool[size_t(slot) * size_t(std::max(m_depthCount, 1))]);
    }

    const ScheduleRankingPreferences m_ranking;
    const RankingWeights m_weights;
    const std::atomic<bool>* m_cancel;
    const int m_depthCount;
    bool m_usesTimeWindow = false;

    std::vector<Section> m_sections;  // by depth, then catalog order
    QString m_keyText;  // the sections' keys, one after another
    QString m_nfcText;  // the composed keys that differ from their keys
    std::vector<QString> m_courseIds;  // by depth, made when first needed
    std::vector<int> m_depthStart;
    std::vector<int> m_depthSize;
    std::vector<int> m_foundIds;
    std::vector<double> m_foundRatings;
    std::vector<int> m_codeOrder;
    std::vector<int> m_idRank;      // by section
    std::vector<bool> m_rankable;   // by depth
    std::vector<int> m_wordStart;
    int m_wordCount = 0;
    std::vector<Word> m_conflicts;
    std::vector<Word> m_allowed;  // per depth: the sections of each course still open

    std::vector<int> m_chosen;
    std::vector<Totals> m_totals;  // [d]: the sections chosen at depths below d
    struct DistributionMemo {
        quint64 dayCounts = ~quint64(0);  // no real count pattern has every bit set
        double score = 0;
    };
    static constexpr int kMemoBits = 10;
    std::vector<DistributionMemo> m_distributionMemo = std::vector<DistributionMemo>(size_t(1) << kMemoBits);
    std::vector<int> m_newKeys;
    std::vector<int> m_seenIds;
    struct ProfessorMemo {
        quint64 stamp = 0;  // the m_parentStamp it was worked out under
        ProfessorTotals totals;
    };
    std::vector<ProfessorMemo> m_professorMemo;  // by instructor group
    quint64 m_parentStamp = 0;  // one per visit of the last course
    LastCourseContext m_last;
    bool m_full = false;  // kResultLimit timetables kept
    double m_losingSum[2] = {0, 0};  // without and with the low-rating cut
    std::vector<Kept> m_heap;
    std::vector<int> m_pool;
    int m_nodes = 0;
    int m_found = 0;
    bool m_limited = false;
};

}  // namespace

ScheduleSearchResult ScheduleSolver::solve(const QList<Course>& courses, const QDateTime& weekStart,
                                           const QList<TimeExclusion>& exclusions,
                                           const ScheduleRankingPreferences& ranking,
                                           const QList<ProfessorRating>& professorRatings,
                                           const std::atomic<bool>* cancelFlag)
{
    QList<PreparedCourse> prepared;
    prepared.reserve(courses.size());
    for (const Course& course : courses) {
        PreparedCourse p{&course, {}};
        for (const CourseOption& option : course.options) {
            const bool blocked = std::any_of(option.meetings.cbegin(), option.meetings.cend(),
                                             [&](const CourseMeeting& meeting) {
                                                 return std::any_of(exclusions.cbegin(), exclusions.cend(),
                                                                    [&](const TimeExclusion& ex) {
                                                                        return touchesBlockedTime(meeting, ex);
                                                                    });
                                             });
            if (!blocked)
                p.options.append(&option);
        }
        if (p.options.isEmpty())
            return {};
        prepared.append(std::move(p));
    }

    // Fewest sections first, so a dead end shows near the root; equal counts by course code.
    std::stable_sort(prepared.begin(), prepared.end(), [](const PreparedCourse& a, const PreparedCourse& b) {
        if (a.options.size() != b.options.size())
            return a.options.size() < b.options.size();
        return platform::localizedStandardCompare(a.course->code, b.course->code) < 0;
    });

    const std::shared_ptr<const SharedLookup> lookup = lookupFor(professorRatings);
    Search search(prepared, ranking.sanitized(), *lookup, cancelFlag);
    search.run();
    return search.result(weekStart);
}
