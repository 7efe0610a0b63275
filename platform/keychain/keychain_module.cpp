// The keychain module: QtKeychain on the session's Secret Service, which the application loads
// when sync first needs the secret store.
#include <memory>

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

QCoro::Task<KeychainReply> SecretServiceJobs::write(QString service, QString account, QByteArray data)
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(service);
    job->setKey(account);
    job->setBinaryData(data);
    std::unique_ptr<QKeychain::Job> base(job.release());
    co_return KeychainReply{co_await run(base), {}};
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
