#include <gtest/gtest.h>

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <qcoro/qcorotask.h>

#include "support/await_task.h"

#include "platform/foundation/clock.h"
#include "support/github_stand_in.h"
#include "sync/backends/github_sync_backend.h"
#include "exchange_device.h"
#include "sync_fixtures.h"

using namespace synctest;
using teststandin::GitHubStandIn;
using teststandin::HttpRequest;
using teststandin::HttpResponse;
using Case = SyncFailure::Case;

namespace {

const QByteArray kToken = "github_pat_11TESTONLY_7f3a9cQZ_never_shown";
const QByteArray kRepo = "octo-cat/Planner.sync";
const GitHubSyncConfiguration kConfiguration{QStringLiteral("octo-cat"), QStringLiteral("Planner.sync")};
const QString kWrongFormat = QStringLiteral("The data couldn’t be read because it isn’t in the correct format.");
const QString kMissing = QStringLiteral("The data couldn’t be read because it is missing.");
const QString kAnswerTooLarge =
    QStringLiteral("GitHub’s answer was too large to read. Your changes are saved locally; try again later.");

QByteArray tagsDocument(int n)
{
    SyncDocument document;
    (void)document.capture(roots(QStringLiteral(R"({"todoTags":[{"id":"%1","name":"t%2"}]})")
                                     .arg(uuid(n))
                                     .arg(n)
                                     .toUtf8()
                                     .constData()),
                           QStringLiteral("seed"), false, atMillis(10));
    return document.encoded().value();
}

struct Fixture {
    GitHubStandIn server{kToken};
    platform::FixedClock clock{QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC)};
    std::chrono::milliseconds transferTimeout{5000};
    std::chrono::milliseconds deadline{10000};

    Fixture() { server.repositories[kRepo] = teststandin::Repository{}; }

    GitHubEndpoint endpoint(bool trusted = true) const
    {
        GitHubEndpoint endpoint;
        endpoint.host = QStringLiteral("127.0.0.1");
        endpoint.port = server.port();
        if (trusted)
            endpoint.caCertificates = {teststandin::testCertificate()};
        endpoint.transferTimeout = transferTimeout;
        endpoint.deadline = deadline;
        return endpoint;
    }

    std::shared_ptr<GitHubSyncBackend> backend(GitHubSyncConfiguration configuration = kConfiguration,
                                               QByteArray token = kToken, bool trusted = true)
    {
        return std::make_shared<GitHubSyncBackend>(configuration, QString::fromLatin1(token), nullptr,
                                                   endpoint(trusted), &clock);
    }

    teststandin::Repository& repository() { return server.repositories[kRepo]; }

    // Scripts one answer for requests of `method` whose path ends with `suffix`.
    void answer(const QByteArray& method, const QByteArray& suffix, HttpResponse response)
    {
        server.script = [=](const HttpRequest& request) -> std::optional<HttpResponse> {
            if (request.method == method && request.path.endsWith(suffix))
                return response;
            return std::nullopt;
        };
    }
};

SyncResult<SyncRemote> fetch(GitHubSyncBackend& backend)
{
    return testsupport::awaitTask(backend.fetch());
}

SyncResult<> save(GitHubSyncBackend& backend, const SyncDocument& document, std::optional<QString> revision)
{
    return testsupport::awaitTask(backend.save(document, std::move(revision)));
}

}  // namespace

TEST(GitHubSyncConfigurationTest, ValidityAndKeyedJson)
{
    struct Row {
        const char* owner;
        const char* repository;
        bool valid;
    };
    const Row rows[] = {
        {"octo-cat", "Planner.sync_2", true},
        {"a", "b", true},
        {"abcdefghijabcdefghijabcdefghijabcdefghi", "r", true},    // 39
        {"abcdefghijabcdefghijabcdefghijabcdefghij", "r", false},  // 40
        {"", "r", false},
        {"o", "", false},
        {"o", "..", false},
        {"o", ".", false},
        {"o", "...", true},
        {"o", "a/b", false},
        {"o", "a b", false},
        {"o_o", "r", false},
        {"o", "r\n", false},
        {"o\n", "r", false},
    };
    for (const Row& row : rows) {
        const GitHubSyncConfiguration configuration{QString::fromUtf8(row.owner), QString::fromUtf8(row.repository)};
        EXPECT_EQ(configuration.isValid(), row.valid) << row.owner << " / " << row.repository;
    }
    EXPECT_TRUE((GitHubSyncConfiguration{QStringLiteral("o"), QString(100, QLatin1Char('r'))}.isValid()));
    EXPECT_FALSE((GitHubSyncConfiguration{QStringLiteral("o"), QString(101, QLatin1Char('r'))}.isValid()));

    EXPECT_EQ(kConfiguration.toJson(), QByteArray(R"({"owner":"octo-cat","repository":"Planner.sync"})"));
    EXPECT_EQ(GitHubSyncConfiguration::fromJson(kConfiguration.toJson()), kConfiguration);
    EXPECT_EQ(GitHubSyncConfiguration::fromJson(R"({"owner":"o"})"), std::nullopt);
    EXPECT_EQ(GitHubSyncConfiguration::fromJson(R"({"owner":"o","repository":3})"), std::nullopt);
}

TEST(GitHubSyncBackendTest, BadConfigurationOrTokenFailsWithoutARequest)
{
    Fixture f;
    for (const auto& [configuration, token] :
         {std::pair{GitHubSyncConfiguration{QStringLiteral("o"), QStringLiteral("..")}, kToken},
          std::pair{GitHubSyncConfiguration{QString(40, QLatin1Char('o')), QStringLiteral("r")}, kToken},
          std::pair{kConfiguration, QByteArray()}}) {
        auto backend = f.backend(configuration, token);
        const auto fetched = fetch(*backend);
        ASSERT_FALSE(fetched.ok());
        EXPECT_EQ(fetched.failure().kind(), Case::configuration);
        // Nothing fetched, so nothing may be saved either.
        EXPECT_EQ(save(*backend, SyncDocument(), std::nullopt).failure().kind(), Case::privateRepositoryRequired);
    }
    EXPECT_EQ(f.server.connections(), 0);
}

TEST(GitHubSyncBackendTest, FetchAndSaveSpeakTheContentsInterfaceGuardedByTheBlobHash)
{
    Fixture f;
    f.repository().defaultBranch = "trunk&x=1";  // the branch is sent encoded, as one query value
    auto backend = f.backend();

    // No file yet: an empty document without a revision, and an upload without "sha".
    const auto empty = fetch(*backend);
    ASSERT_TRUE(empty.ok()) << empty.failure().errorDescription().toStdString();
    EXPECT_EQ(empty.value().document, SyncDocument());
    EXPECT_EQ(empty.value().revision, std::nullopt);
    EXPECT_EQ(empty.value().accountID, std::nullopt);
    EXPECT_TRUE(backend->repositoryWasPrivate());
    EXPECT_EQ(backend->branch(), QStringLiteral("trunk&x=1"));

    const auto first = SyncDocument::decode(tagsDocument(1), SyncDocument::kMaximumRemoteBytes).value();
    ASSERT_TRUE(save(*backend, first, std::nullopt).ok());
    ASSERT_EQ(f.server.requests().size(), 4);
    const HttpRequest& repositoryGet = f.server.requests()[0];
    const HttpRequest& contentsGet = f.server.requests()[1];
    const HttpRequest& put = f.server.requests()[3];
    EXPECT_EQ(repositoryGet.path, "/repos/octo-cat/Planner.sync");
    EXPECT_EQ(repositoryGet.query, "");
    EXPECT_EQ(contentsGet.path, "/repos/octo-cat/Planner.sync/contents/tamberplan-sync.json");
    EXPECT_EQ(contentsGet.query, "ref=trunk%26x%3D1");
    EXPECT_EQ(f.server.requests()[2].path, "/repos/octo-cat/Planner.sync");  // visibility again before the upload
    EXPECT_EQ(put.method, "PUT");
    for (const HttpRequest& request : f.server.requests()) {
        EXPECT_EQ(request.header("Authorization"), "Bearer " + kToken);
        EXPECT_EQ(request.header("Accept"), "application/vnd.github+json");
        EXPECT_EQ(request.header("X-GitHub-Api-Version"), "2022-11-28");
        EXPECT_EQ(request.header("User-Agent"), "TamberPlan");
        EXPECT_EQ(request.header("Content-Type").isEmpty(), request.method != "PUT");
    }
    const QJsonObject update = QJsonDocument::fromJson(put.body).object();
    EXPECT_EQ(update.value("message").toString(), QStringLiteral("Sync TamberPlan"));
    EXPECT_EQ(update.value("branch").toString(), QStringLiteral("trunk&x=1"));
    EXPECT_FALSE(update.contains("sha"));
    EXPECT_FALSE(update.value("content").toString().contains(QLatin1Char('\n')));
    EXPECT_EQ(f.repository().file, first.encoded().value());

    // The stored file comes back line-wrapped and decodes; its blob hash is the revision.
    const auto stored = fetch(*backend);
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored.value().document, first);
    EXPECT_EQ(stored.value().revision, QString::fromLatin1(GitHubStandIn::blobSha(*f.repository().file)));

    // Another device writes in between: the stale hash and a missing hash both lose as conflicts.
    f.repository().file = tagsDocument(2);
    EXPECT_EQ(save(*backend, first, stored.value().revision).failure().kind(), Case::conflict);
    EXPECT_EQ(save(*backend, first, std::nullopt).failure().kind(), Case::conflict);
    EXPECT_EQ(f.repository().file, tagsDocument(2));
}

TEST(GitHubSyncBackendTest, PublicRepositoryReceivesNothing)
{
    Fixture f;
    f.repository().isPrivate = false;
    auto backend = f.backend();
    EXPECT_EQ(fetch(*backend).failure().kind(), Case::privateRepositoryRequired);
    EXPECT_FALSE(backend->repositoryWasPrivate());
    const auto before = f.server.requests().size();
    EXPECT_EQ(save(*backend, SyncDocument(), std::nullopt).failure().kind(), Case::privateRepositoryRequired);
    EXPECT_EQ(f.server.requests().size(), before);

    // Made public between fetch and save: the visibility check stops the upload.
    f.repository().isPrivate = true;
    auto second = f.backend();
    ASSERT_TRUE(fetch(*second).ok());
    f.repository().isPrivate = false;
    const auto document = SyncDocument::decode(tagsDocument(3), SyncDocument::kMaximumRemoteBytes).value();
    EXPECT_EQ(save(*second, document, std::nullopt).failure().kind(), Case::privateRepositoryRequired);
    for (const HttpRequest& request : f.server.requests())
        EXPECT_NE(request.method, "PUT");
    EXPECT_EQ(f.repository().file, std::nullopt);
}

TEST(GitHubSyncBackendTest, StatusesBecomeTheirFailures)
{
    const qint64 now = 1'800'000'000;
    const QString limited = QStringLiteral("GitHub is limiting requests. Your changes are saved locally; try again later.");
    struct Row {
        const char* name;
        QByteArray method;
        QByteArray pathSuffix;  // which request is answered
        int status;
        QList<std::pair<QByteArray, QByteArray>> headers;
        Case expected;
        double delay;  // for retryLater
        QString text;  // for message
    };
    const QByteArray repo = "/Planner.sync";
    const QByteArray contents = "/tamberplan-sync.json";
    const QList<Row> rows = {
        {"401", "GET", repo, 401, {}, Case::credentials, 0, {}},
        {"403 out of requests", "GET", repo, 403, {{"X-RateLimit-Remaining", "0"}}, Case::retryLater, 60, limited},
        {"403 with requests left", "GET", repo, 403, {{"x-ratelimit-remaining", "5"}}, Case::credentials, 0, {}},
        {"403 with Retry-After", "GET", contents, 403, {{"Retry-After", "120"}}, Case::retryLater, 120, limited},
        {"429 retry 90, reset +30", "GET", repo, 429,
         {{"Retry-After", "90"}, {"X-RateLimit-Reset", QByteArray::number(now + 30)}}, Case::retryLater, 90, limited},
        {"429 retry 30, reset +300", "GET", repo, 429,
         {{"Retry-After", "30"}, {"X-RateLimit-Reset", QByteArray::number(now + 300)}}, Case::retryLater, 300, limited},
        {"429 retry 10", "GET", repo, 429, {{"Retry-After", "10"}}, Case::retryLater, 60, limited},
        {"429 bare", "GET", repo, 429, {}, Case::retryLater, 60, limited},
        {"429 retry inf", "GET", repo, 429, {{"Retry-After", "inf"}}, Case::retryLater, 60, limited},
        {"429 retry 1e308", "GET", repo, 429, {{"Retry-After", "1e308"}}, Case::retryLater, 60, limited},
        {"429 retry as a date", "GET", repo, 429, {{"Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"}}, Case::retryLater,
         60, limited},
        {"429 retry huge", "GET", repo, 429, {{"Retry-After", "99999999999"}}, Case::retryLater, 86400, limited},
        {"429 reset far", "GET", repo, 429, {{"X-RateLimit-Reset", "99999999999999"}}, Case::retryLater, 86400, limited},
        {"404 repository", "GET", repo, 404, {}, Case::credentials, 0, {}},
        {"404 upload", "PUT", contents, 404, {}, Case::credentials, 0, {}},
        {"409 upload", "PUT", contents, 409, {}, Case::conflict, 0, {}},
        {"422 upload", "PUT", contents, 422, {}, Case::conflict, 0, {}},
        {"422 read", "GET", contents, 422, {}, Case::message, 0,
         QStringLiteral("GitHub sync failed (HTTP 422). Your changes are saved locally.")},
        {"409 read", "GET", repo, 409, {}, Case::message, 0,
         QStringLiteral("GitHub sync failed (HTTP 409). Your changes are saved locally.")},
        {"500", "GET", contents, 500, {}, Case::message, 0,
         QStringLiteral("GitHub sync failed (HTTP 500). Your changes are saved locally.")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        f.answer(row.method, row.pathSuffix, HttpResponse::json(row.status, R"({"message":"no"})", row.headers));
        auto backend = f.backend();
        std::optional<SyncFailure> failure;
        const auto fetched = fetch(*backend);
        if (!fetched.ok()) {
            failure = fetched.failure();
        } else {
            const auto document = SyncDocument::decode(tagsDocument(4), SyncDocument::kMaximumRemoteBytes).value();
            const auto saved = save(*backend, document, fetched.value().revision);
            ASSERT_FALSE(saved.ok());
            failure = saved.failure();
        }
        EXPECT_EQ(failure->kind(), row.expected);
        if (row.expected == Case::retryLater) {
            EXPECT_EQ(failure->seconds(), row.delay);
        }
        if (!row.text.isEmpty()) {
            EXPECT_EQ(failure->errorDescription(), row.text);
        }
        EXPECT_EQ(f.repository().file, std::nullopt);
    }
}

TEST(GitHubSyncBackendTest, RedirectsAreAnswersAndAreNeverFollowed)
{
    for (const int status : {301, 302, 307}) {
        SCOPED_TRACE(status);
        Fixture f;
        GitHubStandIn elsewhere;
        elsewhere.repositories[kRepo] = teststandin::Repository{};
        const QByteArray location = "https://127.0.0.1:" + QByteArray::number(elsewhere.port()) + "/repos/" + kRepo;
        f.answer("GET", "/Planner.sync", HttpResponse::json(status, "{}", {{"Location", location}}));
        auto backend = f.backend();
        const auto fetched = fetch(*backend);
        ASSERT_FALSE(fetched.ok());
        EXPECT_EQ(fetched.failure().errorDescription(),
                  QStringLiteral("GitHub sync failed (HTTP %1). Your changes are saved locally.").arg(status));
        EXPECT_EQ(elsewhere.connections(), 0);
    }
}

TEST(GitHubSyncBackendTest, FileRecordsAreCheckedBeforeTheirContent)
{
    const QByteArray valid = tagsDocument(5);
    const QByteArray sha = "0123abcd";
    auto file = [&](QJsonObject changes) {
        QJsonObject object{{"type", "file"},
                           {"encoding", "base64"},
                           {"size", double(valid.size())},
                           {"content", QString::fromLatin1(valid.toBase64())},
                           {"sha", QString::fromLatin1(sha)}};
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (it.value().isNull())
                object.remove(it.key());
            else
                object.insert(it.key(), it.value());
        }
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    };
    struct Row {
        const char* name;
        QByteArray body;
        std::optional<Case> expected;  // nullopt: the document is read
        QString text;                  // the message, when the reader's own failure is shown
    };
    const QList<Row> rows = {
        {"size at the cap", file({{"size", 900000}}), std::nullopt, {}},
        {"size past the cap", file({{"size", 900001}, {"content", "!!"}}), Case::tooLarge, {}},
        {"not a file", file({{"type", "dir"}}), Case::invalidData, {}},
        {"other encoding", file({{"encoding", "utf-8"}}), Case::invalidData, {}},
        {"no base64 at all", file({{"content", "!!!!\n"}}), Case::invalidData, {}},
        {"base64 cut short", file({{"content", "QUJD\nRA"}}), Case::invalidData, {}},
        // What the JSON reader refuses is its own failure, not a verdict on the sync file.
        {"missing sha", file({{"sha", QJsonValue::Null}}), Case::message, kMissing},
        {"fractional size", file({{"size", 1.5}}), Case::message, kWrongFormat},
        {"size as text", file({{"size", "12"}}), Case::message, kWrongFormat},
        {"not JSON", "<html>", Case::message, kWrongFormat},
        {"empty body", "", Case::message, kWrongFormat},
        {"a list", "[]", Case::message, kWrongFormat},
        {"deeply nested", QByteArray(5000, '[') + QByteArray(5000, ']'), Case::message, kWrongFormat},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        f.answer("GET", "/tamberplan-sync.json", HttpResponse::json(200, row.body));
        auto backend = f.backend();
        const auto fetched = fetch(*backend);
        if (!row.expected) {
            ASSERT_TRUE(fetched.ok()) << fetched.failure().errorDescription().toStdString();
            EXPECT_EQ(fetched.value().document.encoded().value(), valid);
            EXPECT_EQ(fetched.value().revision, QString::fromLatin1(sha));
        } else {
            ASSERT_FALSE(fetched.ok());
            EXPECT_EQ(fetched.failure().kind(), *row.expected);
            if (!row.text.isEmpty()) {
                EXPECT_EQ(fetched.failure().errorDescription(), row.text);
            }
        }
    }
}

TEST(GitHubSyncBackendTest, RepositoryAnswersTheReaderRefusesShowItsFailure)
{
    const struct {
        const char* name;
        QByteArray body;
        QString text;
    } rows[] = {
        {"an HTML page", "<!DOCTYPE html><html><body>Sign in</body></html>", kWrongFormat},
        {"private as text", R"({"private":"true","default_branch":"main"})", kWrongFormat},
        {"empty body", "", kWrongFormat},
        {"no default branch", R"({"private":true})", kMissing},
        {"null default branch", R"({"private":true,"default_branch":null})", kMissing},
        {"no private flag", R"({"default_branch":"main"})", kMissing},
        {"a list", "[]", kWrongFormat},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        f.answer("GET", "/Planner.sync", HttpResponse::json(200, row.body));
        auto backend = f.backend();
        const auto fetched = fetch(*backend);
        ASSERT_FALSE(fetched.ok());
        EXPECT_EQ(fetched.failure().kind(), Case::message);
        EXPECT_EQ(fetched.failure().errorDescription(), row.text);
        EXPECT_FALSE(backend->repositoryWasPrivate());

        // The same answer to the visibility check before an upload stops it with the same text.
        Fixture g;
        auto saver = g.backend();
        ASSERT_TRUE(fetch(*saver).ok());
        g.answer("GET", "/Planner.sync", HttpResponse::json(200, row.body));
        const auto saved = save(*saver, SyncDocument(), std::nullopt);
        if (QByteArray(row.name).contains("default branch")) {
            EXPECT_TRUE(saved.ok());  // the visibility answer needs only "private"
            continue;
        }
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.failure().errorDescription(), row.text);
        EXPECT_EQ(g.repository().file, std::nullopt);
    }
}

TEST(GitHubSyncBackendTest, SlowBrokenOrUntrustedServersFailWithinBounds)
{
    const QString late =
        QStringLiteral("GitHub did not answer in time. Your changes are saved locally; try again later.");
    struct Row {
        const char* name;
        HttpResponse response;
        QByteArray pathSuffix;
        std::optional<Case> expected;  // nullopt: a message
        QString text;
    };
    HttpResponse hang;
    hang.delivery = HttpResponse::Delivery::hang;
    HttpResponse drip = HttpResponse::json(200, QByteArray(R"({"private":true,"default_branch":"main"})"));
    drip.delivery = HttpResponse::Delivery::drip;
    HttpResponse cut = HttpResponse::json(200, R"({"private":true,"default_branch":"main"})");
    cut.delivery = HttpResponse::Delivery::shortBody;
    const HttpResponse huge = HttpResponse::json(200, QByteArray(5 * 1024 * 1024, ' ') + "{}");
    const QList<Row> rows = {
        {"hung server", hang, "/Planner.sync", std::nullopt, late},
        {"one byte per 50 ms", drip, "/Planner.sync", std::nullopt, late},
        {"body shorter than announced", cut, "/Planner.sync", std::nullopt,
         QStringLiteral("GitHub could not be reached. Check your connection; your changes are saved locally.")},
        // An answer past the reading cap says so: it is no verdict on the user's data or its size.
        {"oversized repository answer", huge, "/Planner.sync", std::nullopt, kAnswerTooLarge},
        {"oversized contents answer", huge, "/tamberplan-sync.json", std::nullopt, kAnswerTooLarge},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        // Short limits only where the limit is what the row checks: a 5 MB answer on a busy
        // machine (or under a sanitizer) can take longer than 1.5 s to arrive.
        const bool checksTime = row.text == late;
        f.transferTimeout = std::chrono::milliseconds(checksTime ? 400 : 10000);
        f.deadline = std::chrono::milliseconds(checksTime ? 1500 : 30000);
        f.answer("GET", row.pathSuffix, row.response);
        auto backend = f.backend();
        const auto fetched = fetch(*backend);
        ASSERT_FALSE(fetched.ok());
        EXPECT_EQ(fetched.failure().kind(), row.expected.value_or(Case::message));
        if (!row.text.isEmpty()) {
            EXPECT_EQ(fetched.failure().errorDescription(), row.text);
        }
    }

    // A certificate the client does not trust: the handshake fails and no request is made.
    Fixture f;
    auto backend = f.backend(kConfiguration, kToken, false);
    const auto fetched = fetch(*backend);
    ASSERT_FALSE(fetched.ok());
    EXPECT_EQ(fetched.failure().errorDescription(),
              QStringLiteral("The connection to GitHub could not be verified as secure, so nothing was sent. Your "
                             "changes are saved locally."));
    EXPECT_TRUE(f.server.requests().isEmpty());
}

TEST(GitHubSyncBackendTest, TokenTravelsOnlyInTheAuthorizationHeader)
{
    QStringList messages;
    static QStringList* sink = nullptr;
    sink = &messages;
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        sink->append(text);
    });

    QStringList texts;
    QList<HttpRequest> requests;
    const QList<std::pair<QByteArray, HttpResponse>> faults = {
        {"/Planner.sync", HttpResponse::json(401, R"({"message":"Bad credentials"})")},
        {"/Planner.sync", HttpResponse::json(429, "{}", {{"Retry-After", "inf"}})},
        {"/tamberplan-sync.json", HttpResponse::json(200, R"({"type":"file"})")},
        {"/tamberplan-sync.json", HttpResponse::json(302, "{}", {{"Location", "https://example.invalid/"}})},
        {"/none", HttpResponse()},
    };
    for (const auto& [suffix, response] : faults) {
        Fixture f;
        f.answer("GET", suffix, response);
        auto backend = f.backend();
        const auto fetched = fetch(*backend);
        if (fetched.ok()) {
            const auto document = SyncDocument::decode(tagsDocument(6), SyncDocument::kMaximumRemoteBytes).value();
            const auto saved = save(*backend, document, fetched.value().revision);
            if (!saved.ok())
                texts.append(saved.failure().errorDescription());
        } else {
            texts.append(fetched.failure().errorDescription());
        }
        requests += f.server.requests();
    }
    qInstallMessageHandler(previous);

    int authorizations = 0;
    for (const HttpRequest& request : requests) {
        EXPECT_FALSE((request.path + request.query + request.body).contains(kToken));
        for (const auto& [name, value] : request.headers) {
            if (name.compare("Authorization", Qt::CaseInsensitive) == 0)
                ++authorizations;
            else
                EXPECT_FALSE(value.contains(kToken)) << name.constData();
        }
    }
    EXPECT_EQ(authorizations, requests.size());
    EXPECT_GE(texts.size(), 4);
    for (const QString& text : texts + messages)
        EXPECT_FALSE(text.contains(QString::fromLatin1(kToken))) << text.toStdString();
    for (const auto location : {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation,
                                QStandardPaths::GenericCacheLocation}) {
        QDirIterator files(QStandardPaths::writableLocation(location), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_FALSE(file.readAll().contains(kToken)) << file.fileName().toStdString();
        }
    }
}

TEST(GitHubSyncBackendTest, TwoDevicesConvergeThroughTheRepository)
{
    Fixture f;
    ExchangeDevice phone(QStringLiteral("phone"));
    ExchangeDevice laptop(QStringLiteral("laptop"));
    phone.change(R"({"todoTags":[{"id":"ABCDEF00-0000-4000-8000-000000000001","name":"phone"}]})");
    laptop.change(R"({"todoItems":[{"id":"ABCDEF00-0000-4000-8000-000000000002","title":"Essay","isCompleted":false}]})");

    EXPECT_EQ(phone.exchange(f.backend()).kind, SyncOutcome::Kind::finished);
    EXPECT_EQ(laptop.exchange(f.backend()).kind, SyncOutcome::Kind::finished);
    EXPECT_EQ(phone.exchange(f.backend()).kind, SyncOutcome::Kind::finished);
    EXPECT_EQ(phone.local, laptop.local);
    EXPECT_TRUE(phone.local.snapshot().contains(QStringLiteral("todoTags")));
    EXPECT_TRUE(phone.local.snapshot().contains(QStringLiteral("todoItems")));
    EXPECT_EQ(SyncDocument::decode(*f.repository().file, SyncDocument::kMaximumRemoteBytes).value(), phone.local);
}

TEST(GitHubSyncBackendTest, CancelledExchangeMakesNoFurtherRequest)
{
    Fixture f;
    f.repository().file = tagsDocument(7);
    auto backend = f.backend();
    SyncCancelToken cancel;
    backend->setCancelToken(cancel);
    // The exchange is cancelled while the repository answer is on its way.
    f.server.script = [cancel](const HttpRequest&) -> std::optional<HttpResponse> {
        cancel.cancel();
        return std::nullopt;
    };
    ExchangeDevice device(QStringLiteral("phone"));
    device.change(R"({"todoTags":[{"id":"ABCDEF00-0000-4000-8000-000000000009","name":"kept"}]})");
    const SyncDocument before = device.local;
    auto current = [&]() -> SyncResult<SyncDocument> { return device.local; };
    auto accept = [&](const SyncDocument& merged, const std::optional<QString>&) -> SyncResult<> {
        device.local = merged;
        return {};
    };
    const SyncOutcome outcome = testsupport::awaitTask(
        SyncExchange::run(backend, device.name, current, accept, cancel, &device.clock));
    EXPECT_EQ(outcome.kind, SyncOutcome::Kind::cancelled);
    EXPECT_EQ(f.server.requests().size(), 1);
    EXPECT_EQ(device.local, before);
    EXPECT_EQ(f.repository().file, tagsDocument(7));
}

// The file's text is taken straight from the answer only where that is sure to read as Qt's
// reader reads the whole answer; every other form of the answer reads as before.
TEST(GitHubSyncBackendTest, ContentsAnswersOfEveryFormReadAsQtsReaderReadsThem)
{
    const QByteArray document = tagsDocument(3);
    const QByteArray other = tagsDocument(4);
    const QByteArray base64 = document.toBase64();
    QByteArray lines;  // as GitHub sends it: lines of 60 characters, each ended by "\n"
    for (qsizetype i = 0; i < base64.size(); i += 60)
        lines += base64.mid(i, 60) + "\\n";
    const QByteArray rest = R"("type":"file","encoding":"base64","size":)" + QByteArray::number(document.size())
                            + R"(,"sha":"abc")";
    const auto answer = [&](const QByteArray& content) { return "{" + rest + R"(,"content":")" + content + "\"}"; };
    const QByteArray bodies[] = {
        answer(lines),
        answer(QByteArray(base64).replace("/", "\\/")),                        // escaped solidus
        answer(QByteArray(lines).replace("\\n", "\\r\\n")),                    // other line breaks
        " \n" + answer(lines) + "\n",                                           // blanks around
        "{" + rest + R"(,"cont\u0065nt":")" + base64 + "\"}",                   // a name with an escape
        "{" + rest + R"(,"content":"QUJD","content":")" + base64 + "\"}",       // twice
        "{" + rest + R"(,"content":")" + base64 + R"(","content":"QUJD"})",     // twice, the other way
        "{" + rest + R"(,"content":")" + other.toBase64() + R"(","_links":{"content":")" + base64 + "\"}}",
        "{" + rest + R"(,"content":")" + base64 + R"(","x":["content",")" + other.toBase64() + "\"]}",
        "{" + rest + R"(,"content" : ")" + base64 + "\"}",                     // blanks around the colon
        answer(lines + "!"),                                                    // outside the alphabet
        answer("\\n\\n"),                                                       // nothing but breaks
        answer(""),                                                              // empty
        "{" + rest + R"(,"content":")" + base64,                                // cut short
    };
    QList<QByteArray> all(std::begin(bodies), std::end(bodies));
    // A character just outside each range of the alphabet, at places across a line.
    for (const char c : {'@', '[', '`', '{', '.', ':', '*', '>', ' '}) {
        for (const qsizetype at : {0, 15, 16, 17, 31, 59}) {
            QByteArray changed = lines;
            changed[at] = c;
            all.append(answer(changed));
        }
    }
    for (const QByteArray& body : all) {
        SCOPED_TRACE(body.left(120).constData());
        // What reading the whole answer with Qt's reader gives.
        const QJsonDocument json = QJsonDocument::fromJson(body);
        std::optional<SyncDocument> expected;
        if (json.isObject()) {
            const QString content = json.object().value(QStringLiteral("content")).toString();
            QByteArray alphabet;
            for (const char c : content.toLatin1()) {
                if (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=')
                    alphabet += c;
            }
            const auto bytes = QByteArray::fromBase64Encoding(alphabet, QByteArray::AbortOnBase64DecodingErrors);
            if (bytes && !(alphabet.isEmpty() && !content.isEmpty())) {
                if (const auto decoded = SyncDocument::decode(*bytes, github_sync::kMaximumFileBytes))
                    expected = decoded.value();
            }
        }
        Fixture f;
        f.answer("GET", "/tamberplan-sync.json", HttpResponse::json(200, body));
        auto backend = f.backend();
        const auto fetched = fetch(*backend);
        ASSERT_EQ(fetched.ok(), expected.has_value())
            << (fetched.ok() ? "read" : fetched.failure().errorDescription().toStdString());
        if (expected) {
            EXPECT_EQ(fetched.value().document, *expected);
        }
    }
}
