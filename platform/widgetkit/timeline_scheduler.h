#pragma once
// The widget host's bookkeeping for one widget, without any window or timer: which entry shows
// now, when to wake next, how often live texts repaint, and which reload answers still count.
#include <QDateTime>
#include <optional>

#include "platform/widgetkit/widget_interface.h"

namespace platform::widgetkit {

class TimelineScheduler {
public:
    // The longest the host sleeps without looking again.
    static constexpr qint64 kMaximumSleepSeconds = 3600;

    // Starts a reload: later answers to earlier requests are dropped. Returns the request's number.
    quint64 requestReload() { return ++m_requested; }
    quint64 pendingRequest() const { return m_requested; }
    // Takes the answer to request `generation`; false (and nothing changes) when a newer request
    // was made since.
    bool deliver(quint64 generation, Timeline timeline);

    bool hasTimeline() const { return m_timeline.has_value(); }
    const std::optional<Timeline>& timeline() const { return m_timeline; }

    // The entry on show at `now`: the last one dated at or before now (the first while all lie
    // ahead). Null before any timeline arrived.
    EntryPtr currentEntry(const QDateTime& now) const;
    // True once the timeline's policy asks for a new one.
    bool needsReload(const QDateTime& now) const;
    // The next moment something changes: the next entry, the reload date, or an hour on.
    QDateTime nextWake(const QDateTime& now) const;
    // Live texts: each second while a countdown or progress moves, else each minute.
    static qint64 repaintIntervalMs(bool liveSeconds) { return liveSeconds ? 1000 : 60000; }

private:
    quint64 m_requested = 0;
    quint64 m_delivered = 0;
    std::optional<Timeline> m_timeline;
};

}  // namespace platform::widgetkit
