// Another program empties the settings file, cuts it short inside the task list, or rewrites it in
// place in slow pieces while the planner runs with 2,001 tasks, with sync off and with the
// folder-backed cloud stand-in on: the planner never shows the loss, the file holds every task,
// tag, the timetable and the gradebooks again, and the sync copy records no deletion.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <memory>

#include "catalog/saved_schedule.h"
#include "catalog/todo_item.h"
#include "catalog/todo_tag.h"
#include "platform/cloudkit/folder_cloud_container.h"
#include "platform/defaults/ini_file.h"
#include "shell/planner_controller.h"
#include "shell/planner_sync_coordinator.h"
#include "shell_fixtures.h"
#include "support/eventually.h"
#include "support/process_end.h"
#include "support/settings_values.h"
#include "sync/backends/cloudkit_sync_backend.h"
#include "sync/planner_sync_coordinator.h"
#include "sync/sync_scheduler.h"

using namespace std::chrono_literals;

namespace outsidewriters {

// Keeps nothing: read() answers success with no token and save() drops what it is given, so a
// token saved in one exchange cannot be read back through this store in a later one.
class NoTokens final : public SyncTokenStore {
public:
    QCoro::Task<SyncResult<std::optional<QString>>> read(QString) override { co_return std::optional<QString>(); }
    QCoro::Task<SyncResult<>> save(QString, QString) override { co_return SyncResult<>(); }
    QCoro::Task<SyncResult<>> remove(QString) override { co_return SyncResult<>(); }
};

// The first two kinds of damage are complete before the window's edit is made; slowPieces is still
// under way at that moment, so it tests an edit that meets a half-written file.
enum class Damage { emptied, cut, slowPieces };

const char* nameOf(Damage damage)
{
    switch (damage) {
    case Damage::emptied: return "emptied";
    case Damage::cut: return "cut at 200,000 bytes";
    case Damage::slowPieces: return "rewritten in place in slow pieces";
    }
    return "";
}

// The test stores the same record under each of these keys and later compares the file's values
// with it exactly, so a gradebook that came back altered fails as much as a missing one.
const QStringList kGradebooks = {QStringLiteral("cs35Gradebook"), QStringLiteral("math27Gradebook"),
                                 QStringLiteral("econ001Gradebook"), QStringLiteral("philosophy001TGradebook")};

// Each call makes new random identifiers, so a caller has to keep the list it got. The test
// compares the tags read back by number only.
QList<TodoTag> sevenTags()
{
    QList<TodoTag> tags;
    for (int i = 0; i < 7; ++i)
        tags.append(TodoTag{QUuid::createUuid(), QStringLiteral("Tag %1").arg(i + 1)});
    return tags;
}

// A shell command run as another program would.
std::unique_ptr<QProcess> startOutside(const QString& script, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    // For sh -c the word after the script becomes $0, which is why "outside" stands there: the
    // entries of arguments are then $1, $2 and so on in the scripts.
    process->start(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), script, QStringLiteral("outside")} + arguments);
    return process;
}

// The assertions leave this function only; a failure is recorded, but the calling test runs on to
// its next line.
void finish(QProcess& process)
{
    // It may have ended during the waits before this one.
    ASSERT_TRUE(testsupport::waitUntilEnded(process, 60000)) << process.errorString().toStdString();
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// Reads the file from disk, not through the store under test. A file that cannot be read gives an
// empty map, so a polling caller sees missing values and simply tries again.
QSettings::SettingsMap fileValues(const QString& path)
{
    return platform::inifile::readSettingsFile(path).value_or(QSettings::SettingsMap());
}

// Comparing sets of identifiers leaves order and titles out of the question: only a lost or an
// unexpected task makes two sets differ.
QSet<QUuid> idsOf(const QList<TodoItem>& items)
{
    QSet<QUuid> ids;
    for (const TodoItem& item : items)
        ids.insert(item.id);
    return ids;
}

// The planner with the sync coordinator of the application's own kind over one store.
struct Running {
    // Declared first, so it is destroyed last: the folder is removed after the store and the sync
    // parts that work inside it are gone. The path below is built from it and needs this order
    // too.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("standard.ini"));
    // The sync services get this clock by address and the planner is handed it as well, so it is
    // declared before both and outlives them.
    platform::FixedClock clock{testsupport::nyTime(2026, 9, 9, 10, 0)};
    std::unique_ptr<platform::UserDefaults> store;
    std::unique_ptr<PlannerSyncCoordinator> sync;
    std::unique_ptr<PlannerSyncLink> link;
    std::unique_ptr<PlannerController> planner;
    int fewestShown = INT_MAX;

    // The order matters: the file is whole before the store opens it, sync.mode is set before the
    // coordinator is built, and with cloud on a first exchange has ended before the test damages
    // the file.
    Running(bool cloud, const QSettings::SettingsMap& stored)
    {
        testsupport::writeSettingsFile(path, *platform::inifile::fastBytes(stored));
        store = std::make_unique<platform::UserDefaults>(path);
        store->setWatchInterval(50ms);
        if (cloud)
            store->set(QStringLiteral("sync.mode"), QStringLiteral("iCloud"));
        const QString cloudRoot = dir.filePath(QStringLiteral("cloud"));
        EXPECT_TRUE(platform::cloudkit::FolderCloudContainer::signIn(cloudRoot, QStringLiteral("_student")));
        SyncServices services;
        services.tokens = std::make_shared<NoTokens>();
        services.scheduler = std::make_shared<QtSyncScheduler>();
        services.clock = &clock;
        services.documentPath = dir.filePath(QStringLiteral("sync/document.json"));
        // Captures its two paths by value because the coordinator may call it after the
        // constructor's local variables are gone.
        services.makeICloudBackend = [cloudRoot, temporary = dir.filePath(QStringLiteral("tmp"))] {
            QDir().mkpath(temporary);
            return std::make_shared<CloudKitSyncBackend>(
                [cloudRoot](const QString&) { return std::make_shared<platform::cloudkit::FolderCloudContainer>(cloudRoot); },
                QVariant(true), temporary);
        };
        // Each part refers to the one built before it: the coordinator to the store, the link to
        // the coordinator, the planner to the link by plain pointer. The destructor takes them
        // down in reverse.
        sync = std::make_unique<PlannerSyncCoordinator>(*store, services);
        link = std::make_unique<PlannerSyncLink>(*sync);
        PlannerServices plannerServices;
        plannerServices.sync = link.get();
        planner = std::make_unique<PlannerController>(*store, clock, plannerServices, testsupport::newYork());
        planner->appear();
        // Checked at every change the store tells of: what the planner shows then.
        QObject::connect(store.get(), &platform::UserDefaults::changed, store.get(), [this](const QString& key) {
            // Looks at the planner's list, not the store's text, and keeps the minimum, so a short
            // list that was shown for a moment and then repaired still fails the test at the end.
            if (key == QStringLiteral("todoItems"))
                fewestShown = std::min(fewestShown, int(planner->todoItems().size()));
        });
        if (cloud)
            exchange();
    }

    // Users go before what they use: the planner holds the link's pointer, the link refers to the
    // coordinator and the coordinator to the store.
    ~Running()
    {
        planner.reset();
        link.reset();
        sync.reset();
        store.reset();
    }

    // An exchange with the cloud copy, to its end. (At 2,001 tasks the sync history is past the
    // cloud copy's size limit: the exchange reads and merges, then says so.)
    void exchange()
    {
        // Remembered so that the result of an earlier exchange cannot end the wait: it needs a new
        // sync time or an error, with no exchange still in progress.
        const auto before = sync->lastSync();
        sync->syncNow();
        ASSERT_EVENTUALLY_WITH_TIMEOUT(!sync->isSyncing() && (sync->lastSync() != before || sync->hasError()), 20000)
            << sync->statusMessage().toStdString();
    }

    // Looks at the records of the sync document whatever their key, so a deletion recorded for a
    // tag or a setting counts as well as one for a task.
    int deletionsRecorded() const
    {
        int deleted = 0;
        for (const auto& [key, record] : sync->document().records)
            deleted += record.deleted ? 1 : 0;
        return deleted;
    }
};

}  // namespace outsidewriters

using namespace outsidewriters;

// Six runs, two sync modes by three kinds of damage, each with its own folder, store and planner.
// The task list and stored values are made once, so identifiers can be compared across the steps
// of a run.
TEST(PlannerWithOutsideWriters, AnEmptiedCutOrHalfWrittenSettingsFileIsNeverTakenAsDeletions)
{
    const QList<TodoItem> mine = shelltest::numberedTasks(2001, QStringLiteral("Task "));
    const QList<TodoTag> tags = sevenTags();
    QSettings::SettingsMap stored{
        {QStringLiteral("savedSchedule"), SavedSchedule::encode(shelltest::weekdayChoices(3))},
        {QStringLiteral("timeExclusionDefaultsVersion"), QStringLiteral("1")},
        {QStringLiteral("todoItems"), TodoItem::encode(mine)},
        {QStringLiteral("todoTags"), TodoTag::encode(tags)},
    };
    for (const QString& key : kGradebooks)
        stored.insert(key, QStringLiteral(R"({"assessmentScores":{},"homeworkScores":[],"labScores":[],)"
                                          R"("problemSetScores":[],"standardStates":{},"targetLetter":"A"})"));

    for (const bool cloud : {false, true}) {
        for (const Damage damage : {Damage::emptied, Damage::cut, Damage::slowPieces}) {
            SCOPED_TRACE(std::string(nameOf(damage)) + (cloud ? ", cloud stand-in on" : ", sync off"));
            Running r(cloud, stored);
            ASSERT_EQ(r.planner->todoItems().size(), mine.size());
            const QByteArray whole = testsupport::settingsFileBytes(r.path);
            const QString listBefore = fileValues(r.path).value(QStringLiteral("todoItems")).toString();
            // With these two checks the cut at byte 200,000 falls after the task line has begun
            // and before the file ends. On a shorter file truncate would add bytes instead of
            // removing them.
            ASSERT_GT(whole.size(), 200000);
            ASSERT_LT(whole.indexOf("todoItems="), 200000);

            // What the other program writes when it writes a whole file: five tasks added.
            QList<TodoItem> theirs = mine;
            const QList<TodoItem> added = shelltest::numberedTasks(5, QStringLiteral("Added outside "));
            theirs.append(added);
            // Starts from what the file holds now, so the other program's version differs from the
            // planner's in the task list alone.
            QSettings::SettingsMap theirValues = fileValues(r.path);
            theirValues.insert(QStringLiteral("todoItems"), TodoItem::encode(theirs));
            const QString theirFile = r.dir.filePath(QStringLiteral("theirs.ini"));
            // Two marker files keep the sides in step: the script creates this one at the half-way
            // point, and the test creates the next one once its edit is made.
            const QString halfWritten = r.dir.filePath(QStringLiteral("half-written"));
            const QString editMade = r.dir.filePath(QStringLiteral("edit-made"));
            testsupport::writeSettingsFile(theirFile, *platform::inifile::fastBytes(theirValues));

            std::unique_ptr<QProcess> outside;
            switch (damage) {
            case Damage::emptied:
                // The redirection opens the file for writing and writes nothing, which leaves the
                // same file at zero bytes.
                outside = startOutside(QStringLiteral(": > \"$1\""), {r.path});
                break;
            case Damage::cut:
                outside = startOutside(QStringLiteral("truncate -s 200000 \"$1\""), {r.path});
                break;
            // The number of pieces is rounded up: a file of 400,000 bytes gives (400000 + 16383) /
            // 16384 = 25 pieces, and the script stops for the edit at i = 12. skip and seek
            // advance together, so each piece lands at its own offset.
            case Damage::slowPieces:
                // Truncated, then written 16 KB at a time with a pause after each piece; half way it
                // says so ($3) and writes on only once the window's edit below is made ($4), so that
                // the edit comes while the pieces are being written however fast either side runs.
                outside = startOutside(
                    QStringLiteral("n=$(( ($(stat -c %s \"$2\") + 16383) / 16384 )); : > \"$1\"; i=0; "
                                   "while [ $i -lt $n ]; do "
                                   "if [ $i -eq $((n / 2)) ]; then : > \"$3\"; while [ ! -e \"$4\" ]; do sleep 0.01; done; fi; "
                                   "dd if=\"$2\" of=\"$1\" bs=16384 skip=$i seek=$i "
                                   "count=1 conv=notrunc status=none; sleep 0.04; i=$((i+1)); done"),
                    {r.path, theirFile, halfWritten, editMade});
                // Also ends when the script has stopped early, so the next check can report its
                // error text at once instead of after a timeout.
                ASSERT_EVENTUALLY(QFile::exists(halfWritten) || outside->state() == QProcess::NotRunning);
                ASSERT_EQ(outside->state(), QProcess::Running) << outside->readAllStandardError().toStdString();
                break;
            }
            // The slow writer cannot be waited for here: it is itself waiting for the edit-made
            // marker, which is created only after the edit below.
            if (damage != Damage::slowPieces)
                finish(*outside);
            // A task added in the window right then.
            QList<TodoItem> edited = r.planner->todoItems();
            TodoItem typed;
            typed.title = QStringLiteral("Typed in the window");
            edited.append(typed);
            // Writes the whole list as the planner showed it at this moment plus one task. Had the
            // damage shortened that list, the short version would be stored and the expected
            // identifiers would be missing.
            r.planner->todoItemsBinding().set(edited);
            if (damage == Damage::slowPieces) {
                // Opening for writing creates the file, and its existence is all that the script
                // tests for.
                ASSERT_TRUE(QFile(editMade).open(QIODevice::WriteOnly));
                finish(*outside);
            }

            // An emptied or cut file brings no new tasks, so 2,001 + 1 = 2,002 are expected; the
            // slow writer delivers a whole file with five more, which makes 2,007.
            QSet<QUuid> expected = idsOf(mine);
            expected.insert(typed.id);
            if (damage == Damage::slowPieces)
                expected.unite(idsOf(added));
            // Reads the file anew at each call, so it can be polled. It also asks that the store
            // has nothing left to write, since a file that is right now could otherwise still be
            // overwritten.
            const auto fileHoldsEverything = [&] {
                const QSettings::SettingsMap values = fileValues(r.path);
                bool gradebooks = true;
                for (const QString& key : kGradebooks)
                    gradebooks = gradebooks && values.value(key) == stored.value(key);
                return idsOf(TodoItem::decode(values.value(QStringLiteral("todoItems")).toString())) == expected
                       && TodoTag::decode(values.value(QStringLiteral("todoTags")).toString()).size() == tags.size()
                       && values.value(QStringLiteral("savedSchedule")) == stored.value(QStringLiteral("savedSchedule"))
                       && gradebooks && !r.store->hasUnsavedChanges();
            };
            ASSERT_EVENTUALLY_WITH_TIMEOUT(fileHoldsEverything(), 20000) << [&] {
                const QSettings::SettingsMap values = fileValues(r.path);
                QString out = QStringLiteral("file: %1 tasks (%2 expected), %3 tags, timetable %4; unsaved: %5; gradebooks:")
                                  .arg(TodoItem::decode(values.value(QStringLiteral("todoItems")).toString()).size())
                                  .arg(expected.size())
                                  .arg(TodoTag::decode(values.value(QStringLiteral("todoTags")).toString()).size())
                                  .arg(values.value(QStringLiteral("savedSchedule")) == stored.value(QStringLiteral("savedSchedule")))
                                  .arg(r.store->unsavedKeys().join(u','));
                for (const QString& key : kGradebooks)
                    out += u' ' + values.value(key).toString();
                return out.toStdString();
            }();
            EXPECT_EQ(idsOf(r.planner->todoItems()), expected);
            EXPECT_GE(r.fewestShown, int(mine.size()));
            // What could not be read is kept aside, not thrown away.
            const QString aside = fileValues(r.path).value(QStringLiteral("todoItems.unreadable")).toString();
            // Only the cut leaves part of a task list that cannot be read as a whole. The
            // beginning is compared because the end is lost, and the size check comes first since
            // an empty prefix would match any list.
            if (damage == Damage::cut) {
                EXPECT_GT(aside.size(), 1000);
                EXPECT_TRUE(listBefore.startsWith(aside.left(1000)));
            } else {
                EXPECT_TRUE(aside.isEmpty());
            }

            if (cloud)
                r.exchange();
            // The sync copy records every task, and has recorded no deletion on the way.
            const auto recordedTasks = [&] {
                // Gives -1 when the document has no task list at all, which keeps that case apart
                // from a recorded but empty list.
                const SyncJSON::Object recorded = r.sync->document().snapshot();
                const auto list = recorded.find(QStringLiteral("todoItems"));
                return list == recorded.end() ? qsizetype(-1) : list->second.toArray().size();
            };
            // While the coordinator is still starting or capturing, its document may lag behind
            // the store, so the deletions are counted only after this wait.
            ASSERT_EVENTUALLY_WITH_TIMEOUT(!r.sync->isCapturing() && !r.sync->isStarting()
                                               && recordedTasks() == expected.size(), 20000);
            EXPECT_EQ(r.deletionsRecorded(), 0);
            if (cloud) {
                // An exchange wrote nothing lost back.
                EXPECT_TRUE(fileHoldsEverything());
            }
        }
    }
}
