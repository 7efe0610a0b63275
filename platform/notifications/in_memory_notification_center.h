#pragma once
// A notification centre held in memory, for tests and previews. It records what was asked of it,
// can refuse additions, and can suspend at every call so that overlapping runs interleave.
#include <QHash>
#include <QList>
#include <functional>

#include "platform/notifications/notification_center.h"

namespace platform {

class InMemoryNotificationCenter final : public NotificationCenter {
public:
    explicit InMemoryNotificationCenter(AuthorizationStatus status = AuthorizationStatus::authorized)
        : m_status(status)
    {
    }

    QCoro::Task<QList<NotificationRequest>> pendingRequests() override;
    QCoro::Task<> removePendingRequests(QStringList identifiers) override;
    QCoro::Task<AuthorizationStatus> authorizationStatus() override;
    QCoro::Task<std::optional<bool>> requestAuthorization(AuthorizationOptions options) override;
    QCoro::Task<bool> add(NotificationRequest request) override;

    // Pending requests in the order they were first added.
    QList<NotificationRequest> pending() const { return m_pending; }
    QStringList pendingIdentifiers() const;
    std::optional<NotificationRequest> pendingRequest(const QString& identifier) const;
    void setPending(QList<NotificationRequest> requests) { m_pending = std::move(requests); }

    void setStatus(AuthorizationStatus status) { m_status = status; }
    AuthorizationStatus status() const { return m_status; }
    // What the user answers when asked; nullopt makes the request fail.
    void setPromptAnswer(std::optional<bool> answer) { m_promptAnswer = answer; }
    int promptCount() const { return m_promptCount; }
    AuthorizationOptions lastPromptOptions() const { return m_lastPromptOptions; }
    // Additions for which this answers true fail.
    void setAddFailure(std::function<bool(const NotificationRequest&)> fails) { m_addFails = std::move(fails); }
    // Every removal issued, in order (empty lists included), and every addition tried.
    QList<QStringList> removals() const { return m_removals; }
    QList<NotificationRequest> additions() const { return m_additions; }
    void clearLog();
    // Each call waits this many milliseconds on the event loop before it acts (0: acts at once).
    void setLatencyMs(int ms) { m_latencyMs = ms; }

    // Hands a request to the presentation delegate as if it had just arrived; what it answers.
    PresentationOptions arrive(const NotificationRequest& request) const { return presentationOptions(request); }

private:
    QCoro::Task<> pause();

    AuthorizationStatus m_status;
    std::optional<bool> m_promptAnswer = true;
    int m_promptCount = 0;
    AuthorizationOptions m_lastPromptOptions;
    std::function<bool(const NotificationRequest&)> m_addFails;
    QList<NotificationRequest> m_pending;
    QList<QStringList> m_removals;
    QList<NotificationRequest> m_additions;
    int m_latencyMs = 0;
};

}  // namespace platform
