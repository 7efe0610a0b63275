#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <sys/stat.h>

#include "support/await_task.h"

#include "platform/cloudkit/folder_cloud_container.h"

using namespace platform::cloudkit;

namespace {

CloudRecord withAsset(const QString& path, std::optional<QString> tag)
{
    return CloudRecord{QStringLiteral("PlannerSync"), QStringLiteral("TamberPlanSync-v1"), std::move(tag),
                       {{QStringLiteral("document"), CloudAsset{path}}}};
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

QByteArray assetBytes(const CloudRecord& record)
{
    QFile file(std::get<CloudAsset>(record.fields.value(QStringLiteral("document"))).filePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

TEST(FolderCloudContainerTest, ChangeTagsGuardWritesAcrossProcessesSharingTheFolder)
{
    QTemporaryDir root, files;
    // Two database objects stand for two processes on one folder.
    FolderCloudContainer first(root.path());
    FolderCloudContainer second(root.path());
    EXPECT_EQ(testsupport::awaitTask(first.accountStatus()).value(), AccountStatus::noAccount);
    EXPECT_EQ(testsupport::awaitTask(first.userRecordName()).error().code, error_code::notAuthenticated);
    ASSERT_TRUE(FolderCloudContainer::signIn(root.path(), QStringLiteral("_alice")));
    EXPECT_FALSE(FolderCloudContainer::signIn(root.path(), QStringLiteral("../escape")));
    EXPECT_EQ(testsupport::awaitTask(first.accountStatus()).value(), AccountStatus::available);
    EXPECT_EQ(testsupport::awaitTask(second.userRecordName()).value(), QStringLiteral("_alice"));

    EXPECT_EQ(testsupport::awaitTask(first.fetchRecord(QStringLiteral("TamberPlanSync-v1"))).error().code,
              error_code::unknownItem);
    const auto created =
        testsupport::awaitTask(first.saveRecordIfUnchanged(withAsset(writeFile(files, "a", "version one"), std::nullopt)));
    ASSERT_TRUE(created.ok());
    ASSERT_TRUE(created.value().changeTag.has_value());
    // Creating again without a tag loses: the record exists now.
    EXPECT_EQ(testsupport::awaitTask(second.saveRecordIfUnchanged(withAsset(writeFile(files, "b", "other"), std::nullopt)))
                  .error()
                  .code,
              error_code::serverRecordChanged);

    // Both read the same version; the first writer wins, the second gets code 14.
    const auto readA = testsupport::awaitTask(first.fetchRecord(QStringLiteral("TamberPlanSync-v1"))).value();
    const auto readB = testsupport::awaitTask(second.fetchRecord(QStringLiteral("TamberPlanSync-v1"))).value();
    EXPECT_EQ(readA.changeTag, created.value().changeTag);
    EXPECT_EQ(assetBytes(readB), QByteArray("version one"));
    const auto won = testsupport::awaitTask(first.saveRecordIfUnchanged(withAsset(writeFile(files, "c", "two"), readA.changeTag)));
    ASSERT_TRUE(won.ok());
    EXPECT_NE(won.value().changeTag, readA.changeTag);
    EXPECT_EQ(testsupport::awaitTask(second.saveRecordIfUnchanged(withAsset(writeFile(files, "d", "lost"), readB.changeTag)))
                  .error()
                  .code,
              error_code::serverRecordChanged);
    // A copy handed out earlier stays readable after the stored asset was replaced.
    EXPECT_EQ(assetBytes(readB), QByteArray("version one"));
    EXPECT_EQ(assetBytes(testsupport::awaitTask(second.fetchRecord(QStringLiteral("TamberPlanSync-v1"))).value()),
              QByteArray("two"));
    // Old asset files do not pile up, and no lock is left behind.
    const QString account = root.filePath(QStringLiteral("accounts/_alice"));
    EXPECT_EQ(QDir(account + QStringLiteral("/assets")).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(QFile::exists(account + QStringLiteral("/.lock")));

    // Another account sees its own, empty database.
    ASSERT_TRUE(FolderCloudContainer::signIn(root.path(), QStringLiteral("_bob")));
    EXPECT_EQ(testsupport::awaitTask(first.fetchRecord(QStringLiteral("TamberPlanSync-v1"))).error().code,
              error_code::unknownItem);
    ASSERT_TRUE(FolderCloudContainer::signOut(root.path()));
    EXPECT_EQ(testsupport::awaitTask(first.accountStatus()).value(), AccountStatus::noAccount);
}

// The folder is another process's as much as ours: what is found in it is read only when it is a
// regular file, and a record's asset name may not lead out of the account's folder. Each case
// answers at once (a FIFO opened for reading would wait for a writer forever).
TEST(FolderCloudContainerTest, WhatIsFoundInTheFolderNeverHangsAndNeverLeadsOutOfIt)
{
    QTemporaryDir root, files, outside;
    FolderCloudContainer cloud(root.path());
    const QString signedIn = root.filePath(QStringLiteral("signed-in"));
    ASSERT_EQ(mkfifo(QFile::encodeName(signedIn).constData(), 0600), 0);
    EXPECT_EQ(testsupport::awaitTask(cloud.accountStatus()).value(), AccountStatus::noAccount);
    ASSERT_TRUE(QFile::remove(signedIn));
    ASSERT_TRUE(FolderCloudContainer::signIn(root.path(), QStringLiteral("_alice")));
    ASSERT_TRUE(testsupport::awaitTask(cloud.saveRecordIfUnchanged(withAsset(writeFile(files, "a", "mine"), std::nullopt))).ok());

    const QString records = root.filePath(QStringLiteral("accounts/_alice/records/"));
    const QString meta = records + QStringLiteral("TamberPlanSync-v1.json");
    QFile stored(meta);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray good = stored.readAll();
    stored.close();
    const QString secret = writeFile(outside, "secret", "not the planner's");
    const QString assetName = QString::fromUtf8(good).section(QStringLiteral("\"asset\":\""), 1).section(u'"', 0, 0);
    ASSERT_FALSE(assetName.isEmpty());
    const QByteArray escaping = QByteArray(good).replace(assetName.toUtf8(), QDir(root.filePath(
        QStringLiteral("accounts/_alice/assets"))).relativeFilePath(secret).toUtf8());

    // A FIFO as the record: unreadable, not a wait.
    ASSERT_TRUE(QFile::remove(meta));
    ASSERT_EQ(mkfifo(QFile::encodeName(meta).constData(), 0600), 0);
    EXPECT_EQ(testsupport::awaitTask(cloud.fetchRecord(QStringLiteral("TamberPlanSync-v1"))).error().code,
              error_code::internalError);
    EXPECT_EQ(testsupport::awaitTask(cloud.saveRecordIfUnchanged(withAsset(writeFile(files, "b", "x"), std::nullopt)))
                  .error()
                  .code,
              error_code::internalError);
    ASSERT_TRUE(QFile::remove(meta));

    // An asset name that climbs out of the folder is refused; the file it names is not copied.
    {
        QFile replaced(meta);
        ASSERT_TRUE(replaced.open(QIODevice::WriteOnly));
        replaced.write(escaping);
    }
    EXPECT_EQ(testsupport::awaitTask(cloud.fetchRecord(QStringLiteral("TamberPlanSync-v1"))).error().code,
              error_code::internalError);

    // A FIFO as the stored asset: the caller gets a missing file, at once.
    {
        QFile replaced(meta);
        ASSERT_TRUE(replaced.open(QIODevice::WriteOnly | QIODevice::Truncate));
        replaced.write(good);
    }
    const QString asset = root.filePath(QStringLiteral("accounts/_alice/assets/")) + assetName;
    ASSERT_TRUE(QFile::remove(asset));
    ASSERT_EQ(mkfifo(QFile::encodeName(asset).constData(), 0600), 0);
    const auto fetched = testsupport::awaitTask(cloud.fetchRecord(QStringLiteral("TamberPlanSync-v1")));
    ASSERT_TRUE(fetched.ok());
    EXPECT_EQ(assetBytes(fetched.value()), QByteArray("<missing>"));
    // And a FIFO given as the asset to save is refused.
    const QString fifo = files.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(testsupport::awaitTask(cloud.saveRecordIfUnchanged(withAsset(fifo, fetched.value().changeTag))).error().code,
              16);
}
