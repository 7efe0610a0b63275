#pragma once
// The sync document as one file of a private GitHub repository, read and written over the
// GitHub REST interface with the user's fine-grained token. The file's blob hash is the
// revision: an upload guarded by a stale hash fails as a conflict. Never follows a redirect,
// keeps no cache, verifies TLS and sends the token nowhere but the API host.
#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "sync/model/sync_exchange.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace platform {
class Clock;
}

struct GitHubSyncConfiguration {
    QString owner;
    QString repository;

    // Owner: 1–39 letters, digits or hyphens. Repository: 1–100 letters, digits, '.', '_' or
    // '-', and neither "." nor "..". Nothing is trimmed or lower-cased.
    bool isValid() const;

    // Keyed JSON: "owner", then "repository"; both required when reading.
    QByteArray toJson() const;
    static std::optional<GitHubSyncConfiguration> fromJson(const QByteArray& json);

    friend bool operator==(const GitHubSyncConfiguration&, const GitHubSyncConfiguration&) = default;
};

// Where requests go and which certificates are trusted. The application always uses the
// defaults; only tests point it at a local server with their own authority.
struct GitHubEndpoint {
    QString host = QStringLiteral("api.github.com");
    quint16 port = 443;
    QList<QSslCertificate> caCertificates;  // empty: the system's authorities
    // No data for this long ends the request, and so does the whole request taking this long
    // (a server that drips one byte at a time cannot keep it open).
    std::chrono::milliseconds transferTimeout{60000};
    std::chrono::milliseconds deadline{60000};
};

// The pure rules of the exchange with GitHub, for the backend and its tests.
namespace github_sync {

inline constexpr const char* kFileName = "tamberplan-sync.json";
inline constexpr qint64 kMaximumFileBytes = 900000;
inline constexpr double kRateLimitFloorSeconds = 60;
// Bodies larger than this are not read: nothing GitHub sends for one small file comes close.
inline constexpr qint64 kMaximumBodyBytes = 4 * 1024 * 1024;

// The headers that decide rate limiting, looked up without regard to case by the caller.
struct RateLimitHeaders {
    std::optional<QByteArray> remaining;   // X-RateLimit-Remaining
    std::optional<QByteArray> retryAfter;  // Retry-After
    std::optional<QByteArray> reset;       // X-RateLimit-Reset
};

// Seconds to wait: the largest of 60, Retry-After and the reset time minus `nowSeconds`. Only
// finite plain decimals count, and the result is clamped so that now + delay stays a valid date.
double retryDelaySeconds(const RateLimitHeaders& headers, double nowSeconds);

// The failure for an HTTP answer, or nullopt when it is a success for the caller.
std::optional<SyncFailure> classify(int status, const QByteArray& method, bool allowMissing,
                                    const RateLimitHeaders& headers, double nowSeconds);

// Base64 as GitHub sends it: characters outside the alphabet (its line breaks) are dropped,
// then the rest must decode strictly.
std::optional<QByteArray> decodeContent(const QByteArray& content);

}  // namespace github_sync

class GitHubSyncBackend final : public SyncBackend {
public:
    // `session` absent: the backend builds its own client (no cache, no cookies kept). A given
    // client is used as is but every request still refuses redirects and cached data.
    GitHubSyncBackend(GitHubSyncConfiguration configuration, QString token,
                      QNetworkAccessManager* session = nullptr, GitHubEndpoint endpoint = {},
                      const platform::Clock* clock = nullptr);
    ~GitHubSyncBackend() override;

    QCoro::Task<SyncResult<SyncRemote>> fetch() override;
    QCoro::Task<SyncResult<>> save(SyncDocument document, std::optional<QString> revision) override;
    QCoro::Task<SyncResult<>> saveShared(std::shared_ptr<const SyncDocument> document, std::optional<QString> revision,
                                         QByteArray encoded) override;

    // Checked before each request is built and again when its answer arrives.
    void setCancelToken(SyncCancelToken token) { m_cancel = std::move(token); }

    const GitHubSyncConfiguration& configuration() const { return m_configuration; }
    const std::optional<QString>& branch() const { return m_branch; }
    bool repositoryWasPrivate() const { return m_repositoryWasPrivate; }

private:
    struct Response;
    QCoro::Task<SyncResult<Response>> request(QString path, QList<std::pair<QString, QString>> query,
                                              QByteArray method, std::optional<QByteArray> body,
                                              bool allowMissing);

    GitHubSyncConfiguration m_configuration;
    QString m_token;
    GitHubEndpoint m_endpoint;
    const platform::Clock* m_clock;
    std::unique_ptr<QNetworkAccessManager> m_ownSession;
    QNetworkAccessManager* m_session;
    std::optional<QString> m_branch;
    bool m_repositoryWasPrivate = false;
    SyncCancelToken m_cancel;
};
