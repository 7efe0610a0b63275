#pragma once
// Waiting for the coordinator: a one-shot call after a delay on the monotonic clock, cancellable.
// The application uses Qt's timers; tests use a manual scheduler and move time by hand.
#include <QList>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

class SyncScheduled {
public:
    virtual ~SyncScheduled() = default;
    // After this the call never runs; cancelling twice or after it ran does nothing.
    virtual void cancel() = 0;
};

class SyncScheduler {
public:
    virtual ~SyncScheduler() = default;
    // Runs `call` on the main thread once `delay` has passed, unless cancelled first.
    virtual std::shared_ptr<SyncScheduled> after(std::chrono::milliseconds delay, std::function<void()> call) = 0;
};

// Single-shot precise timers on the main thread's event loop.
class QtSyncScheduler final : public SyncScheduler {
public:
    std::shared_ptr<SyncScheduled> after(std::chrono::milliseconds delay, std::function<void()> call) override;
};

// Time moves only when told: `advance` runs every call that falls due, in order of due time.
class ManualSyncScheduler final : public SyncScheduler {
public:
    std::shared_ptr<SyncScheduled> after(std::chrono::milliseconds delay, std::function<void()> call) override;
    void advance(std::chrono::milliseconds by);
    std::chrono::milliseconds elapsed() const { return m_now; }
    int pending() const;

private:
    struct Entry;
    std::chrono::milliseconds m_now{0};
    QList<std::shared_ptr<Entry>> m_entries;
    quint64 m_sequence = 0;
};
