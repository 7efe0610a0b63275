#pragma once
// The sync document as one record of the user's private cloud database, carried as a file
// asset. The record's change tag is the revision and the signed-in user's record name the
// account: a save writes only while the stored copy is the one fetched, under the same account.
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "platform/cloudkit/cloud_database.h"
#include "sync/model/sync_exchange.h"

// Whether this build may use the cloud database at all.
class SyncBuildConfiguration {
public:
    static constexpr const char* kInfoKey = "TamberPlanCloudKitSigningEnabled";
    // True for a Boolean true or a text that reads "YES" in any letter case; false otherwise.
    static bool cloudKitSigningEnabled(const QVariant& value);
    // The build's own value of the flag (the CMake option TAMBERPLAN_CLOUDKIT_SIGNING_ENABLED);
    // an invalid QVariant when the build does not set it.
    static QVariant infoValue();
};

class CloudKitSyncBackend final : public SyncBackend {
public:
    static constexpr const char* kContainerIdentifier = "iCloud.kelp.marsh.TamberCourseOptimizer";
    static constexpr const char* kRecordName = "TamberPlanSync-v1";
    static constexpr const char* kRecordType = "PlannerSync";
    static constexpr const char* kAssetField = "document";

    using ContainerFactory = std::function<std::shared_ptr<platform::cloudkit::CloudContainer>(const QString&)>;

    // The application's backend: the build's flag and the folder-backed database.
    CloudKitSyncBackend();
    // `factory` makes the container on first use; `temporaryDirectory` receives the save's
    // short-lived file (empty: the system's temporary folder).
    CloudKitSyncBackend(ContainerFactory factory, QVariant buildFlag, QString temporaryDirectory = {});

    QCoro::Task<SyncResult<SyncRemote>> fetch() override;
    QCoro::Task<SyncResult<>> save(SyncDocument document, std::optional<QString> revision) override;

    // Checked at the start of a save, after the account check and after the write.
    void setCancelToken(SyncCancelToken token) { m_cancel = std::move(token); }

    const std::optional<QString>& accountID() const { return m_accountID; }

    // The user's text for a database error (codes 3–9, 14, 23, 25 and the general message).
    static SyncFailure userFacing(const platform::cloudkit::CloudError& error);

private:
    QCoro::Task<SyncResult<std::shared_ptr<platform::cloudkit::CloudContainer>>> signedInContainer();

    ContainerFactory m_factory;
    QVariant m_buildFlag;
    QString m_temporaryDirectory;
    std::shared_ptr<platform::cloudkit::CloudContainer> m_container;
    std::optional<platform::cloudkit::CloudRecord> m_record;
    std::optional<QString> m_accountID;
    SyncCancelToken m_cancel;
};
