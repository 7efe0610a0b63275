#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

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
