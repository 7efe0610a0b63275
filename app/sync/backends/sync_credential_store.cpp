/*
 * Stores the GitHub token in the keychain under one service name, with the account selecting the
 * item, and turns each reply into a result or a displayable failure. Read, save and remove each
 * await one keychain job, map its error to a numeric status and decide on that status. A missing
 * item is a normal outcome for read and remove but not for save.
 */
#include "sync/backends/sync_credential_store.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include "platform/keychain/keychain.h"

QString SyncKeychainFailure::rawValue(Operation operation)
{
    switch (operation) {
    case Operation::read:
        return QStringLiteral("read");
    case Operation::save:
        return QStringLiteral("save");
    case Operation::remove:
        return QStringLiteral("remove");
    }
    return {};
}

// Tries each operation's raw value, so the two directions cannot disagree on spelling. The match
// is exact: "save" is found, "Save" gives nullopt. A new operation must join this list as well as
// the switch above.
std::optional<SyncKeychainFailure::Operation> SyncKeychainFailure::fromRawValue(const QString& raw)
{
    for (const Operation operation : {Operation::read, Operation::save, Operation::remove}) {
        if (rawValue(operation) == raw)
            return operation;
    }
    return std::nullopt;
}

QString SyncKeychainFailure::errorDescription() const
{
    QString verb;
    switch (m_operation) {
    case Operation::read:
        verb = QCoreApplication::translate("SyncKeychainFailure", "read from");
        break;
    case Operation::save:
        verb = QCoreApplication::translate("SyncKeychainFailure", "saved to");
        break;
    case Operation::remove:
        verb = QCoreApplication::translate("SyncKeychainFailure", "removed from");
        break;
    }
    QString hint;
    switch (m_status) {
    case -34018:
        hint = QCoreApplication::translate(
            "SyncKeychainFailure",
            "This Mac build is missing Keychain permissions. Install a provisioned build signed by your Apple "
            "Developer team.");
        break;
    case -25308:
        hint = QCoreApplication::translate("SyncKeychainFailure", "Unlock your device or Keychain, then try again.");
        break;
    // Both statuses share one hint; the number in the final message still tells them apart.
    case -25293:
    case -128:
        hint = QCoreApplication::translate("SyncKeychainFailure",
                                           "Keychain access was denied or canceled. Allow access, then try again.");
        break;
    default:
        hint = QCoreApplication::translate("SyncKeychainFailure", "Try again after unlocking your device.");
        break;
    }
    // The three-argument arg() fills all places in one pass, so a '%' sequence inside a translated
    // hint is not substituted again. A save with status -25308 reads "could not be saved to
    // Keychain (error -25308)", followed by the unlock hint.
    return QCoreApplication::translate("SyncKeychainFailure", "The GitHub token could not be %1 Keychain (error %2). %3")
        .arg(verb, QString::number(m_status), hint);
}

QString SyncCredentialFailure::errorDescription() const
{
    if (const auto* failure = keychain())
        return failure->errorDescription();
    // Relies on a failure without a keychain part carrying a sync part.
    return sync()->errorDescription();
}

QString SyncCredentialStore::undecodableTokenText()
{
    return QCoreApplication::translate("SyncCredentialStore",
                                       "The saved GitHub token could not be decoded. Save it again.");
}

namespace {

platform::KeychainJobs& jobsOr(platform::KeychainJobs* jobs)
{
    return jobs ? *jobs : platform::KeychainJobs::system();
}

}  // namespace

// Account is taken by value and so lives in the coroutine's frame across the await. A given jobs
// object is only pointed to and must outlive the call; null selects the system's.
QCoro::Task<SyncCredentialResult<std::optional<QString>>> SyncCredentialStore::read(QString account,
                                                                                    platform::KeychainJobs* jobs)
{
    const platform::KeychainReply reply = co_await jobsOr(jobs).read(QString::fromLatin1(kService), account);
    const qint32 status = platform::keychainStatus(reply.error);
    // Tested before the general status check, so that "no token saved" is a success holding
    // nullopt and not an error.
    if (status == platform::keychain_status::itemNotFound)
        co_return std::optional<QString>();
    if (status != platform::keychain_status::success)
        co_return SyncKeychainFailure(SyncKeychainFailure::Operation::read, status);
    // Strict UTF-8: replacement characters would silently turn a damaged item into a wrong token.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts only when its result becomes a QString, so hasError() means something
    // only after this line. A stray 0xFF byte, for instance, sets it.
    const QString token = decoder(reply.data);
    if (decoder.hasError())
        co_return SyncFailure::message(undecodableTokenText());
    co_return std::optional<QString>(token);
}

QCoro::Task<SyncCredentialResult<>> SyncCredentialStore::save(QString token, QString account,
                                                              platform::KeychainJobs* jobs)
{
    const platform::KeychainReply reply =
        co_await jobsOr(jobs).write(QString::fromLatin1(kService), account, token.toUtf8());
    const qint32 status = platform::keychainStatus(reply.error);
    if (status != platform::keychain_status::success)
        co_return SyncKeychainFailure(SyncKeychainFailure::Operation::save, status);
    co_return SyncCredentialResult<>();
}

QCoro::Task<SyncCredentialResult<>> SyncCredentialStore::remove(QString account, platform::KeychainJobs* jobs)
{
    const platform::KeychainReply reply = co_await jobsOr(jobs).remove(QString::fromLatin1(kService), account);
    const qint32 status = platform::keychainStatus(reply.error);
    // Removing an absent item counts as success, so a repeated remove does no harm.
    if (status != platform::keychain_status::success && status != platform::keychain_status::itemNotFound)
        co_return SyncKeychainFailure(SyncKeychainFailure::Operation::remove, status);
    co_return SyncCredentialResult<>();
}
