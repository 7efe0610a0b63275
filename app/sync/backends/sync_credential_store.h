#pragma once
// The GitHub token's home: one secret-store item per repository account, never the settings
// store or the sync document. The coordinator is the only caller.
#include <QString>
#include <optional>
#include <variant>

#include <qcoro/qcorotask.h>

#include "sync/model/sync_failure.h"

namespace platform {
class KeychainJobs;
}

// A failed secret-store call with its status and the hint the user needs.
class SyncKeychainFailure {
public:
    enum class Operation { read, save, remove };
    static QString rawValue(Operation operation);
    static std::optional<Operation> fromRawValue(const QString& raw);

    SyncKeychainFailure(Operation operation, qint32 status) : m_operation(operation), m_status(status) {}

    Operation operation() const { return m_operation; }
    qint32 status() const { return m_status; }
    // "The GitHub token could not be <verb> Keychain (error <status>). <hint>"
    QString errorDescription() const;

    friend bool operator==(const SyncKeychainFailure&, const SyncKeychainFailure&) = default;

private:
    Operation m_operation;
    qint32 m_status;
};

// Either failure the store can give: a secret-store call that failed, or (for an item whose bytes
// are not text) the sync failure that asks the user to save the token again.
class SyncCredentialFailure {
public:
    SyncCredentialFailure(SyncKeychainFailure failure) : m_failure(failure) {}
    SyncCredentialFailure(SyncFailure failure) : m_failure(std::move(failure)) {}

    const SyncKeychainFailure* keychain() const { return std::get_if<SyncKeychainFailure>(&m_failure); }
    const SyncFailure* sync() const { return std::get_if<SyncFailure>(&m_failure); }
    QString errorDescription() const;

    friend bool operator==(const SyncCredentialFailure&, const SyncCredentialFailure&) = default;

private:
    std::variant<SyncKeychainFailure, SyncFailure> m_failure;
};

template <typename T = void>
class SyncCredentialResult {
public:
    SyncCredentialResult(T value) : m_state(std::move(value)) {}
    SyncCredentialResult(SyncCredentialFailure failure) : m_state(std::move(failure)) {}
    SyncCredentialResult(SyncKeychainFailure failure) : m_state(SyncCredentialFailure(failure)) {}
    SyncCredentialResult(SyncFailure failure) : m_state(SyncCredentialFailure(std::move(failure))) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(m_state); }
    const SyncCredentialFailure& failure() const { return std::get<1>(m_state); }

private:
    std::variant<T, SyncCredentialFailure> m_state;
};

template <>
class SyncCredentialResult<void> {
public:
    SyncCredentialResult() = default;
    SyncCredentialResult(SyncCredentialFailure failure) : m_failure(std::move(failure)) {}
    SyncCredentialResult(SyncKeychainFailure failure) : m_failure(SyncCredentialFailure(failure)) {}
    SyncCredentialResult(SyncFailure failure) : m_failure(SyncCredentialFailure(std::move(failure))) {}

    bool ok() const { return !m_failure.has_value(); }
    explicit operator bool() const { return ok(); }
    const SyncCredentialFailure& failure() const { return *m_failure; }

private:
    std::optional<SyncCredentialFailure> m_failure;
};

// Static operations only; `jobs` is the secret store (null: the session's Secret Service).
class SyncCredentialStore {
public:
    static constexpr const char* kService = "kelp.marsh.TamberCourseOptimizer.sync";

    // The saved token of the account; nullopt when none is saved.
    static QCoro::Task<SyncCredentialResult<std::optional<QString>>> read(QString account,
                                                                          platform::KeychainJobs* jobs = nullptr);
    // Stores the token as its UTF-8 bytes, replacing the data of an existing item.
    static QCoro::Task<SyncCredentialResult<>> save(QString token, QString account,
                                                    platform::KeychainJobs* jobs = nullptr);
    // Deletes the account's item; an item that does not exist is no failure.
    static QCoro::Task<SyncCredentialResult<>> remove(QString account, platform::KeychainJobs* jobs = nullptr);

    // The text for bytes that are not valid UTF-8.
    static QString undecodableTokenText();
};
