/*
 * Holds the last accepted timeline and works out, from a time the caller passes in, what shows,
 * whether to reload and when to look again. An answer enters through deliver only under the number
 * requestReload gave out last; the time queries then read it without changing it. They scan
 * entries from the front and stop early, so entries must be in ascending date order.
 */
#include "platform/widgetkit/timeline_scheduler.h"

namespace platform::widgetkit {

bool TimelineScheduler::deliver(quint64 generation, Timeline timeline)
{
    // After requests 1 and 2, answer 1 fails the first test, and a repeated answer 2 fails the
    // second because m_delivered is already 2.
    if (generation != m_requested || generation <= m_delivered)
        return false;
    m_delivered = generation;
    m_timeline = std::move(timeline);
    return true;
}

EntryPtr TimelineScheduler::currentEntry(const QDateTime& now) const
{
    if (!m_timeline || m_timeline->entries.isEmpty())
        return nullptr;
    EntryPtr current = m_timeline->entries.first();
    // With entries at 9, 10 and 11, a now of 10:30 stops at 11 and keeps 10; of equal dates the
    // later entry wins.
    for (const EntryPtr& e : m_timeline->entries) {
        if (e->date <= now)
            current = e;
        else
            break;
    }
    return current;
}

bool TimelineScheduler::needsReload(const QDateTime& now) const
{
    if (!m_timeline)
        return false;
    switch (m_timeline->policy.kind) {
    case ReloadPolicy::Kind::After:
        return now >= m_timeline->policy.date;
    case ReloadPolicy::Kind::AtEnd:
        // The end is the moment the last entry starts to show; an empty timeline is at its end at
        // once.
        return m_timeline->entries.isEmpty() || now >= m_timeline->entries.last()->date;
    case ReloadPolicy::Kind::Never:
        return false;
    }
    return false;
}

QDateTime TimelineScheduler::nextWake(const QDateTime& now) const
{
    QDateTime wake = now.addSecs(kMaximumSleepSeconds);
    if (!m_timeline)
        return wake;
    for (const EntryPtr& e : m_timeline->entries) {
        if (e->date > now) {
            wake = std::min(wake, e->date);
            break;
        }
    }
    // An overdue reload date is raised to now, so the wake time never lies in the past: due 9:00,
    // asked at 9:05, gives 9:05.
    const ReloadPolicy& policy = m_timeline->policy;
    if (policy.kind == ReloadPolicy::Kind::After && policy.date.isValid())
        wake = std::min(wake, std::max(now, policy.date));
    else if (policy.kind == ReloadPolicy::Kind::AtEnd && !m_timeline->entries.isEmpty())
        wake = std::min(wake, std::max(now, m_timeline->entries.last()->date));
    return wake;
}

}  // namespace platform::widgetkit
