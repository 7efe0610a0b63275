#pragma once
// An in-memory private database with the folder store's semantics, shared by several simulated
// devices, and fault injection: queued errors per call and hooks that run while a call is awaited.
#include <QList>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>

#include "platform/cloudkit/cloud_database.h"

namespace platform::cloudkit {

struct FakeCloudState {
    AccountStatus status = AccountStatus::available;
    QString account = QStringLiteral("_user-a");
    // Stored records per account, then per record name, with their asset bytes.
    struct Stored {
        CloudRecord record;  // asset fields hold an empty path; the bytes are in `assets`
        QHash<QString, QByteArray> assets;
    };
    std::map<QString, std::map<QString, Stored>> records;
    int nextTag = 1;
};

class FakeCloudContainer final : public CloudContainer {
public:
    enum class Call { accountStatus, userRecordName, fetchRecord, saveRecord };

    explicit FakeCloudContainer(std::shared_ptr<FakeCloudState> state = std::make_shared<FakeCloudState>());

    std::shared_ptr<FakeCloudState> state() const { return m_state; }

    // The next calls of that kind fail with these errors, in order.
    void failNext(Call call, CloudError error) { m_faults[call].append(std::move(error)); }
    // Runs once, while the next call of that kind is awaited (e.g. to switch accounts).
    void during(Call call, std::function<void()> hook) { m_hooks[call] = std::move(hook); }
    int calls(Call call) const { return m_calls.value(call); }
    int totalCalls() const;

    QCoro::Task<CloudResult<AccountStatus>> accountStatus() override;
    QCoro::Task<CloudResult<QString>> userRecordName() override;
    QCoro::Task<CloudResult<CloudRecord>> fetchRecord(QString recordName) override;
    QCoro::Task<CloudResult<CloudRecord>> saveRecordIfUnchanged(CloudRecord record) override;

private:
    QCoro::Task<std::optional<CloudError>> enter(Call call);

    std::shared_ptr<FakeCloudState> m_state;
    QHash<Call, QList<CloudError>> m_faults;
    QHash<Call, std::function<void()>> m_hooks;
    QHash<Call, int> m_calls;
    QTemporaryDir m_downloads;
};

}  // namespace platform::cloudkit
