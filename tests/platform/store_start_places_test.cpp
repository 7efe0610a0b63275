// What the store finds in its file's place as it starts, and in the place of the file's lock: a
// file edited by hand (a note, a merge marker, a stray control byte, a lone carriage return) is
// read key by key; anything refused at the start (a FIFO, a folder, a link loop, a file too large
// or unreadable, random bytes) is said from the start, and the file read once it is back is joined
// with the user's changes of the run; nothing in the lock's place holds the store's thread.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/defaults/ini_file.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/background_work.h"
#include "support/eventually.h"
#include "support/freeze_guard.h"
#include "support/process_end.h"
#include "support/settings_values.h"

using platform::StoreFailure;
using platform::UserDefaults;
using namespace std::chrono_literals;

namespace startplaces {

const QString kTaskList = QStringLiteral("todoItems");
const QString kThemeKey = QStringLiteral("appTheme");
const QString kTagList = QStringLiteral("todoTags");

// The student's file: 2,001 tasks, a theme and a tag, as the store writes it.
QByteArray studentsFile()
{
    QSettings::SettingsMap map;
    map.insert(kTaskList, testsupport::storedTaskListText(2001));
    map.insert(kThemeKey, QStringLiteral("ocean"));
    map.insert(kTagList, QStringLiteral("[{\"id\":\"T\",\"name\":\"Lab\"}]"));
    return *platform::inifile::fastBytes(map);
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void settleStore(testsupport::FreezeGuard& guard)
{
    platform::backgroundWorkPool()->waitForDone();
    QCoreApplication::processEvents();
    guard.beat();
}

}  // namespace startplaces

using namespace startplaces;

// One line that is no setting, or a value with a byte that does not belong, hides nothing: every
// key line is read, and the file stays as it is.
TEST(StoreStartPlaces, AFileEditedByHandIsReadKeyByKeyAndKept)
{
    const QByteArray file = studentsFile();
    const QByteArray tail = file.mid(file.indexOf("appTheme"));
    const QByteArray head = file.left(file.indexOf("appTheme"));
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const QList<Case> cases = {
        {"a note", head + "note to self: back up this file\n" + tail},
        {"a merge marker", "<<<<<<< HEAD\n" + file},
        {"a stray control byte", head + "lastOpened=2026\x01" "09\n" + tail},
        {"a lone carriage return", head + "lastOpened=2026\r09\n" + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("standard.ini"));
        writeBytes(path, c.bytes);
        {
            UserDefaults store(path);
            EXPECT_EQ(store.string(kTaskList), testsupport::storedTaskListText(2001));
            EXPECT_EQ(store.string(kThemeKey), QStringLiteral("ocean"));
            EXPECT_TRUE(store.string(kTagList).contains(QLatin1String("Lab")));
            EXPECT_FALSE(store.writeFailure());
        }
        EXPECT_EQ(bytesOf(path), c.bytes);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("standard.ini")});
    }
    // Bytes that are plainly none stay refused: a file of prose with no key line, and random
    // bytes with a key line here and there.
    QByteArray random(64 * 1024, Qt::Uninitialized);
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    for (const QByteArray& none : {QByteArray("Dear diary,\nno settings here.\nNor here.\n"), "[General]\nk=v\n" + random}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("standard.ini"));
        writeBytes(path, none);
        UserDefaults store(path);
        EXPECT_FALSE(store.contains(QStringLiteral("k")));
        EXPECT_EQ(bytesOf(path + QStringLiteral(".unreadable")), none);
    }
}

namespace startplaces {

struct StartCase {
    const char* name;
    std::optional<StoreFailure::Cause> cause;  // none: kept aside and written over
    std::function<void(const QString& path)> place;
    std::function<void(const QString& path)> clear;  // before the good file is renamed over it
};

}  // namespace startplaces

// Refused at the start, what is in the file's place is said at once, as while the store runs; an
// edit made meanwhile is kept, and once the student's file is back it is joined with it: the edit
// wins for its key, the file's values (tasks, tags) for the rest, the program's own defaults
// included.
TEST(StoreStartPlaces, WhatIsRefusedAtTheStartIsSaidAndTheFileBackIsJoinedWithTheEdits)
{
    // (A rename takes the place of anything but a folder at once.)
    const auto nothing = [](const QString&) {};
    QList<StartCase> cases = {
        {"a FIFO", StoreFailure::Cause::notRegularFile,
         [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }, nothing},
        {"a folder", StoreFailure::Cause::notRegularFile,
         [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); },
         [](const QString& path) { ASSERT_TRUE(QDir(path).removeRecursively()); }},
        {"a link loop", StoreFailure::Cause::write,
         [](const QString& path) {
             ASSERT_EQ(::symlink(QFile::encodeName(path).constData(), QFile::encodeName(path).constData()), 0);
         },
         nothing},
        {"a 200 MB file", StoreFailure::Cause::tooLarge,
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.resize(qint64(200) << 20));
         },
         nothing},
        {"400 KB of random bytes", std::nullopt,
         [](const QString& path) {
             QByteArray random(400 * 1024, Qt::Uninitialized);
             QRandomGenerator(5).fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
             writeBytes(path, random);
         },
         nothing},
    };
    // (Root reads every file.)
    if (::geteuid() != 0) {
        cases.append({"a file the user may not read", StoreFailure::Cause::noReadPermission,
                      [](const QString& path) {
                          writeBytes(path, studentsFile());
                          ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
                      },
                      nothing});
    }
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("standard.ini"));
        testsupport::FreezeGuard guard(dir.path());
        c.place(path);
        UserDefaults store(path);
        store.setRetryInterval(100ms);
        store.watchForOutsideChanges();
        if (c.cause) {
            ASSERT_TRUE(store.writeFailure());
            EXPECT_EQ(store.writeFailure()->cause, *c.cause);
        } else {
            EXPECT_FALSE(store.writeFailure());
        }
        // Bytes that are no settings are kept aside, and where is told until the file is back.
        EXPECT_EQ(store.keptAsideAtStart(),
                  c.cause ? std::nullopt : std::optional<QString>(path + QStringLiteral(".unreadable")));
        // The program's own default, and the user's edit.
        {
            const UserDefaults::SettingDefaults defaults(store);
            store.set(kTagList, QStringLiteral("[]"));
        }
        store.set(kThemeKey, QStringLiteral("forest"));
        // (Bytes that are no settings are written over: once that is done, so that the file is
        // not put back in the middle of that write.)
        if (!c.cause) {
            ASSERT_EVENTUALLY(guard.beat() && !store.hasUnsavedChanges());
        }
        settleStore(guard);

        c.clear(path);
        const QString back = path + QStringLiteral(".back");
        writeBytes(back, studentsFile());
        ASSERT_EQ(std::rename(QFile::encodeName(back).constData(), QFile::encodeName(path).constData()), 0);
        ASSERT_EVENTUALLY(guard.beat() && !store.hasUnsavedChanges() && !store.writeFailure()
                          && store.string(kTaskList) == testsupport::storedTaskListText(2001) && !store.keptAsideAtStart());
        settleStore(guard);
        const auto stored = platform::inifile::readSettingsFile(path);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->value(kTaskList).toString(), testsupport::storedTaskListText(2001));
        EXPECT_EQ(stored->value(kThemeKey).toString(), QStringLiteral("forest"));
        EXPECT_TRUE(stored->value(kTagList).toString().contains(QLatin1String("Lab")));
        EXPECT_EQ(store.string(kThemeKey), QStringLiteral("forest"));
        EXPECT_TRUE(store.string(kTagList).contains(QLatin1String("Lab")));
        EXPECT_FALSE(guard.froze());
    }
}

// In the place of the file's lock: a lock a running program holds, a folder, a FIFO. The store's
// thread never waits on them (a write would wait half a minute, or for good): the edit stays in
// memory, what is in the way is named, and the edit is stored once it is gone.
TEST(StoreStartPlaces, NothingInTheLocksPlaceHoldsTheStoresThread)
{
    QProcess running;
    struct Case {
        const char* name;
        StoreFailure::Cause cause;
        std::function<void(const QString& lock)> place;
    };
    const QList<Case> cases = {
        {"a lock of a running program", StoreFailure::Cause::lockHeld,
         [&](const QString& lock) {
             // Held as Qt holds its lock: locked (flock) for as long as the program runs, naming it.
             ASSERT_TRUE(testsupport::holdLockAsAnotherProgram(running, lock));
         }},
        {"a folder", StoreFailure::Cause::lockInTheWay, [](const QString& lock) { ASSERT_TRUE(QDir().mkdir(lock)); }},
        {"a FIFO", StoreFailure::Cause::lockInTheWay,
         [](const QString& lock) { ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("standard.ini"));
        const QString lock = path + QStringLiteral(".lock");
        testsupport::FreezeGuard guard(dir.path());
        writeBytes(path, studentsFile());
        UserDefaults store(path);
        store.setRetryInterval(100ms);
        store.watchForOutsideChanges();
        c.place(lock);

        store.set(kThemeKey, QStringLiteral("forest"));
        guard.beat();
        store.sync();
        guard.beat();
        ASSERT_EVENTUALLY(guard.beat() && store.writeFailure() && store.writeFailure()->cause == c.cause);
        EXPECT_TRUE(store.hasUnsavedChanges());
        EXPECT_FALSE(store.retryWrite());
        guard.beat();
        EXPECT_EQ(store.string(kThemeKey), QStringLiteral("forest"));

        ASSERT_TRUE(QFileInfo(lock).isDir() ? QDir().rmdir(lock) : QFile::remove(lock));
        ASSERT_EVENTUALLY(guard.beat() && !store.hasUnsavedChanges() && !store.writeFailure());
        settleStore(guard);
        EXPECT_EQ(platform::inifile::readSettingsFile(path)->value(kThemeKey).toString(), QStringLiteral("forest"));
        EXPECT_FALSE(guard.froze());
    }
    running.kill();
    running.waitForFinished();
}
