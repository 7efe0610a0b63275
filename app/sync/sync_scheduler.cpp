/*
 * Two ways to run a call after a delay and hand back a handle that cancels it. One gives each call
 * its own Qt timer and needs a running event loop; the other keeps entries in a list and runs them
 * inside advance(). Their handles differ: releasing the last Qt handle cancels the call, while a
 * manual entry is held by the list too and still runs.
 */
#include "sync/sync_scheduler.h"

#include <QTimer>
#include <algorithm>

namespace {

class QtScheduled final : public SyncScheduled {
public:
    explicit QtScheduled(QTimer* timer) : m_timer(timer) {}
    ~QtScheduled() override { cancel(); }
    void cancel() override
    {
        // cancel() may come from inside the timer's own timeout, so the timer is deleted later,
        // not here; the null pointer makes a second cancel harmless.
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
            m_timer = nullptr;
        }
    }

private:
    QTimer* m_timer;
};

}  // namespace

std::shared_ptr<SyncScheduled> QtSyncScheduler::after(std::chrono::milliseconds delay, std::function<void()> call)
{
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    auto handle = std::make_shared<QtScheduled>(timer);
    QObject::connect(timer, &QTimer::timeout, timer, [call = std::move(call)] { call(); });
    timer->start(delay);
    return handle;
}

struct ManualSyncScheduler::Entry final : SyncScheduled {
    std::chrono::milliseconds due{0};
    quint64 order = 0;
    std::function<void()> call;
    bool cancelled = false;
    void cancel() override { cancelled = true; }
};

std::shared_ptr<SyncScheduled> ManualSyncScheduler::after(std::chrono::milliseconds delay, std::function<void()> call)
{
    auto entry = std::make_shared<Entry>();
    entry->due = m_now + delay;
    entry->order = m_sequence++;
    entry->call = std::move(call);
    m_entries.append(entry);
    return entry;
}

void ManualSyncScheduler::advance(std::chrono::milliseconds by)
{
    const auto target = m_now + by;
    for (;;) {
        m_entries.removeIf([](const auto& e) { return e->cancelled; });
        auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
            return a->due != b->due ? a->due < b->due : a->order < b->order;
        });
        if (next == m_entries.end() || (*next)->due > target)
            break;
        // The copy keeps the entry alive once erased. The search starts anew each turn because a
        // call may add entries: from 0, advance(10) runs one due at 4, and a 5 ms wait it adds at
        // 9.
        const auto entry = *next;
        m_entries.erase(next);
        m_now = entry->due;
        entry->cancelled = true;  // a handle kept by the caller reads as spent
        entry->call();
    }
    m_now = target;
}

int ManualSyncScheduler::pending() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return !e->cancelled; }));
}
