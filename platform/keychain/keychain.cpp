/*
 * Passes secret store calls on to a module loaded on demand, and translates store errors into the
 * application's statuses. Each call gets the module's job object from moduleJobs(), awaits it and
 * returns its reply unchanged. Without the module the reply is noBackendAvailable, which
 * keychainStatus() turns into unavailable.
 */
#include "platform/keychain/keychain.h"

#include "platform/modules/feature_module.h"

namespace platform {

qint32 keychainStatus(KeychainError error)
{
    // There is no default label, so a compiler that checks enum switches can point out a new,
    // unmapped error.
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

// The module's jobs, loaded on first use; null when the module cannot be loaded.
KeychainJobs* moduleJobs()
{
    const auto symbol = featureModuleSymbol(QString::fromLatin1(kKeychainModuleName), kKeychainModuleEntry);
    if (std::holds_alternative<FeatureModuleFailure>(symbol))
        return nullptr;
    // Nothing checks this cast: the module's extern "C" entry must keep the KeychainModuleEntry
    // signature. The object it returns is a static of the module, so it is not deleted here.
    return reinterpret_cast<KeychainModuleEntry>(std::get<void*>(symbol))();
}

}  // namespace

// Without the module there is no secret store to reach: the calls fail as they do when the
// session has none.
QCoro::Task<KeychainReply> QtKeychainJobs::read(QString service, QString account)
{
    // The strings are taken by value because the coroutine may be suspended after the caller's own
    // are gone.
    if (KeychainJobs* jobs = moduleJobs())
        co_return co_await jobs->read(std::move(service), std::move(account));
    co_return KeychainReply{KeychainError::noBackendAvailable, {}};
}

QCoro::Task<KeychainReply> QtKeychainJobs::write(QString service, QString account, QByteArray data)
{
    if (KeychainJobs* jobs = moduleJobs())
        co_return co_await jobs->write(std::move(service), std::move(account), std::move(data));
    co_return KeychainReply{KeychainError::noBackendAvailable, {}};
}

QCoro::Task<KeychainReply> QtKeychainJobs::remove(QString service, QString account)
{
    if (KeychainJobs* jobs = moduleJobs())
        co_return co_await jobs->remove(std::move(service), std::move(account));
    co_return KeychainReply{KeychainError::noBackendAvailable, {}};
}

}  // namespace platform
