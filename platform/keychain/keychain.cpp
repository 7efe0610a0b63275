#include "platform/keychain/keychain.h"

#include <memory>

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace platform {

qint32 keychainStatus(KeychainError error)
{
    switch (error) {
    case KeychainError::none:
        return keychain_status::success;
    case KeychainError::entryNotFound:
        return keychain_status::itemNotFound;
    case KeychainError::accessDeniedByUser:
        return keychain_status::userCanceled;
    case KeychainError::accessDenied:
        return keychain_status::authorizationFailed;
    case KeychainError::couldNotDeleteEntry:
    case KeychainError::noBackendAvailable:
    case KeychainError::notImplemented:
    case KeychainError::otherError:
        break;
    }
    return keychain_status::unavailable;
}

KeychainJobs& KeychainJobs::system()
{
    static QtKeychainJobs jobs;
    return jobs;
}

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

}  // namespace

QCoro::Task<KeychainReply> QtKeychainJobs::read(QString service, QString account)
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

QCoro::Task<KeychainReply> QtKeychainJobs::write(QString service, QString account, QByteArray data)
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(service);
    job->setKey(account);
    job->setBinaryData(data);
    std::unique_ptr<QKeychain::Job> base(job.release());
    co_return KeychainReply{co_await run(base), {}};
}

QCoro::Task<KeychainReply> QtKeychainJobs::remove(QString service, QString account)
{
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(service);
    job->setKey(account);
    std::unique_ptr<QKeychain::Job> base(job.release());
    co_return KeychainReply{co_await run(base), {}};
}

}  // namespace platform
