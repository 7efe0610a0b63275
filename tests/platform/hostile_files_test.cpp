// The files of the platform layer against what may be found in their place (see
// support/hostile_files.h): the settings, the notification store and the agent's delivered log,
// the autostart entry and the widget's reload stamp.
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/defaults/settings_file.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/regular_file.h"
#include "platform/notifications/local_notification_center.h"
#include "platform/notifications/notifier_agent_link.h"
#include "platform/notifications/pending_store.h"
#include "platform/widgetkit/widget_center.h"
#include "support/await_task.h"
#include "support/fixtures.h"
#include "support/hostile_files.h"

using namespace platform;
using testsupport::expectEveryHostileFileHandled;
using testsupport::FileReaderUnderTest;

namespace {

// A connection looked up by a name that nothing registered is simply not connected, so the classes
// given it run without reaching a real bus.
QDBusConnection noBus()
{
    return QDBusConnection(QStringLiteral("tamber-no-bus"));
}

// Stands in for asking the user for permission: it finishes at once with a yes, so adding a
// request never waits on a prompt or a bus.
QCoro::Task<std::optional<bool>> allow(AuthorizationOptions)
{
    co_return true;
}

// The interval lies ahead of a clock these tests never advance, so the request is still pending
// when the store is read back.
NotificationRequest soon(const QString& id)
{
    return NotificationRequest{id, {QStringLiteral("Title"), QStringLiteral("Body"), false}, TimeIntervalTrigger{600}};
}

}  // namespace

TEST(HostileFiles, SettingsFollowALinkAndKeepWorkingInMemoryBesideWhatTheyCannotOpen)
{
    // The first callback runs the code under test on the path. The second looks at the folder
    // afterwards and tells by the kind which outcome to expect.
    expectEveryHostileFileHandled(
        {"the settings", settingsfile::kMaxBytes, false, true,
         [](const QString& path) {
             UserDefaults store(path);
             EXPECT_EQ(store.filePath(), path);
             // This holds for every kind, also where nothing can be written: the value must then
             // come from the store's memory, and a failed sync must not drop it.
             store.set(QStringLiteral("appTheme"), QStringLiteral("forest"));
             store.sync();
             EXPECT_EQ(store.string(QStringLiteral("appTheme")), QStringLiteral("forest"));
         }},
        QStringLiteral("standard.ini"), [](const QString& folder, const QString& kind) {
            // Written where a file could be written: through a link, into the file it names, and
            // the link stays.
            const QString path = folder + QStringLiteral("/standard.ini");
            if (kind == QLatin1String("symbolic link")) {
                EXPECT_TRUE(QFileInfo(path).isSymLink());
            }
            if (kind == QLatin1String("symbolic link") || kind == QLatin1String("empty file")) {
                // A new store, made after the first one is gone, has to find the value by way of
                // the path, which shows that it was really written.
                EXPECT_EQ(UserDefaults(path).string(QStringLiteral("appTheme")), QStringLiteral("forest"));
            }
        });
}

TEST(HostileFiles, TheNotificationStoreReadsAndKeepsAsideOnlyARegularFileOfItsOwn)
{
    const FixedClock clock(testsupport::nyTime(2026, 9, 1, 9));
    expectEveryHostileFileHandled(
        {"the notification store", PendingStore::kMaxFileBytes, true, true,
         [&](const QString& path) {
             LocalNotificationCenter center(path, clock, nullptr, &allow);
             center.flush();
             // Adding succeeds whatever stands at the path, so a request is accepted even where it
             // cannot be saved. The flush after it settles the file before the folder is checked.
             EXPECT_TRUE(testsupport::awaitTask(center.add(soon(QStringLiteral("a")))));
             center.flush();
         }},
        QStringLiteral("notifications.json"), [](const QString& folder, const QString& kind) {
            // Where a good store could take the place, it did: the link itself is replaced.
            const QString path = folder + QStringLiteral("/notifications.json");
            // Unlike the settings, which write through a link, this store puts its own file in the
            // link's place. The single entry is the request added above.
            if (kind == QLatin1String("symbolic link") || kind == QLatin1String("empty file")) {
                EXPECT_FALSE(QFileInfo(path).isSymLink());
                EXPECT_EQ(PendingStore::read(path).entries.size(), 1);
            }
        });
}

// What could not be read is kept aside from the bytes already read, and a store that can be kept
// nowhere is not replaced.
TEST(HostileFiles, AnUnreadableStoreIsKeptAsideOrLeftAlone)
{
    const FixedClock clock(testsupport::nyTime(2026, 9, 1, 9));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notifications.json"));
    // JSON cut off inside its array: there are bytes to keep, but they cannot be parsed.
    const QByteArray damaged = "{\"requests\": [";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    // A folder holding the name of the kept copy blocks that copy from being made.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral(".unreadable")));  // nowhere to keep it
    {
        // The inner scope ends the center before the bytes are compared, so whatever it does on
        // destruction is covered too.
        LocalNotificationCenter center(path, clock, nullptr, &allow);
        EXPECT_TRUE(testsupport::awaitTask(center.add(soon(QStringLiteral("a")))));
        center.flush();
    }
    // The request was accepted, yet the damaged bytes stay as they were, since replacing them
    // would have lost the only copy.
    EXPECT_EQ(testsupport::fileBytes(path), damaged);

    ASSERT_TRUE(QDir(path + QStringLiteral(".unreadable")).removeRecursively());
    {
        LocalNotificationCenter center(path, clock, nullptr, &allow);
        // No request is added this time: starting and flushing is enough to move the damaged bytes
        // aside and leave a readable store in their place.
        center.flush();
    }
    EXPECT_EQ(testsupport::fileBytes(path + QStringLiteral(".unreadable")), damaged);
    EXPECT_EQ(PendingStore::read(path).status, PendingStore::Status::ok);
}

TEST(HostileFiles, TheDeliveredLogCountsARecordWrittenOnlyWhenItReadsBack)
{
    const QDateTime at = testsupport::nyTime(2026, 9, 1, 9);
    expectEveryHostileFileHandled(
        {"the delivered log", DeliveredLog::kMaxFileBytes, true, true,
         [&](const QString& path) {
             const QList<DeliveredLog::Record> before = DeliveredLog::read(path);
             EXPECT_TRUE(before.isEmpty());
             const QList<DeliveredLog::Record> records{{QStringLiteral("a"), at}};
             // True exactly when the record is there to be read.
             const bool written = DeliveredLog::write(path, records);
             // Both sides may be false, as where the path cannot be written. What fails is a
             // success without the record, or a record that is there after a reported failure.
             EXPECT_EQ(written, DeliveredLog::read(path) == records);
         }},
        QStringLiteral("notifier-delivered.json"));

    // Records beyond what the reader takes are not written at all.
    QTemporaryDir dir;
    // The ids alone come to 103890 characters: 18 for "class-reminder.0.0", up to 21 for
    // "class-reminder.4999.0".
    QList<DeliveredLog::Record> many;
    for (int i = 0; i < 5000; ++i)
        many.append({QStringLiteral("class-reminder.%1.0").arg(i), at});
    EXPECT_FALSE(DeliveredLog::write(dir.filePath(QStringLiteral("log.json")), many));
    // The same path takes ten of the records, so the refusal above was due to their size and not
    // to the place.
    EXPECT_TRUE(DeliveredLog::write(dir.filePath(QStringLiteral("log.json")), many.mid(0, 10)));
}

TEST(HostileFiles, TheAutostartEntryIsWrittenOnlyOverARegularFile)
{
    expectEveryHostileFileHandled({"the autostart entry", NotifierAgentLink::kMaxEntryBytes, false, false,
                                   [](const QString& path) {
                                       // The link takes only the folder and adds the entry's name
                                       // itself, so the name passed to the helper below must match
                                       // it.
                                       const NotifierAgentLink link(QStringLiteral("/usr/bin/tamberplan-notifier"),
                                                                    noBus(), QFileInfo(path).path());
                                       QString reason;
                                       // Failing is allowed for some kinds, but never silently:
                                       // the caller must get a reason to show.
                                       if (!link.installAutostart(&reason)) {
                                           EXPECT_FALSE(reason.isEmpty());
                                       }
                                   }},
                                  QStringLiteral("tamberplan-notifier.desktop"),
                                  [](const QString& folder, const QString& kind) {
                                      // A link is followed: the file it names gets the entry.
                                      const QString path = folder + QStringLiteral("/tamberplan-notifier.desktop");
                                      if (kind == QLatin1String("symbolic link")) {
                                          EXPECT_TRUE(QFileInfo(path).isSymLink());
                                          EXPECT_TRUE(testsupport::fileBytes(path).startsWith("[Desktop Entry]\n"));
                                      }
                                  });
}

TEST(HostileFiles, TheReloadStampNeverWritesThroughALink)
{
    // Used both for the reload and for the stamp's file name, which is the kind followed by
    // ".reload".
    const QString kind = QStringLiteral("ClassProgressWidget");
    expectEveryHostileFileHandled({"the reload stamp", WidgetCenter::kMaxStampBytes, true, false,
                                   [&](const QString& path) {
                                       const QString folder = QFileInfo(path).path();
                                       WidgetCenter center(folder, noBus());
                                       // Read before the reload, because a reported success is
                                       // judged by the stamp having changed. A refusal is accepted
                                       // as it is.
                                       const QByteArray before = WidgetCenter::readStamp(folder, kind);
                                       if (center.reloadTimelines(kind)) {
                                           EXPECT_NE(WidgetCenter::readStamp(folder, kind), before);
                                       }
                                   }},
                                  kind + QStringLiteral(".reload"));
}

// Removing a file removes a regular file or a link (never what it names), and nothing else.
TEST(HostileFiles, RemovingTakesOnlyAFileOrALink)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    // Opening for writing creates the empty file, and the temporary object closes it at the end of
    // the statement.
    QFile(target).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("link"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("folder"))));

    // The link goes first, while its target exists, so that the next line can tell removing the
    // link from removing what it names.
    EXPECT_TRUE(removeFile(dir.filePath(QStringLiteral("link"))));
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_TRUE(removeFile(target));
    // A file that is already gone counts as removed.
    EXPECT_TRUE(removeFile(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(removeFile(dir.filePath(QStringLiteral("fifo"))));
    EXPECT_FALSE(removeFile(dir.filePath(QStringLiteral("folder"))));
    // Without the System filter the fifo would not be listed. The default order is by name, so
    // "fifo" comes before "folder".
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("fifo"), QStringLiteral("folder")}));
}

TEST(HostileFiles, AFileIsReadWholeUpToItsLimitAndRefusedOneByteBeyond)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Sizes around the pieces the reader works in, each at its limit and one byte over it.
    for (const qsizetype size : {0, 1, 4095, 65535, 65536, 65537, 200003}) {
        QByteArray content(size, Qt::Uninitialized);
        // The pattern repeats every 251 bytes, which does not divide 65536 (the remainder is 25),
        // so a piece of that size lost, doubled or swapped shows up as different bytes.
        for (qsizetype i = 0; i < size; ++i)
            content[i] = char((i * 131 + size) % 251);
        const QString path = dir.filePath(QStringLiteral("file-%1").arg(size));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), size);
        // Closing writes out what is still buffered; the reader opens the path on its own and
        // would otherwise see a shorter file.
        file.close();

        const FileRead whole = readFile(path, FileRules{size});
        EXPECT_TRUE(whole.ok()) << size;
        EXPECT_EQ(whole.bytes, content) << size;
        EXPECT_EQ(readFile(path, FileRules{}).bytes, content) << size;
        // An empty file has no smaller limit to try. For size 1 the limit becomes 0, which must
        // refuse the one byte and not mean "no limit".
        if (size > 0) {
            EXPECT_EQ(readFile(path, FileRules{size - 1}).problem, FileProblem::tooLarge) << size;
        }
    }
}
