#pragma once
// A local HTTPS server that answers like GitHub's repository and contents endpoints, for the
// sync backend's tests: TLS on 127.0.0.1 with the test certificate made at configure time, blob
// hashes as revisions (a stale or missing hash on upload is refused), and scripted faults.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <functional>
#include <map>
#include <optional>

class QSslSocket;

namespace teststandin {

struct HttpRequest {
    QByteArray method;
    QByteArray path;   // without the query
    QByteArray query;  // without '?'
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const;
};

struct HttpResponse {
    enum class Delivery {
        normal,
        hang,       // never answer
        drip,       // one byte every 50 ms
        shortBody,  // announce more bytes than are sent, then close
    };
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    Delivery delivery = Delivery::normal;

    static HttpResponse json(int status, const QByteArray& body, QList<std::pair<QByteArray, QByteArray>> extra = {});
};

struct Repository {
    bool isPrivate = true;
    QByteArray defaultBranch = "main";
    std::optional<QByteArray> file;  // the bytes of the sync file on the default branch
};

// The test certificate and key (PEM files written at configure time into the build folder).
QSslCertificate testCertificate();
QSslKey testKey();

class GitHubStandIn : public QTcpServer {
    Q_OBJECT
public:
    explicit GitHubStandIn(QByteArray token = {}, QObject* parent = nullptr);
    ~GitHubStandIn() override;

    quint16 port() const { return serverPort(); }

    // owner/repository -> state
    std::map<QByteArray, Repository> repositories;
    // Answers instead of the endpoints when it returns a response.
    std::function<std::optional<HttpResponse>(const HttpRequest&)> script;

    const QList<HttpRequest>& requests() const { return m_requests; }
    int connections() const { return m_connections; }

    static QByteArray blobSha(const QByteArray& content);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void serve(QSslSocket* socket);
    HttpResponse answer(const HttpRequest& request);

    QByteArray m_token;
    QList<HttpRequest> m_requests;
    QHash<QObject*, QByteArray> m_buffers;
    int m_connections = 0;
};

}  // namespace teststandin
