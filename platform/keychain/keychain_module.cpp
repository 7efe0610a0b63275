// The keychain module: QtKeychain on the session's Secret Service, which the application loads
// when sync first needs the secret store.
#include <memory>

#include <QStringDecoder>

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include "platform/keychain/keychain.h"

namespace platform {

namespace {

KeychainError fromQtKeychain(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return KeychainError::none;
    case QKeychain::EntryNotFound:
        return KeychainError::entryNotFound;
    case QKeychain::CouldNotDeleteEntry:
        return KeychainError::couldNotDeleteEntry;
    case QKeychain::AccessDeniedByUser:
        return KeychainError::accessDeniedByUser;
    case QKeychain::AccessDenied:
        return KeychainError::accessDenied;
    case QKeychain::NoBackendAvailable:
        return KeychainError::noBackendAvailable;
    case QKeychain::NotImplemented:
        return KeychainError::notImplemented;
    case QKeychain::OtherError:
        break;
    }
    return KeychainError::otherError;
}

// Starts the job and waits for its end. Jobs start from the event loop, so the connection made
// before start() cannot miss the signal; the job is deleted once this returns.
QCoro::Task<KeychainError> run(std::unique_ptr<QKeychain::Job>& job)
{
    job->setAutoDelete(false);
    // Never the plain-text file QtKeychain can fall back to: a secret must not land on disk.
    job->setInsecureFallback(false);
    auto done = std::make_shared<bool>(false);
    QObject::connect(job.get(), &QKeychain::Job::finished, job.get(), [done] { *done = true; });
    job->start();
    if (!*done)
        co_await qCoro(job.get(), &QKeychain::Job::finished);
    co_return fromQtKeychain(job->error());
}

class SecretServiceJobs final : public KeychainJobs {
public:
    QCoro::Task<KeychainReply> read(QString service, QString account) override;
    QCoro::Task<KeychainReply> write(QString service, QString account, QByteArray data) override;
    QCoro::Task<KeychainReply> remove(QString service, QString account) override;
};

}  // namespace

QCoro::Task<KeychainReply> SecretServiceJobs::read(QString service, QString account)
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(service);
    job->setKey(account);
    std::unique_ptr<QKeychain::Job> base(job.release());
    const KeychainError error = co_await run(base);
    KeychainReply reply{error, {}};
    if (error == KeychainError::none)
        reply.data = static_cast<QKeychain::ReadPasswordJob*>(base.get())->binaryData();
    co_return reply;
}

namespace {

// Stores `data` as the account's item: text as itself, so the item holds exactly these bytes for
// any tool that reads the store; only bytes that are no text (which the store's text items cannot
// carry) go in as binary data, which QtKeychain keeps base64-encoded and marks as such. Reads undo
// either.
QCoro::Task<KeychainError> store(const QString& service, const QString& account, const QByteArray& data)
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(service);
    job->setKey(account);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(data);
    if (!decoder.hasError() && !data.contains('\0'))
        job->setTextData(text);
    else
        job->setBinaryData(data);
    std::unique_ptr<QKeychain::Job> base(job.release());
    co_return co_await run(base);
}

}  // namespace

QCoro::Task<KeychainReply> SecretServiceJobs::write(QString service, QString account, QByteArray data)
{
    // The Secret Service replaces an item only when every attribute matches, and QtKeychain's
    // attributes include the encoding: an item of the account in the other encoding (as every
    // item was once stored base64-encoded) would stay beside the new one and could be read
    // instead. So an existing item goes first, and is put back should the new one not be stored.
    const KeychainReply old = co_await read(service, account);
    if (old.error != KeychainError::none && old.error != KeychainError::entryNotFound)
        co_return KeychainReply{old.error, {}};
    if (old.error == KeychainError::none) {
        const KeychainReply removed = co_await remove(service, account);
        if (removed.error != KeychainError::none && removed.error != KeychainError::entryNotFound)
            co_return KeychainReply{removed.error, {}};
    }
    const KeychainError error = co_await store(service, account, data);
    if (error != KeychainError::none && old.error == KeychainError::none)
        co_await store(service, account, old.data);
    co_return KeychainReply{error, {}};
}

QCoro::Task<KeychainReply> SecretServiceJobs::remove(QString service, QString account)
{
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(service);
    job->setKey(account);
    std::unique_ptr<QKeychain::Job> base(job.release());
    co_return KeychainReply{co_await run(base), {}};
}

}  // namespace platform

extern "C" __attribute__((visibility("default"))) platform::KeychainJobs* tamberplanKeychainModule()
{
    static platform::SecretServiceJobs jobs;
    return &jobs;
}
