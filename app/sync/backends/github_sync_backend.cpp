#include "sync/backends/github_sync_backend.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <bit>
#include <array>
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <qcoro/qcorosignal.h>

#include "platform/foundation/background_task.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/json_limits.h"
#include "sync/backends/backend_common.h"

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("GitHubSyncBackend", text);
}

// Read once, whatever the locale: these are machine texts from the server.
std::optional<double> plainDecimal(const std::optional<QByteArray>& text)
{
    if (!text)
        return std::nullopt;
    // Digits with an optional sign and fraction: no blanks, exponents, "inf" or "nan", so the
    // value is always finite.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    const QString value = QString::fromLatin1(*text);
    if (!pattern.match(value).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double number = QLocale::c().toDouble(value, &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<QJsonObject> jsonObject(const QByteArray& body)
{
    if (!platform::jsonNestingWithin(body))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// The JSON reader's own failures, passed on as they are: they say the answer is not the JSON
// expected, which is no verdict on the sync file.
SyncFailure wrongFormat()
{
    return SyncFailure::message(tr("The data couldn’t be read because it isn’t in the correct format."));
}

SyncFailure missingValue()
{
    return SyncFailure::message(tr("The data couldn’t be read because it is missing."));
}

// An answer past the reading cap: the server's fault, whatever the size of the user's data.
SyncFailure answerTooLarge()
{
    return SyncFailure::message(
        tr("GitHub’s answer was too large to read. Your changes are saved locally; try again later."));
}

// A JSON object answer, or the reader's failure (not JSON, too deeply nested, or not an object).
SyncResult<QJsonObject> readObject(const QByteArray& body)
{
    const auto object = jsonObject(body);
    if (!object)
        return wrongFormat();
    return *object;
}

// A required member of the type the record declares: absent or null is missing, another type
// is the wrong format.
SyncResult<QJsonValue> required(const QJsonObject& object, QLatin1String key, QJsonValue::Type type)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return missingValue();
    if (value.type() != type)
        return wrongFormat();
    return value;
}

std::optional<qint64> integer(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || std::fabs(number) > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(number);
}

// The characters of base64, which the file's text keeps; GitHub breaks it into lines.
constexpr std::array<bool, 256> kBase64Alphabet = [] {
    std::array<bool, 256> in{};
    for (int c = 0; c < 256; ++c)
        in[size_t(c)] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
                        || c == '/' || c == '=';
    return in;
}();

// Where the run of base64 characters that starts at `q` ends: sixteen at a time, as a large
// file's text is one run per line of GitHub's.
const char* alphabetRunEnd(const char* q, const char* end)
{
#ifdef __SSE2__
    for (; end - q >= 16; q += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        // Signed: bytes from 0x80 on are below every range.
        const auto within = [&c](char low, char high) {
            return _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8(char(low - 1))),
                                 _mm_cmplt_epi8(c, _mm_set1_epi8(char(high + 1))));
        };
        __m128i in = _mm_or_si128(_mm_or_si128(within('A', 'Z'), within('a', 'z')), within('0', '9'));
        in = _mm_or_si128(in, _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('+')), _mm_cmpeq_epi8(c, _mm_set1_epi8('/'))));
        in = _mm_or_si128(in, _mm_cmpeq_epi8(c, _mm_set1_epi8('=')));
        if (const unsigned outside = ~unsigned(_mm_movemask_epi8(in)) & 0xFFFF)
            return q + std::countr_zero(outside);
    }
#endif
    while (q < end && kBase64Alphabet[static_cast<unsigned char>(*q)])
        ++q;
    return q;
}

// Base64 characters alone, decoded strictly; none at all from a text that held something else.
std::optional<QByteArray> decodeAlphabet(const QByteArray& alphabet, bool textWasEmpty)
{
    if (alphabet.isEmpty() && !textWasEmpty)
        return std::nullopt;
    return platform::fromBase64Strict(alphabet);
}

// A contents answer split in two: the answer with the file's text emptied ("content":""), and
// that text's base64 characters. Qt's JSON reader copies and converts the text several times,
// which took most of the time of reading a large file; the text is read here in one pass instead
// and the rest of the answer is left to Qt's reader. Only done when the answer is an object with
// one "content" member written plainly and its text holds nothing but base64 characters and
// escaped line breaks: the emptied answer is then valid exactly when the whole one is, and reads
// the same but for that text.
struct SplitAnswer {
    QByteArray rest;
    QByteArray alphabet;
    bool textWasEmpty = true;
};

std::optional<SplitAnswer> splitContent(const QByteArray& body)
{
    const char* const begin = body.constData();
    const char* const end = begin + body.size();
    const char* p = begin;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
        ++p;
    if (p == end || *p != '{')
        return std::nullopt;
    int depth = 0;
    bool keyNext = false;  // the next string is a member name of the answer object itself
    const char* textBegin = nullptr;
    const char* textEnd = nullptr;
    SplitAnswer split;
    for (; p < end; ++p) {
        const char c = *p;
        if (c == '"') {
            const char* q = p + 1;
            bool escaped = false;
            while (q < end && *q != '"') {
                if (*q == '\\') {
                    escaped = true;
                    ++q;
                }
                ++q;
            }
            if (q >= end)
                return std::nullopt;
            if (depth == 1 && keyNext) {
                keyNext = false;
                // A name written with escapes may spell "content" too.
                if (escaped)
                    return std::nullopt;
                if (q - p - 1 == 7 && std::memcmp(p + 1, "content", 7) == 0) {
                    if (textBegin)
                        return std::nullopt;  // twice: which one counts is Qt's reader's to say
                    q = p = q + 1;
                    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == ':'))
                        ++p;
                    if (p == end || *p != '"' || std::count(q, p, ':') != 1)
                        return std::nullopt;
                    textBegin = p + 1;
                    split.alphabet.resize(end - textBegin);
                    char* to = split.alphabet.data();
                    // Runs of base64 characters (GitHub's lines) are copied whole.
                    for (q = textBegin;;) {
                        const char* const run = q;
                        q = alphabetRunEnd(q, end);
                        std::memcpy(to, run, size_t(q - run));
                        to += q - run;
                        if (q >= end)
                            return std::nullopt;
                        if (*q == '"')
                            break;
                        if (*q != '\\' || q + 1 >= end || q[1] != 'n')
                            return std::nullopt;
                        q += 2;
                    }
                    textEnd = q;
                    split.alphabet.truncate(to - split.alphabet.constData());
                    split.textWasEmpty = textEnd == textBegin;
                }
            }
            p = q;
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
            keyNext = depth == 1;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 1) {
            keyNext = true;
        }
    }
    if (!textBegin)
        return std::nullopt;
    split.rest.reserve(body.size() - (textEnd - textBegin));
    split.rest.append(begin, textBegin - begin);
    split.rest.append(textEnd, end - textEnd);
    return split;
}

// The document and its revision from a contents answer, or why it cannot be read.
SyncResult<SyncRemote> readContents(const QByteArray& body, const SyncKnownRecords* known)
{
    const auto split = splitContent(body);
    const auto file = readObject(split ? split->rest : body);
    if (!file)
        return file.failure();
    SyncResult<QJsonValue> fields[] = {
        required(file.value(), QLatin1String("type"), QJsonValue::String),
        required(file.value(), QLatin1String("encoding"), QJsonValue::String),
        required(file.value(), QLatin1String("size"), QJsonValue::Double),
        required(file.value(), QLatin1String("content"), QJsonValue::String),
        required(file.value(), QLatin1String("sha"), QJsonValue::String),
    };
    for (const auto& field : fields)
        if (!field)
            return field.failure();
    const QJsonValue type = fields[0].value();
    const QJsonValue encoding = fields[1].value();
    const QJsonValue content = fields[3].value();
    const QJsonValue sha = fields[4].value();
    // A size that is no whole number is not the integer the record declares.
    const std::optional<qint64> size = integer(fields[2].value());
    if (!size)
        return wrongFormat();
    if (*size > github_sync::kMaximumFileBytes)
        return SyncFailure::tooLarge();
    if (type.toString() != QLatin1String("file") || encoding.toString() != QLatin1String("base64"))
        return SyncFailure::invalidData();
    const auto bytes = split ? decodeAlphabet(split->alphabet, split->textWasEmpty)
                             : github_sync::decodeContent(content.toString().toLatin1());
    if (!bytes)
        return SyncFailure::invalidData();
    auto document = SyncDocument::decode(*bytes, github_sync::kMaximumFileBytes, known);
    if (!document)
        return document.failure();
    return SyncRemote{std::move(document).value(), sha.toString(), std::nullopt};
}

// The upload's body, byte for byte what Qt's JSON writer makes of the object {"message",
// "content", "sha" (with a revision), "branch"}: compact, members in key order. `encoded` is the
// document's text when the caller has it.
SyncResult<QByteArray> uploadBody(const SyncDocument& document, const QByteArray& encoded,
                                  const std::optional<QString>& revision, const QString& branch)
{
    SyncResult<QByteArray> text = encoded;
    if (encoded.isEmpty())
        text = document.encoded();
    else if (encoded.size() > SyncDocument::kMaximumRemoteBytes)
        text = SyncFailure::tooLarge();
    if (!text)
        return text.failure();
    const QByteArray content = platform::toBase64(text.value());
    QByteArray body;
    body.reserve(content.size() + branch.size() * 6 + (revision ? revision->size() * 6 : 0) + 96);
    body += "{\"branch\":";
    appendQtJsonString(body, branch);
    body += ",\"content\":\"";
    body += content;  // base64 needs no escapes
    body += "\",\"message\":\"Sync TamberPlan\"";
    if (revision) {
        body += ",\"sha\":";
        appendQtJsonString(body, *revision);
    }
    body += '}';
    return body;
}

}  // namespace

// MARK: rules

namespace github_sync {

double retryDelaySeconds(const RateLimitHeaders& headers, double nowSeconds)
{
    double delay = kRateLimitFloorSeconds;
    if (const auto retry = plainDecimal(headers.retryAfter))
        delay = std::max(delay, *retry);
    if (const auto reset = plainDecimal(headers.reset))
        delay = std::max(delay, *reset - nowSeconds);
    return sync_backend::retryDelay(delay);
}

std::optional<SyncFailure> classify(int status, const QByteArray& method, bool allowMissing,
                                    const RateLimitHeaders& headers, double nowSeconds)
{
    if (status >= 200 && status <= 299)
        return std::nullopt;
    if (status == 404 && allowMissing)
        return std::nullopt;
    if (status == 401)
        return SyncFailure::credentials();
    if ((status == 409 || status == 422) && method == "PUT")
        return SyncFailure::conflict();
    if (status == 404)
        return SyncFailure::credentials();
    if (status == 403 || status == 429) {
        const bool limited = (headers.remaining && *headers.remaining == "0") || headers.retryAfter.has_value()
                             || status == 429;
        if (limited)
            return SyncFailure::retryLater(
                tr("GitHub is limiting requests. Your changes are saved locally; try again later."),
                retryDelaySeconds(headers, nowSeconds));
        return SyncFailure::credentials();
    }
    return SyncFailure::message(
        tr("GitHub sync failed (HTTP %1). Your changes are saved locally.").arg(QString::number(status)));
}

std::optional<QByteArray> decodeContent(const QByteArray& content)
{
    QByteArray alphabet(content.size(), Qt::Uninitialized);
    char* to = alphabet.data();
    for (const char c : content) {
        if (kBase64Alphabet[static_cast<unsigned char>(c)])
            *to++ = c;
    }
    alphabet.truncate(to - alphabet.constData());
    return decodeAlphabet(alphabet, !content.isEmpty());
}

}  // namespace github_sync

// MARK: backend

struct GitHubSyncBackend::Response {
    int status = 0;
    QByteArray body;
};

GitHubSyncBackend::GitHubSyncBackend(GitHubSyncConfiguration configuration, QString token,
                                     QNetworkAccessManager* session, GitHubEndpoint endpoint,
                                     const platform::Clock* clock)
    : m_configuration(std::move(configuration)),
      m_token(std::move(token)),
      m_endpoint(std::move(endpoint)),
      m_clock(clock),
      m_session(session)
{
    if (!m_session) {
        // A fresh client per backend: no cache, nothing persisted, and its connections end with it.
        m_ownSession = std::make_unique<QNetworkAccessManager>();
        m_ownSession->setCache(nullptr);
        m_ownSession->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        m_ownSession->setAutoDeleteReplies(false);
        m_session = m_ownSession.get();
    }
}

GitHubSyncBackend::~GitHubSyncBackend() = default;

QCoro::Task<SyncResult<GitHubSyncBackend::Response>> GitHubSyncBackend::request(
    QString path, QList<std::pair<QString, QString>> query, QByteArray method, std::optional<QByteArray> body,
    bool allowMissing)
{
    if (m_cancel.isCancelled())
        co_return sync_backend::cancelledFailure();

    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(m_endpoint.host);
    if (m_endpoint.port != 443)
        url.setPort(m_endpoint.port);
    url.setPath(path, QUrl::StrictMode);
    if (!query.isEmpty()) {
        QByteArray text;
        for (const auto& [name, value] : query) {
            if (!text.isEmpty())
                text += '&';
            text += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        }
        url.setQuery(QString::fromLatin1(text), QUrl::StrictMode);
    }
    if (!url.isValid() || url.host() != m_endpoint.host)
        co_return SyncFailure::configuration();

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(m_endpoint.transferTimeout.count()));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_endpoint.caCertificates.isEmpty())
        tls.setCaCertificates(m_endpoint.caCertificates);
    request.setSslConfiguration(tls);
    // The token goes in this one header, to the API host the URL was just checked against.
    request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
    request.setRawHeader("Accept", "application/vnd.github+json");
    request.setRawHeader("X-GitHub-Api-Version", "2022-11-28");
    request.setRawHeader("User-Agent", "TamberPlan");
    if (body)
        request.setRawHeader("Content-Type", "application/json");

    std::unique_ptr<QNetworkReply> reply(body ? m_session->sendCustomRequest(request, method, *body)
                                              : m_session->sendCustomRequest(request, method));
    auto finished = std::make_shared<bool>(false);
    auto timedOut = std::make_shared<bool>(false);
    auto tooLarge = std::make_shared<bool>(false);
    QNetworkReply* raw = reply.get();
    QObject::connect(raw, &QNetworkReply::finished, raw, [finished] { *finished = true; });
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, tooLarge](qint64 received, qint64 total) {
        if (received > github_sync::kMaximumBodyBytes || total > github_sync::kMaximumBodyBytes) {
            *tooLarge = true;
            raw->abort();
        }
    });
    // The transfer timeout restarts with every byte; this one does not.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, raw, [raw, timedOut] {
        *timedOut = true;
        raw->abort();
    });
    deadline.start(m_endpoint.deadline);
    if (!*finished)
        co_await qCoro(raw, &QNetworkReply::finished);
    deadline.stop();

    if (m_cancel.isCancelled())
        co_return sync_backend::cancelledFailure();
    if (*tooLarge)
        co_return answerTooLarge();

    const QNetworkReply::NetworkError error = raw->error();
    // Errors of the connection itself (below 200) and a broken exchange mean the answer, if any,
    // is incomplete: a truncated body must never be read as the file.
    const bool transport = (error != QNetworkReply::NoError && error < 200) || error == QNetworkReply::ProtocolFailure
                           || *timedOut;
    if (transport) {
        if (*timedOut || error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError)
            co_return SyncFailure::message(tr("GitHub did not answer in time. Your changes are saved locally; "
                                              "try again later."));
        if (error == QNetworkReply::SslHandshakeFailedError)
            co_return SyncFailure::message(tr("The connection to GitHub could not be verified as secure, so "
                                              "nothing was sent. Your changes are saved locally."));
        co_return SyncFailure::message(
            tr("GitHub could not be reached. Check your connection; your changes are saved locally."));
    }

    const QVariant statusAttribute = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid())
        co_return SyncFailure::message(tr("GitHub did not return a valid response."));
    const int status = statusAttribute.toInt();

    const auto header = [raw](const char* name) -> std::optional<QByteArray> {
        if (!raw->hasRawHeader(name))
            return std::nullopt;
        return raw->rawHeader(name);
    };
    const github_sync::RateLimitHeaders limits{header("X-RateLimit-Remaining"), header("Retry-After"),
                                               header("X-RateLimit-Reset")};
    const platform::Clock& clock = m_clock ? *m_clock : platform::Clock::system();
    const double now = static_cast<double>(clock.now().toMSecsSinceEpoch()) / 1000.0;
    if (auto failure = github_sync::classify(status, method, allowMissing, limits, now))
        co_return *failure;

    const QByteArray data = raw->read(github_sync::kMaximumBodyBytes + 1);
    if (data.size() > github_sync::kMaximumBodyBytes)
        co_return answerTooLarge();
    co_return Response{status, data};
}

QCoro::Task<SyncResult<SyncRemote>> GitHubSyncBackend::fetch()
{
    if (!m_configuration.isValid() || m_token.isEmpty())
        co_return SyncFailure::configuration();
    m_repositoryWasPrivate = false;

    const QString repositoryPath =
        QStringLiteral("/repos/") + m_configuration.owner + QLatin1Char('/') + m_configuration.repository;
    const auto repository = co_await request(repositoryPath, {}, "GET", std::nullopt, false);
    if (!repository)
        co_return repository.failure();
    const auto object = readObject(repository.value().body);
    if (!object)
        co_return object.failure();
    const auto isPrivate = required(object.value(), QLatin1String("private"), QJsonValue::Bool);
    if (!isPrivate)
        co_return isPrivate.failure();
    const auto defaultBranch = required(object.value(), QLatin1String("default_branch"), QJsonValue::String);
    if (!defaultBranch)
        co_return defaultBranch.failure();
    if (!isPrivate.value().toBool())
        co_return SyncFailure::privateRepositoryRequired();
    m_repositoryWasPrivate = true;
    m_branch = defaultBranch.value().toString();

    // Built before the await: GCC cannot keep QStringLiteral temporaries across a suspension.
    const QString contentsPath = repositoryPath + QStringLiteral("/contents/") + QLatin1String(github_sync::kFileName);
    QList<std::pair<QString, QString>> query{{QStringLiteral("ref"), *m_branch}};
    const auto contents = co_await request(contentsPath, std::move(query), "GET", std::nullopt, true);
    if (!contents)
        co_return contents.failure();
    if (contents.value().status == 404)
        co_return SyncRemote{SyncDocument(), std::nullopt, std::nullopt};

    // Reading a large file is pure work: done on the thread pool, so the window keeps drawing.
    auto read = platform::inBackground([body = contents.value().body, known = m_knownRecords] {
        return readContents(body, known.get());
    });
    co_return co_await std::move(read);
}

QCoro::Task<SyncResult<>> GitHubSyncBackend::save(SyncDocument document, std::optional<QString> revision)
{
    auto saved = saveShared(std::make_shared<const SyncDocument>(std::move(document)), std::move(revision), {});
    co_return co_await std::move(saved);
}

QCoro::Task<SyncResult<>> GitHubSyncBackend::saveShared(std::shared_ptr<const SyncDocument> document,
                                                        std::optional<QString> revision, QByteArray encoded)
{
    if (!m_repositoryWasPrivate || !m_branch)
        co_return SyncFailure::privateRepositoryRequired();

    const QString repositoryPath =
        QStringLiteral("/repos/") + m_configuration.owner + QLatin1Char('/') + m_configuration.repository;
    // Asked again right before the upload: a repository made public since the fetch gets nothing.
    const auto visibility = co_await request(repositoryPath, {}, "GET", std::nullopt, false);
    if (!visibility)
        co_return visibility.failure();
    const auto object = readObject(visibility.value().body);
    if (!object)
        co_return object.failure();
    const auto isPrivate = required(object.value(), QLatin1String("private"), QJsonValue::Bool);
    if (!isPrivate)
        co_return isPrivate.failure();
    if (!isPrivate.value().toBool())
        co_return SyncFailure::privateRepositoryRequired();

    // Encoding the file and the upload's body is pure work, done on the thread pool.
    auto made = platform::inBackground(
        [document = std::move(document), encoded = std::move(encoded), revision, branch = *m_branch] {
            return uploadBody(*document, encoded, revision, branch);
        });
    const auto body = co_await std::move(made);
    if (!body)
        co_return body.failure();

    const QString contentsPath = repositoryPath + QStringLiteral("/contents/") + QLatin1String(github_sync::kFileName);
    const auto put = co_await request(contentsPath, {}, "PUT", body.value(), false);
    if (!put)
        co_return put.failure();
    co_return SyncResult<>();
}
