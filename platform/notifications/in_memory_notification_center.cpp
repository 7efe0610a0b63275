/*
 * Answers notification calls from plain lists instead of a desktop service. Each coroutine first
 * awaits the shared pause and then runs to its end without suspending again, so it acts on the
 * state found after the wait, not at the call. Calls that overlap can therefore see each other's
 * changes, but none sees another half done.
 */
#include "platform/notifications/in_memory_notification_center.h"

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace platform {

QCoro::Task<> InMemoryNotificationCenter::pause()
{
    // At 0 nothing suspends, so a call has finished by the time its task is returned.
    if (m_latencyMs > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(m_latencyMs));
}

QCoro::Task<QList<NotificationRequest>> InMemoryNotificationCenter::pendingRequests()
{
    co_await pause();
    // A copy made here: QCoro moves whatever co_return names, a member included.
    QList<NotificationRequest> copy = m_pending;
    co_return copy;
}

QCoro::Task<> InMemoryNotificationCenter::removePendingRequests(QStringList identifiers)
{
    co_await pause();
    m_removals.append(identifiers);
    m_pending.removeIf([&](const NotificationRequest& r) { return identifiers.contains(r.identifier); });
}

QCoro::Task<AuthorizationStatus> InMemoryNotificationCenter::authorizationStatus()
{
    co_await pause();
    co_return m_status;
}

QCoro::Task<std::optional<bool>> InMemoryNotificationCenter::requestAuthorization(AuthorizationOptions options)
{
    co_await pause();
    // Only an undetermined status counts as a prompt. A nullopt answer leaves it undetermined, so
    // the next request prompts and counts again.
    if (m_status != AuthorizationStatus::notDetermined)
        co_return allowsNotifications(m_status);
    ++m_promptCount;
    m_lastPromptOptions = options;
    if (!m_promptAnswer)
        co_return std::nullopt;
    m_status = *m_promptAnswer ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
    co_return *m_promptAnswer;
}

QCoro::Task<bool> InMemoryNotificationCenter::add(NotificationRequest request)
{
    co_await pause();
    // Logged before the refusal check, and copied because the request is moved from below.
    m_additions.append(request);
    if (m_addFails && m_addFails(request))
        co_return false;
    for (auto& existing : m_pending) {
        if (existing.identifier == request.identifier) {
            // Replaced in place: adding A, B, then A again leaves the order A, B.
            existing = std::move(request);
            co_return true;
        }
    }
    m_pending.append(std::move(request));
    co_return true;
}

QStringList InMemoryNotificationCenter::pendingIdentifiers() const
{
    QStringList ids;
    for (const auto& r : m_pending)
        ids.append(r.identifier);
    return ids;
}

std::optional<NotificationRequest> InMemoryNotificationCenter::pendingRequest(const QString& identifier) const
{
    for (const auto& r : m_pending)
        if (r.identifier == identifier)
            return r;
    return std::nullopt;
}

void InMemoryNotificationCenter::clearLog()
{
    // Pending requests and the prompt count stay.
    m_removals.clear();
    m_additions.clear();
}

}  // namespace platform
