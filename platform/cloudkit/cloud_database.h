#pragma once
// The user's private cloud database: records with a change tag per saved version, a write that
// succeeds only while the stored version is the one the caller read, the signed-in account's
// identity and file-sized fields (assets). Failures carry the database's numeric error codes.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <variant>

#include <qcoro/qcorotask.h>

namespace platform::cloudkit {

// The numeric codes callers tell failures apart by.
namespace error_code {
inline constexpr int internalError = 1;
inline constexpr int networkUnavailable = 3;
inline constexpr int networkFailure = 4;
inline constexpr int badContainer = 5;
inline constexpr int serviceUnavailable = 6;
inline constexpr int requestRateLimited = 7;
inline constexpr int missingEntitlement = 8;
inline constexpr int notAuthenticated = 9;
inline constexpr int permissionFailure = 10;
inline constexpr int unknownItem = 11;
inline constexpr int serverRecordChanged = 14;
inline constexpr int serverRejectedRequest = 15;
inline constexpr int zoneBusy = 23;
inline constexpr int quotaExceeded = 25;
inline constexpr int zoneNotFound = 26;
}  // namespace error_code

struct CloudError {
    int code = error_code::internalError;
    std::optional<double> retryAfterSeconds;  // the database's suggested wait, when it gave one
    QString description;                      // for diagnostics; never shown as the user text

    friend bool operator==(const CloudError&, const CloudError&) = default;
};

template <typename T = void>
class CloudResult {
public:
    CloudResult(T value) : m_state(std::move(value)) {}
    CloudResult(CloudError error) : m_state(std::move(error)) {}
    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(m_state); }
    T& value() { return std::get<0>(m_state); }
    const CloudError& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, CloudError> m_state;
};

template <>
class CloudResult<void> {
public:
    CloudResult() = default;
    CloudResult(CloudError error) : m_error(std::move(error)) {}
    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    const CloudError& error() const { return *m_error; }

private:
    std::optional<CloudError> m_error;
};

enum class AccountStatus { couldNotDetermine, available, restricted, noAccount, temporarilyUnavailable };

// A file-sized field: the bytes live in a local file. On a fetched record the file is a copy
// owned by the database object; on a record being saved it is the caller's file.
struct CloudAsset {
    QString filePath;
    friend bool operator==(const CloudAsset&, const CloudAsset&) = default;
};

using CloudValue = std::variant<QString, qint64, CloudAsset>;

struct CloudRecord {
    QString recordType;
    QString recordName;                // in the default zone
    std::optional<QString> changeTag;  // absent on a record that was never saved
    QHash<QString, CloudValue> fields;
};

// One container's private database as the signed-in account sees it. All calls run on the main
// thread and are awaited.
class CloudContainer {
public:
    virtual ~CloudContainer() = default;
    virtual QCoro::Task<CloudResult<AccountStatus>> accountStatus() = 0;
    // The record name of the signed-in user.
    virtual QCoro::Task<CloudResult<QString>> userRecordName() = 0;
    // Fails with unknownItem when the record does not exist.
    virtual QCoro::Task<CloudResult<CloudRecord>> fetchRecord(QString recordName) = 0;
    // Saves one record only if the stored version is still the one with `record.changeTag`
    // (a record without a tag may only create); else fails with serverRecordChanged. Returns the
    // stored record with its new change tag.
    virtual QCoro::Task<CloudResult<CloudRecord>> saveRecordIfUnchanged(CloudRecord record) = 0;
};

}  // namespace platform::cloudkit
