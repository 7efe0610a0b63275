#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>

#include <qcoro/qcorotask.h>

#include "support/await_task.h"

#include "platform/keychain/keychain.h"
#include "sync/backends/sync_credential_store.h"

namespace {

using Operation = SyncKeychainFailure::Operation;
using platform::KeychainError;
using platform::KeychainReply;

// An in-memory secret store whose next answer can be forced.
class FakeKeychainJobs final : public platform::KeychainJobs {
public:
    QHash<QString, QByteArray> items;  // service + '\n' + account
    std::optional<KeychainError> nextError;

    QCoro::Task<KeychainReply> read(QString service, QString account) override
    {
        if (auto error = takeError())
            co_return KeychainReply{*error, {}};
        const auto found = items.constFind(service + QLatin1Char('\n') + account);
        if (found == items.cend())
            co_return KeychainReply{KeychainError::entryNotFound, {}};
        co_return KeychainReply{KeychainError::none, *found};
    }
    QCoro::Task<KeychainReply> write(QString service, QString account, QByteArray data) override
    {
        if (auto error = takeError())
            co_return KeychainReply{*error, {}};
        items.insert(service + QLatin1Char('\n') + account, data);
        co_return KeychainReply{};
    }
    QCoro::Task<KeychainReply> remove(QString service, QString account) override
    {
        if (auto error = takeError())
            co_return KeychainReply{*error, {}};
        if (!items.remove(service + QLatin1Char('\n') + account))
            co_return KeychainReply{KeychainError::entryNotFound, {}};
        co_return KeychainReply{};
    }

private:
    std::optional<KeychainError> takeError() { return std::exchange(nextError, std::nullopt); }
};

const QString kAccount = QStringLiteral("github:octo-cat/planner");
const QString kToken = QStringLiteral("github_pat_11KEYCHAINTEST_b9e2_never_on_disk");
const QByteArray kInvalidUtf8("\xff\xfe token \xc3", 10);

}  // namespace

TEST(SyncKeychainFailureTest, DescriptionsNameTheCallTheSignedStatusAndTheHint)
{
    const QString denied = QStringLiteral("Keychain access was denied or canceled. Allow access, then try again.");
    const QString generic = QStringLiteral("Try again after unlocking your device.");
    struct Row {
        Operation operation;
        qint32 status;
        QString expected;
    };
    const QList<Row> rows = {
        {Operation::read, -25308,
         QStringLiteral("The GitHub token could not be read from Keychain (error -25308). Unlock your device or "
                        "Keychain, then try again.")},
        {Operation::save, -34018,
         QStringLiteral("The GitHub token could not be saved to Keychain (error -34018). This Mac build is missing "
                        "Keychain permissions. Install a provisioned build signed by your Apple Developer team.")},
        {Operation::remove, -25293, QStringLiteral("The GitHub token could not be removed from Keychain (error -25293). ") + denied},
        {Operation::save, -128, QStringLiteral("The GitHub token could not be saved to Keychain (error -128). ") + denied},
        {Operation::save, -25299, QStringLiteral("The GitHub token could not be saved to Keychain (error -25299). ") + generic},
        {Operation::read, 7, QStringLiteral("The GitHub token could not be read from Keychain (error 7). ") + generic},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SyncKeychainFailure(row.operation, row.status).errorDescription(), row.expected);

    for (const Operation operation : {Operation::read, Operation::save, Operation::remove})
        EXPECT_EQ(SyncKeychainFailure::fromRawValue(SyncKeychainFailure::rawValue(operation)), operation);
    EXPECT_EQ(SyncKeychainFailure::fromRawValue(QStringLiteral("Read")), std::nullopt);
    EXPECT_EQ(SyncKeychainFailure::fromRawValue(QStringLiteral("delete")), std::nullopt);
    EXPECT_NE(SyncKeychainFailure(Operation::read, -128), SyncKeychainFailure(Operation::save, -128));
}

TEST(SyncCredentialStoreTest, SecretStoreErrorsMapToStatusesAndFailures)
{
    // The one mapping table: not-found is absence, the two denials keep their statuses, and
    // everything else is one status of ours with the generic hint.
    struct Row {
        KeychainError error;
        qint32 status;
    };
    const QList<Row> rows = {
        {KeychainError::none, 0},
        {KeychainError::entryNotFound, -25300},
        {KeychainError::accessDeniedByUser, -128},
        {KeychainError::accessDenied, -25293},
        {KeychainError::couldNotDeleteEntry, platform::keychain_status::unavailable},
        {KeychainError::noBackendAvailable, platform::keychain_status::unavailable},
        {KeychainError::notImplemented, platform::keychain_status::unavailable},
        {KeychainError::otherError, platform::keychain_status::unavailable},
    };
    for (const Row& row : rows)
        EXPECT_EQ(platform::keychainStatus(row.error), row.status) << int(row.error);

    FakeKeychainJobs jobs;
    for (const Row& row : rows) {
        if (row.error == KeychainError::none || row.error == KeychainError::entryNotFound)
            continue;
        jobs.nextError = row.error;
        const auto read = testsupport::awaitTask(SyncCredentialStore::read(kAccount, &jobs));
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(*read.failure().keychain(), SyncKeychainFailure(Operation::read, row.status));
        jobs.nextError = row.error;
        EXPECT_EQ(*testsupport::awaitTask(SyncCredentialStore::save(kToken, kAccount, &jobs)).failure().keychain(),
                  SyncKeychainFailure(Operation::save, row.status));
        jobs.nextError = row.error;
        EXPECT_EQ(*testsupport::awaitTask(SyncCredentialStore::remove(kAccount, &jobs)).failure().keychain(),
                  SyncKeychainFailure(Operation::remove, row.status));
    }
    EXPECT_TRUE(jobs.items.isEmpty());

    // Not found: absent on read, done on remove.
    const auto absent = testsupport::awaitTask(SyncCredentialStore::read(kAccount, &jobs));
    ASSERT_TRUE(absent.ok());
    EXPECT_EQ(absent.value(), std::nullopt);
    EXPECT_TRUE(testsupport::awaitTask(SyncCredentialStore::remove(kAccount, &jobs)).ok());

    // Bytes that are not UTF-8 ask the user to save the token again.
    jobs.items.insert(QString::fromLatin1(SyncCredentialStore::kService) + QLatin1Char('\n') + kAccount, kInvalidUtf8);
    const auto undecodable = testsupport::awaitTask(SyncCredentialStore::read(kAccount, &jobs));
    ASSERT_FALSE(undecodable.ok());
    ASSERT_NE(undecodable.failure().sync(), nullptr);
    EXPECT_EQ(undecodable.failure().errorDescription(),
              QStringLiteral("The saved GitHub token could not be decoded. Save it again."));
}

// Against a real Secret Service (gnome-keyring in a private session; see
// tests/support/run_with_secret_service, which ctest uses).
class SecretServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("TAMBER_SECRET_SERVICE") != QLatin1String("required"))
            GTEST_SKIP() << "run through tests/support/run_with_secret_service";
    }

    // Items the service holds for one account of our service.
    static int itemCount(const QString& account)
    {
        QDBusInterface service(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                               QStringLiteral("org.freedesktop.Secret.Service"));
        QMap<QString, QString> attributes{{QStringLiteral("server"), QString::fromLatin1(SyncCredentialStore::kService)},
                                          {QStringLiteral("user"), account}};
        QDBusMessage reply = service.call(QStringLiteral("SearchItems"), QVariant::fromValue(attributes));
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        if (reply.arguments().size() != 2)
            return -1;
        const auto paths = [](const QVariant& value) {
            if (value.canConvert<QDBusArgument>())
                return qdbus_cast<QList<QDBusObjectPath>>(value.value<QDBusArgument>()).size();
            return value.value<QList<QDBusObjectPath>>().size();
        };
        return int(paths(reply.arguments()[0]) + paths(reply.arguments()[1]));
    }

    static std::optional<QString> read(const QString& account)
    {
        const auto result = testsupport::awaitTask(SyncCredentialStore::read(account));
        EXPECT_TRUE(result.ok()) << result.failure().errorDescription().toStdString();
        return result.ok() ? result.value() : std::nullopt;
    }
};

TEST_F(SecretServiceTest, OneItemPerAccountSavedReadAndRemoved)
{
    qDBusRegisterMetaType<QMap<QString, QString>>();
    const QString other = QStringLiteral("github:octo-cat/second");
    EXPECT_EQ(read(kAccount), std::nullopt);
    EXPECT_EQ(itemCount(kAccount), 0);

    ASSERT_TRUE(testsupport::awaitTask(SyncCredentialStore::save(QStringLiteral("first"), kAccount)).ok());
    ASSERT_TRUE(testsupport::awaitTask(SyncCredentialStore::save(kToken, kAccount)).ok());
    EXPECT_EQ(read(kAccount), kToken);
    EXPECT_EQ(itemCount(kAccount), 1);

    ASSERT_TRUE(testsupport::awaitTask(SyncCredentialStore::save(QStringLiteral("second-token"), other)).ok());
    EXPECT_EQ(read(other), QStringLiteral("second-token"));
    EXPECT_EQ(read(kAccount), kToken);

    EXPECT_TRUE(testsupport::awaitTask(SyncCredentialStore::remove(kAccount)).ok());
    EXPECT_EQ(read(kAccount), std::nullopt);
    EXPECT_EQ(itemCount(kAccount), 0);
    EXPECT_TRUE(testsupport::awaitTask(SyncCredentialStore::remove(kAccount)).ok());  // already gone
    EXPECT_EQ(read(other), QStringLiteral("second-token"));

    // An item holding bytes that are not text.
    ASSERT_EQ(testsupport::awaitTask(platform::KeychainJobs::system().write(QString::fromLatin1(SyncCredentialStore::kService),
                                                                    other, kInvalidUtf8))
                  .error,
              KeychainError::none);
    const auto undecodable = testsupport::awaitTask(SyncCredentialStore::read(other));
    ASSERT_FALSE(undecodable.ok());
    EXPECT_EQ(undecodable.failure().errorDescription(),
              QStringLiteral("The saved GitHub token could not be decoded. Save it again."));
}

// What other programs of the desktop read from the item (secret-tool, the keyring's own window) is
// the token itself. An item holding the token base64-encoded, as earlier versions stored every
// token, still reads, and saving over it leaves one item holding the new token as text.
TEST_F(SecretServiceTest, TheTokenIsStoredAsItsTextAndOldItemsStillRead)
{
    qDBusRegisterMetaType<QMap<QString, QString>>();
    ASSERT_FALSE(QStandardPaths::findExecutable("secret-tool").isEmpty()) << "scripts/setup installs libsecret-tools";
    const QString service = QString::fromLatin1(SyncCredentialStore::kService);
    const auto secretTool = [](const QStringList& arguments, const QByteArray& input = {}) {
        QProcess tool;
        tool.start(QStringLiteral("secret-tool"), arguments);
        tool.write(input);
        tool.closeWriteChannel();
        EXPECT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return tool.readAllStandardOutput();
    };
    const auto lookup = [&](const QString& account) {
        return secretTool({"lookup", "server", service, "user", account});
    };

    for (const QString& token : {kToken, QStringLiteral("jeton-\u00e9t\u00e9-\u2713")}) {
        ASSERT_TRUE(testsupport::awaitTask(SyncCredentialStore::save(token, kAccount)).ok());
        EXPECT_EQ(lookup(kAccount), token.toUtf8());
        EXPECT_EQ(read(kAccount), token);
        EXPECT_EQ(itemCount(kAccount), 1);
    }

    ASSERT_TRUE(testsupport::awaitTask(SyncCredentialStore::remove(kAccount)).ok());
    secretTool({"store", "--label", service, "xdg:schema", "org.qt.keychain", "server", service, "user", kAccount,
                "type", "base64"},
               kToken.toUtf8().toBase64());
    ASSERT_EQ(itemCount(kAccount), 1);
    EXPECT_EQ(read(kAccount), kToken);

    ASSERT_TRUE(testsupport::awaitTask(SyncCredentialStore::save(QStringLiteral("renewed-token"), kAccount)).ok());
    EXPECT_EQ(itemCount(kAccount), 1);
    EXPECT_EQ(lookup(kAccount), QByteArray("renewed-token"));
    EXPECT_EQ(read(kAccount), QStringLiteral("renewed-token"));
}

// Run on a bus without any secret store (run_with_secret_service --no-service).
TEST(WithoutSecretServiceTest, SavingFailsAndLeavesNoTokenOnDisk)
{
    if (qEnvironmentVariable("TAMBER_SECRET_SERVICE") != QLatin1String("absent"))
        GTEST_SKIP() << "run through tests/support/run_with_secret_service --no-service";
    const auto saved = testsupport::awaitTask(SyncCredentialStore::save(kToken, kAccount));
    ASSERT_FALSE(saved.ok());
    ASSERT_NE(saved.failure().keychain(), nullptr);
    EXPECT_EQ(saved.failure().keychain()->operation(), Operation::save);
    EXPECT_TRUE(saved.failure().errorDescription().startsWith(
        QStringLiteral("The GitHub token could not be saved to Keychain (error ")));
    EXPECT_FALSE(saved.failure().errorDescription().contains(kToken));

    QStringList roots{qEnvironmentVariable("TAMBER_TEST_HOME")};
    for (const auto location : {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation,
                                QStandardPaths::GenericCacheLocation})
        roots.append(QStandardPaths::writableLocation(location));
    for (const QString& root : roots) {
        ASSERT_FALSE(root.isEmpty());
        QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly)) {
                EXPECT_FALSE(file.readAll().contains(kToken.toUtf8())) << file.fileName().toStdString();
            }
        }
    }
}
