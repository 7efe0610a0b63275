#pragma once
// Generic-password items in the desktop's secret store (the Secret Service through QtKeychain).
// One item per (service, account); the data is opaque bytes, stored as they are when they are
// UTF-8 text (so other tools of the desktop show the secret itself) and base64-encoded otherwise.
// The plain-text fallback of QtKeychain is never enabled: without a secret store, saving fails
// instead of writing a file.
#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace platform {

// What a keychain call came back with, in the store's own terms.
enum class KeychainError {
    none,
    entryNotFound,
    couldNotDeleteEntry,
    accessDeniedByUser,
    accessDenied,
    noBackendAvailable,
    notImplemented,
    otherError,
};

struct KeychainReply {
    KeychainError error = KeychainError::none;
    QByteArray data;  // the item's bytes, for a successful read
};

// The statuses callers see: success, item not found and the denials keep the codes the rest of
// the application names; every other failure of the store gets one status of ours.
namespace keychain_status {
inline constexpr qint32 success = 0;
inline constexpr qint32 itemNotFound = -25300;
inline constexpr qint32 userCanceled = -128;
inline constexpr qint32 authorizationFailed = -25293;
inline constexpr qint32 unavailable = -25291;  // no secret store reachable, or it could not finish
}  // namespace keychain_status

// The one mapping from the store's errors to statuses.
qint32 keychainStatus(KeychainError error);

// The job layer: asynchronous calls into the secret store. Tests hand in their own.
class KeychainJobs {
public:
    virtual ~KeychainJobs() = default;
    virtual QCoro::Task<KeychainReply> read(QString service, QString account) = 0;
    // Replaces the data of an existing item, or adds one.
    virtual QCoro::Task<KeychainReply> write(QString service, QString account, QByteArray data) = 0;
    virtual QCoro::Task<KeychainReply> remove(QString service, QString account) = 0;

    // QtKeychain on the session's Secret Service.
    static KeychainJobs& system();
};

// QtKeychain lives in a module of its own (loaded on the first call, so the application does not
// load it at start); without the module every call fails with noBackendAvailable.
inline constexpr const char* kKeychainModuleName = "tamberplan_keychain";
inline constexpr const char* kKeychainModuleEntry = "tamberplanKeychainModule";
using KeychainModuleEntry = KeychainJobs* (*)();

class QtKeychainJobs final : public KeychainJobs {
public:
    QCoro::Task<KeychainReply> read(QString service, QString account) override;
    QCoro::Task<KeychainReply> write(QString service, QString account, QByteArray data) override;
    QCoro::Task<KeychainReply> remove(QString service, QString account) override;
};

}  // namespace platform
