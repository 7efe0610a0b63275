/*
 * Runs a small HTTPS server on the loopback address that answers like GitHub's API for
 * repositories holding one sync file. incomingConnection sets up TLS on a new socket, serve
 * collects its bytes into whole requests, and answer turns each into a response, from the test's
 * script or from the repositories in memory. serve then sends the response whole or in one of the
 * faulty ways its delivery asks for. A PUT changes the repository that later GETs read, so the
 * order of requests matters.
 */
#include "support/github_stand_in.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>
#include <QUrlQuery>

namespace teststandin {

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder is fixed at build time by a macro; it must hold cert.pem and key.pem.
const QString kTlsDir = QStringLiteral(TAMBER_TEST_TLS_DIR);

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    default: return "Status";
    }
}

}  // namespace

// Names match in any case, as HTTP requires, and the first match wins. A missing header gives an
// empty value, the same as one sent empty.
QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpResponse HttpResponse::json(int status, const QByteArray& body, QList<std::pair<QByteArray, QByteArray>> extra)
{
    HttpResponse response;
    response.status = status;
    response.body = body;
    response.headers = std::move(extra);
    response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json; charset=utf-8"));
    return response;
}

QSslCertificate testCertificate()
{
    return QSslCertificate(readFile(kTlsDir + QStringLiteral("/cert.pem")), QSsl::Pem);
}

QSslKey testKey()
{
    return QSslKey(readFile(kTlsDir + QStringLiteral("/key.pem")), QSsl::Rsa, QSsl::Pem);
}

GitHubStandIn::GitHubStandIn(QByteArray token, QObject* parent) : QTcpServer(parent), m_token(std::move(token))
{
    // Port 0 lets the system choose a free one, so several servers can run at once; the real
    // number is known only after this call.
    listen(QHostAddress::LocalHost, 0);
}

GitHubStandIn::~GitHubStandIn() = default;

// The hash Git gives a blob: SHA-1 over "blob ", the size, a zero byte and the content. For
// "hello" the input starts with "blob 5". Clients must send this value back to replace the file.
QByteArray GitHubStandIn::blobSha(const QByteArray& content)
{
    return QCryptographicHash::hash("blob " + QByteArray::number(content.size()) + '\0' + content,
                                    QCryptographicHash::Sha1)
        .toHex();
}

void GitHubStandIn::incomingConnection(qintptr descriptor)
{
    // Counted before the handshake, so a client that refuses the certificate still counts as a
    // connection.
    ++m_connections;
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(testCertificate());
    socket->setPrivateKey(testKey());
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);  // the server asks no client certificate
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { serve(socket); });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // Buffers are keyed by the socket's address. Dropping the entry with the socket keeps a later
    // socket at the same address from starting with old bytes.
    connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
    // A client that refuses the certificate ends the handshake; nothing is read from it.
    connect(socket, &QSslSocket::sslErrors, socket, [socket] { socket->disconnectFromHost(); });
    // Comes after the certificate, key and handlers are set, because the handshake uses them.
    socket->startServerEncryption();
}

// One read may bring part of a request or several at once. An incomplete request stays in the
// buffer until the next readyRead; complete ones are answered in turn by the loop.
void GitHubStandIn::serve(QSslSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        HttpRequest request;
        // "GET /repos/o/r?ref=main HTTP/1.1" gives the method "GET", the path "/repos/o/r" and the
        // query "ref=main".
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        const QByteArray target = first.value(1);
        const qsizetype q = target.indexOf('?');
        request.path = q < 0 ? target : target.left(q);
        request.query = q < 0 ? QByteArray() : target.mid(q + 1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // The head was split at the line feed, so trimming also removes the carriage return.
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            if (line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = line.mid(colon + 1).trimmed().toLongLong();
        }
        // The 4 is the blank line's "\r\n\r\n": a head of 120 bytes with a body of 30 needs 154.
        // Nothing has been removed yet, so the head is simply parsed again when more arrives.
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        // Recorded before the answer, so refused and unanswered requests are in the list too.
        m_requests.append(request);

        HttpResponse response = answer(request);
        // No byte is sent and the connection stays open, so the client has to run into its own
        // timeout.
        if (response.delivery == HttpResponse::Delivery::hang)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
        for (const auto& [name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        // For a short body, 20 bytes are announced as 120 and the connection is then closed, so
        // the client can tell that the end is missing.
        const qsizetype announced =
            response.body.size() + (response.delivery == HttpResponse::Delivery::shortBody ? 100 : 0);
        head += "Content-Length: " + QByteArray::number(announced) + "\r\n\r\n";
        if (response.delivery == HttpResponse::Delivery::drip) {
            const QByteArray all = head + response.body;
            // Sends one byte every 50 ms, about 10 seconds for 200 bytes. The timer belongs to the
            // socket and ends with it.
            auto* timer = new QTimer(socket);
            // Shared, because the count must live on after this function returns.
            auto sent = std::make_shared<qsizetype>(0);
            connect(timer, &QTimer::timeout, socket, [socket, timer, all, sent] {
                if (*sent >= all.size()) {
                    timer->stop();
                    return;
                }
                socket->write(all.mid((*sent)++, 1));
            });
            timer->start(50);
            return;
        }
        socket->write(head + response.body);
        if (response.delivery == HttpResponse::Delivery::shortBody) {
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
    }
}

HttpResponse GitHubStandIn::answer(const HttpRequest& request)
{
    // The script comes before the token check, so it can replace any answer; when it returns
    // nothing, the normal rules apply.
    if (script) {
        if (auto scripted = script(request))
            return *scripted;
    }
    // An empty token turns this check off.
    if (!m_token.isEmpty() && request.header("Authorization") != "Bearer " + m_token)
        return HttpResponse::json(401, R"({"message":"Bad credentials"})");

    const QList<QByteArray> parts = request.path.split('/');
    // "", "repos", owner, repository[, "contents", file]
    if (parts.size() < 4 || parts[1] != "repos")
        return HttpResponse::json(404, R"({"message":"Not Found"})");
    // Repositories are keyed "owner/repository".
    const auto found = repositories.find(parts[2] + '/' + parts[3]);
    if (found == repositories.end())
        return HttpResponse::json(404, R"({"message":"Not Found"})");
    Repository& repository = found->second;

    if (parts.size() == 4 && request.method == "GET") {
        QJsonObject object{{"private", repository.isPrivate},
                           {"default_branch", QString::fromUtf8(repository.defaultBranch)},
                           {"full_name", QString::fromUtf8(found->first)}};
        return HttpResponse::json(200, QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    if (parts.size() != 6 || parts[4] != "contents" || parts[5] != "tamberplan-sync.json")
        return HttpResponse::json(404, R"({"message":"Not Found"})");

    if (request.method == "GET") {
        const QUrlQuery query(QString::fromLatin1(request.query));
        // A request without a ref compares as empty, so it does not fall back to the default
        // branch.
        if (query.queryItemValue(QStringLiteral("ref"), QUrl::FullyDecoded).toUtf8() != repository.defaultBranch)
            return HttpResponse::json(404, R"({"message":"No commit found for the ref"})");
        if (!repository.file)
            return HttpResponse::json(404, R"({"message":"Not Found"})");
        // GitHub wraps the base64 text in lines of 60 characters.
        const QByteArray encoded = repository.file->toBase64();
        QByteArray wrapped;
        // 130 characters become lines of 60, 60 and 10, each ending in a line feed, so a client
        // must cope with breaks inside the text.
        for (qsizetype i = 0; i < encoded.size(); i += 60)
            wrapped += encoded.mid(i, 60) + '\n';
        QJsonObject object{{"type", "file"},
                           {"encoding", "base64"},
                           {"size", double(repository.file->size())},
                           {"name", "tamberplan-sync.json"},
                           {"content", QString::fromLatin1(wrapped)},
                           {"sha", QString::fromLatin1(blobSha(*repository.file))}};
        return HttpResponse::json(200, QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    if (request.method == "PUT") {
        // A body that is not a JSON object yields an empty one, which the content check below
        // answers with 422.
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        if (body.value("branch").toString().toUtf8() != repository.defaultBranch || !body.value("content").isString())
            return HttpResponse::json(422, R"({"message":"Invalid request"})");
        // The sha guards against overwriting a change the client has not seen: required when the
        // file exists, refused when it does not, and 409 when it names other content.
        const QByteArray sent = body.value("sha").toString().toLatin1();
        if (repository.file && sent.isEmpty())
            return HttpResponse::json(422, R"({"message":"\"sha\" wasn't supplied."})");
        if (!repository.file && !sent.isEmpty())
            return HttpResponse::json(422, R"({"message":"sha does not match"})");
        if (repository.file && sent != blobSha(*repository.file))
            return HttpResponse::json(409, R"({"message":"does not match"})");
        // Without the abort option, characters outside the alphabet would be skipped and altered
        // content stored.
        const auto content =
            QByteArray::fromBase64Encoding(body.value("content").toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!content)
            return HttpResponse::json(422, R"({"message":"content is not valid Base64"})");
        // Taken before the assignment, after which the file always exists; it decides between 201
        // and 200.
        const bool created = !repository.file;
        repository.file = *content;
        QJsonObject answer{{"content", QJsonObject{{"sha", QString::fromLatin1(blobSha(*content))}}}};
        return HttpResponse::json(created ? 201 : 200, QJsonDocument(answer).toJson(QJsonDocument::Compact));
    }
    return HttpResponse::json(404, R"({"message":"Not Found"})");
}

}  // namespace teststandin
