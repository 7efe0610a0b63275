#pragma once
// The lists of one search result's timetable (its choices, its placed meetings) without a copy
// per timetable: a search keeps every section it uses once, with its meetings placed once on the
// week, and each timetable holds only the indices of its sections into that shared table. The
// list of values is built on its first read and kept with the timetable (the first read may come
// from any thread; a copy of the timetable shares what was built). A list assigned by hand
// (fixtures, screens built from plain values) is simply kept.
#include <QList>
#include <QUuid>
#include <QVarLengthArray>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>
#include <type_traits>

#include "catalog/saved_schedule.h"
#include "catalog/schedule_event.h"

// What one search shares among the timetables it keeps.
struct TimetableParts {
    QList<ScheduledCourseChoice> sections;  // each kept section once
    // Section p's meetings are [meetingsBegin[p], meetingsBegin[p + 1]) of `meetingStarts`, which
    // holds for each meeting its index into `distinctStarts`: the distinct (weekday, start minute) pairs.
    std::vector<int> meetingsBegin;
    std::vector<int> meetingStarts;
    std::vector<std::pair<int, int>> distinctStarts;
    QDateTime weekStart;

    // Where meeting `meeting` (an index into `meetingStarts`) starts on the week; invalid for a
    // meeting that cannot be placed (it gets no event). Placing a time asks the time zone (the
    // current one, at the first call) for its rules, which costs allocations, and most searches
    // are never read in full: every slot is placed once, on the first call.
    const QDateTime& start(int meeting) const;

private:
    mutable std::once_flag m_placedOnce;
    mutable QList<QDateTime> m_placed;  // by slot
};

// One timetable's sections as indices into its search's parts, in timetable order, and the seed
// its meetings' identifiers derive from (meeting k of the timetable gets the seed with k mixed
// into its last bytes: unique within the timetable, and the same at every read).
struct TimetablePicks {
    std::shared_ptr<const TimetableParts> parts;
    QVarLengthArray<int, 8> sections;
    QUuid idSeed;
};

namespace timetablelist {
QList<ScheduledCourseChoice> buildChoices(const TimetablePicks& picks);
QList<ScheduleEvent> buildEvents(const TimetablePicks& picks);
}  // namespace timetablelist

template <typename T>
class TimetableList {
public:
    using List = QList<T>;
    using value_type = T;
    using const_iterator = typename List::const_iterator;
    using const_reference = const T&;

    TimetableList() = default;
    TimetableList(List list) : m_cache(std::make_shared<const List>(std::move(list))) {}
    explicit TimetableList(TimetablePicks picks) : m_picks(std::move(picks)) {}

    TimetableList(const TimetableList& other) : m_picks(other.m_picks), m_cache(other.m_cache.load()) {}
    TimetableList(TimetableList&& other) noexcept
        : m_picks(std::move(other.m_picks)), m_cache(other.m_cache.exchange(nullptr))
    {
    }
    TimetableList& operator=(const TimetableList& other)
    {
        if (this != &other) {
            m_picks = other.m_picks;
            m_cache.store(other.m_cache.load());
        }
        return *this;
    }
    TimetableList& operator=(TimetableList&& other) noexcept
    {
        if (this != &other) {
            m_picks = std::move(other.m_picks);
            m_cache.store(other.m_cache.exchange(nullptr));
        }
        return *this;
    }
    TimetableList& operator=(std::initializer_list<T> list) { return *this = List(list); }
    TimetableList& operator=(List list)
    {
        m_picks = {};
        m_cache.store(std::make_shared<const List>(std::move(list)));
        return *this;
    }

    // The values, built on the first read.
    const List& list() const
    {
        std::shared_ptr<const List> cached = m_cache.load(std::memory_order_acquire);
        if (!cached) {
            auto built = std::make_shared<const List>(build());
            // Two first reads at once: one of them wins and both return its list.
            if (m_cache.compare_exchange_strong(cached, built, std::memory_order_acq_rel))
                cached = std::move(built);
        }
        // The cache is replaced only by the non-const members, so what it holds outlives this call.
        return *cached;
    }
    operator const List&() const { return list(); }

    qsizetype size() const { return m_cache.load() ? list().size() : sizeWithoutBuilding(); }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    const T& operator[](qsizetype i) const { return list()[i]; }
    const T& at(qsizetype i) const { return list().at(i); }
    const T& first() const { return list().first(); }
    const T& last() const { return list().last(); }
    const T& constFirst() const { return list().constFirst(); }
    const T& constLast() const { return list().constLast(); }
    T value(qsizetype i) const { return list().value(i); }
    const_iterator begin() const { return list().begin(); }
    const_iterator end() const { return list().end(); }
    const_iterator cbegin() const { return list().cbegin(); }
    const_iterator cend() const { return list().cend(); }
    const_iterator constBegin() const { return list().constBegin(); }
    const_iterator constEnd() const { return list().constEnd(); }

    void clear() { *this = List(); }
    void append(const T& value)
    {
        List copy = list();
        copy.append(value);
        *this = std::move(copy);
    }

    friend bool operator==(const TimetableList& a, const TimetableList& b) { return a.list() == b.list(); }

private:
    List build() const
    {
        if (!m_picks.parts)
            return {};
        if constexpr (std::is_same_v<T, ScheduledCourseChoice>)
            return timetablelist::buildChoices(m_picks);
        else
            return timetablelist::buildEvents(m_picks);
    }

    qsizetype sizeWithoutBuilding() const
    {
        if (!m_picks.parts)
            return 0;
        if constexpr (std::is_same_v<T, ScheduledCourseChoice>) {
            return m_picks.sections.size();
        } else {
            const TimetableParts& parts = *m_picks.parts;
            qsizetype n = 0;
            for (int p : m_picks.sections)
                for (int m = parts.meetingsBegin[size_t(p)]; m < parts.meetingsBegin[size_t(p) + 1]; ++m)
                    n += parts.start(m).isValid() ? 1 : 0;
            return n;
        }
    }

    TimetablePicks m_picks;
    mutable std::atomic<std::shared_ptr<const List>> m_cache;
};
