/*
 * Waits for a wall-clock instant on a timerfd whose descriptor a socket notifier watches in the
 * event loop: start() arms it and onReadable() turns its expiry into timeout(). When no descriptor
 * could be created, a single-shot QTimer stands in and may fire before the instant, so the owner
 * compares the time and calls start() again.
 */
#include "wall_clock_timer.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

WallClockTimer::WallClockTimer(QObject* parent) : QObject(parent)
{
    m_fallback.setSingleShot(true);
    connect(&m_fallback, &QTimer::timeout, this, &WallClockTimer::timeout);
    m_fd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &WallClockTimer::onReadable);
    }
}

WallClockTimer::~WallClockTimer()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void WallClockTimer::start(const QDateTime& at)
{
    if (m_fd < 0) {
        const qint64 wait = QDateTime::currentDateTimeUtc().msecsTo(at);
        m_fallback.start(int(std::clamp<qint64>(wait, 0, kFallbackLongestWaitMs)));
        return;
    }
    // An instant already gone still fires at once; zero would disarm the timer instead.
    const qint64 ms = std::max<qint64>(at.toMSecsSinceEpoch(), 1);
    itimerspec spec{};
    // Whole seconds and the rest in nanoseconds, which must stay below one billion: 1500 ms
    // becomes 1 s and 500,000,000 ns.
    spec.it_value.tv_sec = time_t(ms / 1000);
    spec.it_value.tv_nsec = long(ms % 1000) * 1'000'000L;
    ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr);
}

void WallClockTimer::stop()
{
    m_fallback.stop();
    if (m_fd >= 0) {
        itimerspec none{};
        ::timerfd_settime(m_fd, 0, &none, nullptr);
    }
}

void WallClockTimer::onReadable()
{
    std::uint64_t expirations = 0;
    // Reading also clears the descriptor's readable state; left unread, it would keep waking the
    // notifier.
    const ssize_t n = ::read(m_fd, &expirations, sizeof expirations);
    // ECANCELED: the clock was set (or the machine resumed); either way the owner re-checks.
    if (n == ssize_t(sizeof expirations) || (n < 0 && errno == ECANCELED))
        emit timeout();
}
