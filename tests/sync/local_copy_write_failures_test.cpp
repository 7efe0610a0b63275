// The sync copy and its journal under a full disk, a read-only folder, mount or file and a failing
// device (support/write_conditions.h): the write fails and says that the copy could not be saved
// and why, the files stay as they were with no temporary file beside them, and once the condition
// is gone the next capture stores every edit made meanwhile.
#include <gtest/gtest.h>

#include <QFile>

#include "coordinator_fixtures.h"
#include "support/write_conditions.h"
#include "sync/sync_local_store.h"
#include "support/fixtures.h"

using namespace synctest;
using testsupport::WriteCondition;
using testsupport::WriteConditionFolder;

namespace {

SyncDocument scheduleDocument(const char* value)
{
    SyncDocument document;
    SyncRecord record;
    record.created = {1, QStringLiteral("A")};
    record.modified = {1, QStringLiteral("A")};
    record.fields.emplace(QStringLiteral("value"), SyncField{SyncJSON::string(QString::fromLatin1(value)), {1, "A"}});
    document.records.emplace(QStringLiteral("savedSchedule"), record);
    return document;
}

bool holdsTask(const SyncDocument& document, int n)
{
    return document.records.count(QStringLiteral("todoItems/items/") + uuid(n).toLower()) > 0;
}

}  // namespace

TEST(SyncLocalCopyWriteFailures, TheCopyAndTheJournalFailWithTheCauseAndStayAsTheyWere)
{
    const SyncDocument before = scheduleDocument("before");
    const SyncDocument after = scheduleDocument("after");
    const QHash<QString, QString> texts{{QStringLiteral("todoItems"), QStringLiteral("[]")}};
    for (const WriteCondition condition : testsupport::allWriteConditions()) {
        SCOPED_TRACE(testsupport::writeConditionName(condition));
        WriteConditionFolder folder(condition);
        const SyncLocalStore store(folder.filePath(QStringLiteral("document.json")));
        ASSERT_TRUE(store.writeDocument(before));
        ASSERT_TRUE(store.writeJournal({before, texts}));
        const QByteArray document = testsupport::fileBytes(store.documentPath());
        const QByteArray journal = testsupport::fileBytes(store.journalPath());
        const QStringList files{QStringLiteral("document.json"), QStringLiteral("write-back.json")};

        folder.apply();
        for (const SyncResult<>& written : {store.writeDocument(after), store.writeJournal({after, texts})}) {
            ASSERT_FALSE(written.ok());
            const QString message = written.failure().errorDescription();
            EXPECT_TRUE(message.startsWith(QStringLiteral("The sync copy on this device couldn’t be saved.")))
                << qPrintable(message);
            EXPECT_TRUE(message.contains(folder.cause())) << qPrintable(message);
        }
        EXPECT_EQ(testsupport::fileBytes(store.documentPath()), document);
        EXPECT_EQ(testsupport::fileBytes(store.journalPath()), journal);
        EXPECT_EQ(folder.entries(), files);

        folder.clear();
        ASSERT_TRUE(store.writeDocument(after));
        EXPECT_EQ(store.readDocument().value(), after);
        EXPECT_EQ(folder.entries(), files);
    }
}

// What the sync page shows: the coordinator's status names the cause; the document on disk keeps
// what it held, and the next capture once the condition is gone records both edits, and the page
// no longer says it could not save.
TEST(SyncLocalCopyWriteFailures, ACaptureThatCannotBeSavedSaysSoAndTheNextOneRecordsEveryEdit)
{
    for (const WriteCondition condition : testsupport::allWriteConditions()) {
        SCOPED_TRACE(testsupport::writeConditionName(condition));
        WriteConditionFolder folder(condition);
        SyncDevice device;
        SyncServices services = device.services();
        services.documentPath = folder.filePath(QStringLiteral("document.json"));
        device.coordinator = std::make_unique<PlannerSyncCoordinator>(*device.defaults, services);
        ASSERT_TRUE(device.c().storageIsReady());
        const QByteArray stored = testsupport::fileBytes(services.documentPath);
        ASSERT_FALSE(stored.isEmpty());

        folder.apply();
        device.set(QStringLiteral("todoItems"), taskList({{1, "Read chapter 3"}}));
        EXPECT_TRUE(device.c().hasError());
        EXPECT_TRUE(device.c().statusMessage().contains(QStringLiteral("couldn’t be saved")))
            << qPrintable(device.c().statusMessage());
        EXPECT_TRUE(device.c().statusMessage().contains(folder.cause())) << qPrintable(device.c().statusMessage());
        EXPECT_EQ(testsupport::fileBytes(services.documentPath), stored);
        EXPECT_FALSE(holdsTask(device.c().document(), 1));

        folder.clear();
        device.set(QStringLiteral("todoItems"), taskList({{1, "Read chapter 3"}, {2, "Problem set 4"}}));
        EXPECT_FALSE(device.c().hasError()) << qPrintable(device.c().statusMessage());
        EXPECT_FALSE(device.c().statusMessage().contains(QStringLiteral("couldn’t be saved")));
        const auto onDisk = SyncLocalStore(services.documentPath).readDocument();
        ASSERT_TRUE(onDisk.ok());
        EXPECT_TRUE(holdsTask(onDisk.value(), 1));
        EXPECT_TRUE(holdsTask(onDisk.value(), 2));
        EXPECT_EQ(folder.entries(), QStringList{QStringLiteral("document.json")});
    }
}
