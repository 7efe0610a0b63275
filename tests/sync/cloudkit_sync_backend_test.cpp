/*
 * Runs the CloudKit backend against an in-memory database, and in one test against a shared
 * folder, and checks what it returns, what it writes and which calls it makes. A Fixture holds the
 * database state, one container over it and a folder for the save's temporary file, and hands out
 * backends that all share them. Tests steer the container with failNext() and during(), or edit
 * the state directly, and then read its call counts and records. A successful fetch comes before a
 * save in most cases, because the backend compares the account and the change tag with what it
 * fetched.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include "support/await_task.h"

#include "platform/cloudkit/fake_cloud_container.h"
#include "platform/cloudkit/folder_cloud_container.h"
#include "sync/backends/cloudkit_sync_backend.h"
#include "exchange_device.h"
#include "sync_fixtures.h"

using namespace synctest;
using namespace platform::cloudkit;
using Case = SyncFailure::Case;
using Call = FakeCloudContainer::Call;

namespace {

// Expected in two situations: when the build flag is off, and when the database answers with code
// 5 or 8.
const QString kCapability = QStringLiteral(
    "This build needs the TamberPlan iCloud capability and container configured in Xcode. GitHub sync is available "
    "meanwhile.");

// Makes a document with a single tag whose id, name and time all follow from n. Calling it twice
// with one number gives equal documents, which lets tests compare a fetched document with a
// freshly built tags(1), while tags(2) and tags(3) stand for competing edits.
SyncDocument tags(int n)
{
    SyncDocument document;
    (void)document.capture(
        roots(QStringLiteral(R"({"todoTags":[{"id":"%1","name":"t%2"}]})").arg(uuid(n)).arg(n).toUtf8().constData()),
        QStringLiteral("seed"), false, atMillis(10 + n));
    return document;
}

// The container is shared by all backends of a fixture, so a second backend() acts as another
// device on the same database, and call counts add up over both. Tests that need an untouched
// database make a second Fixture.
struct Fixture {
    std::shared_ptr<FakeCloudState> state = std::make_shared<FakeCloudState>();
    std::shared_ptr<FakeCloudContainer> container = std::make_shared<FakeCloudContainer>(state);
    QTemporaryDir temporary;
    int containersMade = 0;

    std::shared_ptr<CloudKitSyncBackend> backend(QVariant flag = true)
    {
        // The factory keeps a pointer to the fixture, so a backend must not outlive the Fixture
        // that made it.
        return std::make_shared<CloudKitSyncBackend>(
            [this](const QString& identifier) {
                EXPECT_EQ(identifier, QStringLiteral("iCloud.kelp.marsh.TamberCourseOptimizer"));
                // Counted apart from the container's calls, so a test can tell that the backend
                // did not even ask for a container.
                ++containersMade;
                return container;
            },
            flag, temporary.path());
    }

    // Hidden files count as well, so a leftover whose name starts with a dot is also found.
    bool temporaryIsEmpty() const { return QDir(temporary.path()).entryList(QDir::Files | QDir::Hidden).isEmpty(); }
};

SyncResult<SyncRemote> fetch(CloudKitSyncBackend& backend)
{
    return testsupport::awaitTask(backend.fetch());
}

// The revision is the change tag the caller believes is stored; nullopt says that it saw no
// record.
SyncResult<> save(CloudKitSyncBackend& backend, const SyncDocument& document, std::optional<QString> revision)
{
    return testsupport::awaitTask(backend.save(document, std::move(revision)));
}

}  // namespace

TEST(CloudKitSyncBackendTest, BuildFlagDecidesBeforeAnyDatabaseCall)
{
    struct Row {
        QVariant value;
        bool enabled;
    };
    // Only a true boolean and the word YES in whichever case turn signing on. The number 1, the
    // text "true" and " YES" with its leading space stay off, so the value is neither converted
    // nor trimmed.
    const QList<Row> rows = {
        {QVariant(true), true},        {QVariant(QStringLiteral("YES")), true}, {QVariant(QStringLiteral("yes")), true},
        {QVariant(QStringLiteral("yEs")), true}, {QVariant(), false},           {QVariant(false), false},
        {QVariant(QStringLiteral("NO")), false}, {QVariant(QStringLiteral("1")), false}, {QVariant(1), false},
        {QVariant(QStringLiteral(" YES")), false}, {QVariant(QStringLiteral("true")), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SyncBuildConfiguration::cloudKitSigningEnabled(row.value), row.enabled) << row.value.toString().toStdString();

    // With the flag off both operations must fail before the factory runs, which the two zero
    // counts and the empty folder show.
    Fixture f;
    auto backend = f.backend(QStringLiteral("NO"));
    EXPECT_EQ(fetch(*backend).failure(), SyncFailure::message(kCapability));
    EXPECT_EQ(save(*backend, tags(1), std::nullopt).failure(), SyncFailure::message(kCapability));
    EXPECT_EQ(f.containersMade, 0);
    EXPECT_EQ(f.container->totalCalls(), 0);
    EXPECT_TRUE(f.temporaryIsEmpty());
}

TEST(CloudKitSyncBackendTest, FirstSaveCreatesTheRecordAndLaterSavesNeedItsChangeTag)
{
    Fixture f;
    auto backend = f.backend();
    const auto empty = fetch(*backend);
    ASSERT_TRUE(empty.ok());
    // A missing record is a success with an empty document and no revision, not an error; that
    // nullopt is what the first save has to pass back.
    EXPECT_EQ(empty.value().document, SyncDocument());
    EXPECT_EQ(empty.value().revision, std::nullopt);
    EXPECT_EQ(empty.value().accountID, QStringLiteral("_user-a"));
    EXPECT_EQ(f.container->calls(Call::userRecordName), 2);  // before and after the record is read

    // The save's file is private to the user while it exists, and gone afterwards.
    std::optional<QFileDevice::Permissions> permissions;
    // The callback runs inside the save call, the one moment when the temporary file can be
    // observed.
    f.container->during(Call::saveRecord, [&] {
        // If there is not exactly one file, permissions stays empty and the comparison after the
        // save fails.
        const auto files = QDir(f.temporary.path()).entryInfoList(QDir::Files);
        // On Unix Qt reports the owner's rights twice, in the 0x7000 and the 0x0700 digits. The
        // mask drops the first, so a file of mode 0600, reported as 0x6600, becomes 0x0600, which
        // is ReadUser | WriteUser.
        if (files.size() == 1)
            permissions = files.first().permissions() & 0x0777;  // user, group, other
    });
    ASSERT_TRUE(save(*backend, tags(1), std::nullopt).ok());
    EXPECT_EQ(permissions, QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_TRUE(f.temporaryIsEmpty());
    // at() throws when the account or the record is absent, so a save under a wrong name fails
    // here instead of creating an empty entry.
    const auto& stored = f.state->records.at(QStringLiteral("_user-a")).at(QStringLiteral("TamberPlanSync-v1"));
    EXPECT_EQ(stored.record.recordType, QStringLiteral("PlannerSync"));
    EXPECT_EQ(stored.assets.value(QStringLiteral("document")), tags(1).encoded().value());

    const auto read = fetch(*backend);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().document, tags(1));
    EXPECT_EQ(read.value().revision, stored.record.changeTag);

    // A revision that is not the fetched record's tag is a conflict before anything is written.
    const int saves = f.container->calls(Call::saveRecord);
    EXPECT_EQ(save(*backend, tags(2), QStringLiteral("other-tag")).failure().kind(), Case::conflict);
    EXPECT_EQ(save(*backend, tags(2), std::nullopt).failure().kind(), Case::conflict);
    EXPECT_EQ(f.container->calls(Call::saveRecord), saves);
    // Another device saved since the fetch: the database refuses (code 14).
    auto other = f.backend();
    ASSERT_TRUE(fetch(*other).ok());
    // This save gives the record a new tag while the first backend still remembers the old one.
    // Its own comparison therefore passes in the next line, and only the database can notice the
    // change.
    ASSERT_TRUE(save(*other, tags(3), read.value().revision).ok());
    EXPECT_EQ(save(*backend, tags(2), read.value().revision).failure().kind(), Case::conflict);
    EXPECT_TRUE(f.temporaryIsEmpty());

    // A revision given although no record was fetched.
    Fixture fresh;
    auto blank = fresh.backend();
    ASSERT_TRUE(fetch(*blank).ok());
    // The opposite mismatch: the caller names a tag, but the fetch found no record, perhaps
    // because it was deleted in between.
    EXPECT_EQ(save(*blank, tags(1), QStringLiteral("tag-1")).failure().kind(), Case::conflict);
}

TEST(CloudKitSyncBackendTest, DatabaseErrorsBecomeTheUsersMessages)
{
    const QString busy = QStringLiteral("iCloud is busy. Changes are saved locally; try again later.");
    const QString connect =
        QStringLiteral("iCloud cannot connect. Changes are saved locally and will retry while the app is open.");
    struct Row {
        int code;
        std::optional<double> retry;
        SyncFailure expected;
    };
    // The retry rows show the limits on the wait: no value or an infinite one gives 60 seconds, 30
    // is raised to 60, 90 and 120 pass unchanged, and 1e308 is cut to 86400, one day. Code 26
    // stands for codes without a text of their own, whose number is shown to the user.
    const QList<Row> rows = {
        {3, {}, SyncFailure::message(connect)},
        {4, {}, SyncFailure::message(connect)},
        {5, {}, SyncFailure::message(kCapability)},
        {8, {}, SyncFailure::message(kCapability)},
        {6, {}, SyncFailure::retryLater(busy, 60)},
        {7, 30, SyncFailure::retryLater(busy, 60)},
        {7, 120, SyncFailure::retryLater(busy, 120)},
        {7, std::numeric_limits<double>::infinity(), SyncFailure::retryLater(busy, 60)},
        {7, 1e308, SyncFailure::retryLater(busy, 86400)},
        {23, 90, SyncFailure::retryLater(busy, 90)},
        {9, {}, SyncFailure::message(QStringLiteral("Sign in to iCloud, then try Sync now. Local changes are safe."))},
        {14, {}, SyncFailure::conflict()},
        {25, {},
         SyncFailure::message(QStringLiteral("Your iCloud storage is full. Changes remain saved on this device. Free up "
                                             "space or switch to GitHub sync."))},
        {26, {},
         SyncFailure::message(
             QStringLiteral("iCloud sync could not finish. Changes are saved locally. Try again later (code 26)."))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const CloudError error{row.code, row.retry, QStringLiteral("detail")};
        // On a fetch of the record and on the save alike.
        Fixture f;
        // The error is used up by one call, so the fetch after it succeeds. That second fetch is
        // also needed to give the backend an account before the save is tried.
        f.container->failNext(Call::fetchRecord, error);
        auto backend = f.backend();
        EXPECT_EQ(fetch(*backend).failure(), row.expected);
        ASSERT_TRUE(fetch(*backend).ok());
        f.container->failNext(Call::saveRecord, error);
        EXPECT_EQ(save(*backend, tags(1), std::nullopt).failure(), row.expected);
        // The temporary file must go away on a failed save just as on a good one.
        EXPECT_TRUE(f.temporaryIsEmpty());
    }
}

TEST(CloudKitSyncBackendTest, AccountChangesAndAbsenceStopTheExchange)
{
    // No usable account.
    for (const auto status : {AccountStatus::noAccount, AccountStatus::restricted, AccountStatus::couldNotDetermine,
                              AccountStatus::temporarilyUnavailable}) {
        Fixture f;
        f.state->status = status;
        EXPECT_EQ(fetch(*f.backend()).failure(),
                  SyncFailure::message(QStringLiteral("iCloud is unavailable. Check your iCloud account and try again.")));
    }

    // Switched while the record was read.
    Fixture during;
    // The account name is read before and after the record, so a switch in the middle makes the
    // two names differ, and the record read is not handed out.
    during.container->during(Call::fetchRecord, [&] { during.state->account = QStringLiteral("_user-b"); });
    EXPECT_EQ(fetch(*during.backend()).failure().kind(), Case::accountChanged);

    // Switched between fetch and save: nothing is written to either account.
    Fixture between;
    auto backend = between.backend();
    ASSERT_TRUE(fetch(*backend).ok());
    between.state->account = QStringLiteral("_user-b");
    EXPECT_EQ(save(*backend, tags(1), std::nullopt).failure().kind(), Case::accountChanged);
    // Indexing creates an empty entry for an account that has none, so the check also works for an
    // account that was never written to.
    EXPECT_TRUE(between.state->records[QStringLiteral("_user-a")].empty());
    EXPECT_TRUE(between.state->records[QStringLiteral("_user-b")].empty());

    // A save on a backend that never fetched has no account to compare with.
    Fixture never;
    // The account has not changed at all here; having none to compare with is treated the same
    // way, so a save needs a fetch on the same backend first.
    EXPECT_EQ(save(*never.backend(), tags(1), std::nullopt).failure().kind(), Case::accountChanged);
    EXPECT_EQ(never.container->calls(Call::saveRecord), 0);
    EXPECT_TRUE(never.temporaryIsEmpty());
}

TEST(CloudKitSyncBackendTest, StoredRecordsAreCheckedBeforeTheyAreRead)
{
    // A document of exactly 900000 bytes: a note padded to the size.
    auto sized = [](qint64 bytes) {
        // Measures a document with a 1000-character name, then builds it again with the name
        // longer by the missing bytes. Each x takes one byte in the encoding, so if the first came
        // to 1300 bytes, a name of 1000 + 900000 - 1300 = 899700 characters gives exactly 900000.
        // The uncapped encoder keeps the size limit out of the measuring.
        SyncDocument document;
        const QString pad(1000, QLatin1Char('x'));
        (void)document.capture(roots(QStringLiteral(R"({"todoTags":[{"id":"%1","name":"%2"}]})")
                                         .arg(uuid(1), pad)
                                         .toUtf8()
                                         .constData()),
                               QStringLiteral("seed"), false, atMillis(10));
        const qint64 base = document.encodedUncapped().value().size();
        SyncDocument padded;
        (void)padded.capture(roots(QStringLiteral(R"({"todoTags":[{"id":"%1","name":"%2"}]})")
                                       .arg(uuid(1), QString(1000 + bytes - base, QLatin1Char('x')))
                                       .toUtf8()
                                       .constData()),
                             QStringLiteral("seed"), false, atMillis(10));
        return padded.encodedUncapped().value();
    };
    const QByteArray atCap = sized(900000);
    // Checked on its own, because the two cap rows mean nothing if the padding misses the size by
    // a byte.
    ASSERT_EQ(atCap.size(), 900000);

    struct Row {
        const char* name;
        std::optional<QByteArray> asset;  // nullopt: the field is text, not an asset
        bool hasField;
        std::optional<Case> expected;
    };
    // The cap is inclusive: 900000 bytes are read, and 900001 are refused. The extra byte is a
    // mere space after a complete document, and the expected failure is tooLarge, not invalidData.
    const QList<Row> rows = {
        {"at the cap", atCap, true, std::nullopt},
        {"past the cap", atCap + ' ', true, Case::tooLarge},
        {"no document field", QByteArray(), false, Case::invalidData},
        {"field is not an asset", std::nullopt, true, Case::invalidData},
        {"not a document", QByteArray("{\"formatVersion\":1}"), true, Case::invalidData},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        FakeCloudState::Stored stored;
        stored.record = CloudRecord{QStringLiteral("PlannerSync"), QStringLiteral("TamberPlanSync-v1"),
                                    QStringLiteral("tag-9"), {}};
        // With hasField false neither branch runs, and the record is stored without a document
        // field.
        if (row.hasField && row.asset)
            stored.assets.insert(QStringLiteral("document"), *row.asset);
        else if (row.hasField)
            stored.record.fields.insert(QStringLiteral("document"), QStringLiteral("inline text"));
        // Written straight into the state, since a save through the backend could not produce
        // these broken records.
        f.state->records[QStringLiteral("_user-a")][QStringLiteral("TamberPlanSync-v1")] = stored;
        const auto fetched = fetch(*f.backend());
        if (!row.expected) {
            ASSERT_TRUE(fetched.ok()) << fetched.failure().errorDescription().toStdString();
            EXPECT_EQ(fetched.value().revision, QStringLiteral("tag-9"));
            // Encoding the fetched document again must give the same bytes, so nothing was lost or
            // reordered in reading it.
            EXPECT_EQ(fetched.value().document.encodedUncapped().value(), atCap);
        } else {
            ASSERT_FALSE(fetched.ok());
            EXPECT_EQ(fetched.failure().kind(), *row.expected);
        }
    }
}

TEST(CloudKitSyncBackendTest, DevicesConvergeThroughTheFakeAndThroughOneFolder)
{
    const char* phoneChange = R"({"todoTags":[{"id":"ABCDEF00-0000-4000-8000-000000000001","name":"phone"}]})";
    const char* laptopChange =
        R"({"todoItems":[{"id":"ABCDEF00-0000-4000-8000-000000000002","title":"Essay","isCompleted":false}]})";

    Fixture f;
    ExchangeDevice phone(QStringLiteral("phone"));
    ExchangeDevice laptop(QStringLiteral("laptop"));
    phone.change(phoneChange);
    laptop.change(laptopChange);
    // The phone goes twice: its first exchange uploads its tag, the laptop's adds the essay, and
    // the phone needs another turn to receive that.
    for (ExchangeDevice* device : {&phone, &laptop, &phone})
        EXPECT_EQ(device->exchange(f.backend()).kind, SyncOutcome::Kind::finished);
    EXPECT_EQ(phone.local, laptop.local);
    EXPECT_EQ(phone.lastAccount, QStringLiteral("_user-a"));

    // Two devices with a database object each over one shared folder.
    QTemporaryDir root;
    ASSERT_TRUE(FolderCloudContainer::signIn(root.path(), QStringLiteral("_student")));
    // Each call makes a new container, so nothing passes from one device to the other except
    // through the folder.
    auto folderBackend = [&] {
        return std::make_shared<CloudKitSyncBackend>(
            [&](const QString&) { return std::make_shared<FolderCloudContainer>(root.path()); }, QVariant(true),
            f.temporary.path());
    };
    ExchangeDevice desk(QStringLiteral("desk"));
    ExchangeDevice tablet(QStringLiteral("tablet"));
    desk.change(phoneChange);
    tablet.change(laptopChange);
    for (ExchangeDevice* device : {&desk, &tablet, &desk})
        EXPECT_EQ(device->exchange(folderBackend()).kind, SyncOutcome::Kind::finished);
    EXPECT_EQ(desk.local, tablet.local);
    // Equal documents alone would not be enough, as both devices could have lost the same change;
    // each side's key has to be there.
    EXPECT_TRUE(desk.local.snapshot().contains(QStringLiteral("todoTags")));
    EXPECT_TRUE(desk.local.snapshot().contains(QStringLiteral("todoItems")));
    EXPECT_EQ(desk.lastAccount, QStringLiteral("_student"));
    EXPECT_TRUE(f.temporaryIsEmpty());
}

TEST(CloudKitSyncBackendTest, CancelledSaveWritesNothing)
{
    Fixture f;
    auto backend = f.backend();
    // The fetch must come before the cancelling hook is set, because a fetch reads the account
    // name too and would be cancelled in place of the save.
    ASSERT_TRUE(fetch(*backend).ok());
    SyncCancelToken cancel;
    // The hook's copy of the token has to reach the backend's, so the test relies on copies
    // sharing one cancelled state.
    backend->setCancelToken(cancel);
    // Cancelled while the account is checked: the record is never written.
    f.container->during(Call::userRecordName, [cancel] { cancel.cancel(); });
    EXPECT_FALSE(save(*backend, tags(1), std::nullopt).ok());
    EXPECT_EQ(f.container->calls(Call::saveRecord), 0);
    EXPECT_TRUE(f.state->records[QStringLiteral("_user-a")].empty());
    EXPECT_TRUE(f.temporaryIsEmpty());
}
