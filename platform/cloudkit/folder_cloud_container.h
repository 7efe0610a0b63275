#pragma once
// The private database kept in a folder on this machine: one folder per account, records as
// small JSON files beside their asset files. Writes take a lock file and replace files by atomic
// rename, so two processes sharing the folder race safely: the loser gets serverRecordChanged.
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "platform/cloudkit/cloud_database.h"

namespace platform::cloudkit {

class FolderCloudContainer final : public CloudContainer {
public:
    // `root` holds the account folders and the file naming the signed-in account.
    explicit FolderCloudContainer(QString root);
    ~FolderCloudContainer() override;

    // The default root: "cloudkit/<container>" under the user's data folder.
    static QString defaultRoot(const QString& containerIdentifier);

    // Who is signed in on this machine (written to the root; empty: nobody).
    static bool signIn(const QString& root, const QString& accountRecordName);
    static bool signOut(const QString& root);

    QCoro::Task<CloudResult<AccountStatus>> accountStatus() override;
    QCoro::Task<CloudResult<QString>> userRecordName() override;
    QCoro::Task<CloudResult<CloudRecord>> fetchRecord(QString recordName) override;
    QCoro::Task<CloudResult<CloudRecord>> saveRecordIfUnchanged(CloudRecord record) override;

private:
    QString m_root;
    std::unique_ptr<QTemporaryDir> m_downloads;  // copies of fetched assets, gone with the object
};

}  // namespace platform::cloudkit
