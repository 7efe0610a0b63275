// The store as its file's only reader and writer: what stands in the place of the file's lock is
// judged as Qt's lock judges it and never waited for, at the end of the store neither; a copy of
// the file put in its place with the old file's size and time is read before the next write; and
// the folder renamed away as a write ends is made again whole.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/defaults/ini_file.h"
#include "platform/defaults/user_defaults.h"
#include "support/eventually.h"
#include "support/file_faults.h"
#include "support/freeze_guard.h"
#include "support/process_end.h"
#include "support/settings_values.h"

using platform::StoreFailure;
using platform::UserDefaults;
using namespace std::chrono_literals;

namespace lockandreplace {

const QString kTaskList = QStringLiteral("todoItems");
const QString kThemeKey = QStringLiteral("appTheme");

QByteArray fileWith(const QString& tasks, const QString& theme = QStringLiteral("ocean"))
{
    return *platform::inifile::fastBytes({{kTaskList, tasks}, {kThemeKey, theme}});
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QString stored(const QString& path, const QString& key)
{
    const auto values = platform::inifile::readSettingsFile(path);
    return values ? values->value(key).toString() : QString();
}

// A program of another name that holds `lock` as Qt's lock does (flock()ed, its process id, its
// name and the host inside) until it is ended.
struct HeldLock {
    QProcess process;
    explicit HeldLock(const QString& lock) { EXPECT_TRUE(testsupport::holdLockAsAnotherProgram(process, lock)); }
    ~HeldLock()
    {
        process.kill();
        process.waitForFinished();
    }
};


// A lock file nobody holds locked is taken once it is over a second old (a killed writer left it
// empty, between making and locking it), and one that names a live process of another program at
// once; until then, and for a lock a live program holds, the edit stays in memory and the cause is
// said as held.
TEST(StoreLock, ALockIsJudgedAsQtJudgesIt)
{
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(other.waitForStarted());
    struct Case {
        const char* name;
        std::function<void(const QString& lock)> place;
        bool heldAtFirst;
        bool takenLater;
    };
    std::unique_ptr<HeldLock> held;
    const QList<Case> cases = {
        {"an empty lock a killed writer left", [](const QString& lock) { writeBytes(lock, {}); }, true, true},
        {"a lock naming a live process of another program",
         [&](const QString& lock) {
             writeBytes(lock, QByteArray::number(other.processId()) + "\nTamberCourseOptimizer\n"
                                  + QSysInfo::machineHostName().toUtf8() + "\n");
             // (As old as a lock a crashed planner left, whose process id went to another program.)
             const QByteArray native = QFile::encodeName(lock);
             const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 5, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
         },
         false, true},
        {"a lock a live program holds", [&](const QString& lock) { held = std::make_unique<HeldLock>(lock); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("standard.ini"));
        const QString lock = path + QStringLiteral(".lock");
        testsupport::FreezeGuard guard(dir.path());
        writeBytes(path, fileWith(testsupport::storedTaskListText(3)));
        UserDefaults store(path);
        store.setRetryInterval(100ms);
        c.place(lock);
        store.set(kThemeKey, QStringLiteral("forest"));
        guard.beat();
        EXPECT_EQ(store.retryWrite(), !c.heldAtFirst);
        guard.beat();
        if (c.heldAtFirst) {
            ASSERT_TRUE(store.writeFailure());
            EXPECT_EQ(store.writeFailure()->cause, StoreFailure::Cause::lockHeld);
            EXPECT_EQ(store.unsavedKeys(), QStringList{kThemeKey});
        }
        if (c.takenLater) {
            ASSERT_EVENTUALLY(guard.beat() && !store.hasUnsavedChanges() && !store.writeFailure());
            EXPECT_EQ(stored(path, kThemeKey), QStringLiteral("forest"));
            EXPECT_FALSE(QFile::exists(lock));
        } else {
            // Past the second in which a lock is being made, and still held.
            ASSERT_EVENTUALLY(guard.beat() && QFileInfo(lock).lastModified().msecsTo(QDateTime::currentDateTime()) > 1500);
            EXPECT_FALSE(store.retryWrite());
            EXPECT_EQ(store.writeFailure()->cause, StoreFailure::Cause::lockHeld);
            EXPECT_EQ(stored(path, kThemeKey), QStringLiteral("ocean"));
            held.reset();
            ASSERT_EVENTUALLY(guard.beat() && !store.hasUnsavedChanges() && !store.writeFailure());
            EXPECT_EQ(stored(path, kThemeKey), QStringLiteral("forest"));
        }
        EXPECT_FALSE(guard.froze());
    }
    other.kill();
    other.waitForFinished();
}

// Whatever stands in the lock's place, the store's end neither waits nor opens it: edits kept,
// dropped by the user, or written over a lock found stale.
TEST(StoreLock, NothingInTheLocksPlaceHoldsTheEnd)
{
    struct Case {
        const char* name;
        std::function<void(const QString& lock)> place;
    };
    std::unique_ptr<HeldLock> held;
    const QList<Case> cases = {
        {"a folder", [](const QString& lock) { ASSERT_TRUE(QDir().mkdir(lock)); }},
        {"a FIFO", [](const QString& lock) { ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0); }},
        {"a live lock", [&](const QString& lock) { held = std::make_unique<HeldLock>(lock); }},
        {"an empty lock", [](const QString& lock) { writeBytes(lock, {}); }},
    };
    for (const Case& c : cases) {
        for (const bool discard : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (discard ? ", the edits dropped" : ", the edits kept"));
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("standard.ini"));
            testsupport::FreezeGuard guard(dir.path());
            writeBytes(path, fileWith(testsupport::storedTaskListText(3)));
            {
                UserDefaults store(path);
                c.place(path + QStringLiteral(".lock"));
                store.set(kThemeKey, QStringLiteral("forest"));
                guard.beat();
                store.writeBeforeExit();
                guard.beat();
                if (discard) {
                    store.discardUnsavedChanges();
                    EXPECT_FALSE(store.hasUnsavedChanges());
                    EXPECT_EQ(store.string(kThemeKey), QStringLiteral("ocean"));
                }
                guard.beat();
                store.close();
                guard.beat();
            }
            QCoreApplication::processEvents();
            guard.beat();
            EXPECT_FALSE(guard.froze());
            // Nothing dropped is written later, by anything.
            if (discard) {
                EXPECT_EQ(stored(path, kThemeKey), QStringLiteral("ocean"));
            }
            held.reset();
        }
    }
}

// Another program renames into the file's place a copy in which one task's title differs by a
// letter, with the old file's modification time (as `cp -p` or a backup tool makes it): the same
// size and time. The next write takes it in first, so the edit made after it stands beside it.
TEST(StoreReplacement, ACopyOfTheSameSizeAndTimeIsReadBeforeTheNextWrite)
{
    for (const bool watching : {true, false}) {
        SCOPED_TRACE(watching ? "watching" : "not watching");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("standard.ini"));
        writeBytes(path, fileWith(testsupport::storedTaskListText(2001, QStringLiteral("Essay draft"))));
        UserDefaults store(path);
        if (watching) {
            store.setSettleInterval(50ms);
            store.watchForOutsideChanges();
        }
        store.set(QStringLiteral("lastNote"), QStringLiteral("first"));
        ASSERT_TRUE(store.retryWrite());

        const QString changed = testsupport::storedTaskListText(2001, QStringLiteral("Essay dwaft"));
        const QString copy = dir.filePath(QStringLiteral("copy.ini"));
        writeBytes(copy, *platform::inifile::fastBytes(
                             {{kTaskList, changed}, {kThemeKey, QStringLiteral("ocean")}, {QStringLiteral("lastNote"), QStringLiteral("first")}}));
        struct stat old {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &old), 0);
        ASSERT_EQ(QFileInfo(copy).size(), old.st_size);
        const timespec times[2] = {old.st_atim, old.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0), 0);
        ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);

        store.set(kThemeKey, QStringLiteral("forest"));
        ASSERT_EVENTUALLY(store.retryWrite() && stored(path, kThemeKey) == QStringLiteral("forest"));
        EXPECT_EQ(stored(path, kTaskList), changed);
        EXPECT_EQ(store.string(kTaskList), changed);
    }
}

// Another program moves the settings folder away at the moment a write puts the new file in place:
// the write makes the folder again and the file in it whole, as when the folder is removed.
TEST(StoreReplacement, TheFolderRenamedAwayAsAWriteEndsIsMadeAgainWhole)
{
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("TamberPlan"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/standard.ini");
    const QString tasks = testsupport::storedTaskListText(2001);
    writeBytes(path, fileWith(tasks));
    UserDefaults store(path);
    store.setSettleInterval(20ms);
    store.setWatchInterval(50ms);
    store.watchForOutsideChanges();
    std::atomic<bool> armed = false;
    std::atomic<int> moves = 0;
    // The folder is moved away from within the flush of the write's new file: made whole and not
    // yet put in place, the moment the write ends. The new file has no name until then (an
    // unnamed file of the folder, "#inode (deleted)"), or standard.ini.XXXXXX where the file
    // system makes no unnamed files, so a thread that looks for it in the folder never sees it;
    // caught on the writing thread, the moment is met on a machine of any speed.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    testsupport::FileFaults::onFlush([&](const QString& flushed) {
        const QString name = flushed.mid(canonicalFolder.size() + 1);
        const bool newFile = flushed.startsWith(canonicalFolder + u'/') && !name.contains(u'/')
            && (name.startsWith(u'#') || (name.startsWith(QLatin1String("standard.ini.")) && name.size() == 19))
            && !name.endsWith(QLatin1String(".lock"));
        if (!newFile || !armed.exchange(false))
            return;
        const QByteArray from = QFile::encodeName(folder);
        const QByteArray to = from + ".moved-" + QByteArray::number(moves.load());
        if (std::rename(from.constData(), to.constData()) == 0)
            ++moves;
    });
    const auto unhook = qScopeGuard([] { testsupport::FileFaults::onFlush({}); });
    // The write that met the move makes the folder again itself: no write fails and is tried again.
    int failuresTold = 0;
    QObject::connect(&store, &UserDefaults::writeStateChanged, [&] { failuresTold += store.writeFailure() ? 1 : 0; });
    const int rounds = 50;
    for (int i = 0; i < rounds; ++i) {
        SCOPED_TRACE(i);
        armed = true;
        store.set(kThemeKey, QStringLiteral("theme %1").arg(i));
        // (A store that watches its file may leave the write to its look at the file, later.)
        const bool written = store.retryWrite();
        ASSERT_EVENTUALLY(QFile::exists(path) && (written || store.retryWrite()) && !store.hasUnsavedChanges());
        EXPECT_FALSE(armed) << "the edit was stored without a new file";
        armed = false;
        EXPECT_EQ(stored(path, kThemeKey), QStringLiteral("theme %1").arg(i));
        EXPECT_EQ(stored(path, kTaskList), tasks);
    }
    // Every edit's write had its folder moved away as it ended.
    EXPECT_EQ(moves.load(), rounds);
    EXPECT_EQ(failuresTold, 0);
}

}  // namespace lockandreplace
