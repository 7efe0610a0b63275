// What another program puts in the settings file's place while the store runs with a planner's
// 2,001 tasks and watches its file: a FIFO, a link to a FIFO or to a device, a file of another
// user, bytes that are no settings (a few hundred kilobytes, or 200 MB), a save made in pieces
// with pauses, a file that never stops changing. The store never waits on what is there (its
// thread answers throughout), never writes through it or replaces it, keeps every value and edit,
// says what is in the way, and stores the edits once a file it may read (or nothing) is there.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

#include "platform/defaults/ini_file.h"
#include "platform/defaults/settings_file.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/background_work.h"
#include "support/eventually.h"
#include "support/file_toucher.h"
#include "support/freeze_guard.h"

using platform::StoreFailure;
using platform::UserDefaults;
using namespace std::chrono_literals;

namespace hostileplaces {

QString tasksText(int count)
{
    QStringList tasks;
    for (int i = 0; i < count; ++i)
        tasks << QStringLiteral("{\"id\":\"00000000-0000-0000-0000-%1\",\"title\":\"Task %2 for the week\","
                                "\"isCompleted\":false,\"tagIDs\":[]}")
                     .arg(i, 12, 10, QLatin1Char('0'))
                     .arg(i);
    return u'[' + tasks.join(u',') + u']';
}

const QString kTasks = QStringLiteral("todoItems");
const QString kTheme = QStringLiteral("appTheme");
const QString kTags = QStringLiteral("todoTags");

std::optional<QSettings::SettingsMap> fileValues(const QString& path)
{
    return platform::inifile::readSettingsFile(path);
}

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// (`beat` is called between pieces: hashing 200 MB is slow under the sanitizers.)
QByteArray sha256Of(const QString& path, const std::function<void()>& beat)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (!file.atEnd()) {
        hash.addData(file.read(4 << 20));
        beat();
    }
    return hash.result();
}

// Replaces `path` by what `make` made at `path` + ".new", as another program's rename does.
void putInPlace(const QString& path, const std::function<void(const QByteArray& native)>& make)
{
    const QByteArray made = QFile::encodeName(path + QStringLiteral(".new"));
    make(made);
    ASSERT_EQ(std::rename(made.constData(), QFile::encodeName(path).constData()), 0);
}

// A settings file with no tasks: what the window must never show in place of its own.
void writeSettingsWithoutTasks(const QByteArray& native)
{
    QFile file(QFile::decodeName(native));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\ntodoItems=\"[]\"\n");
    file.close();
}

using testsupport::FreezeGuard;

// A planner's store with 2,001 tasks, a theme and tags, watching its file.
struct RunningStore {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("standard.ini"));
    QString tasks = tasksText(2001);
    std::unique_ptr<UserDefaults> store;
    FreezeGuard guard{dir.path()};

    RunningStore()
    {
        {
            UserDefaults seed(path);
            seed.set(kTasks, tasks);
            seed.set(kTheme, QStringLiteral("ocean"));
            seed.set(kTags, QStringLiteral("[{\"id\":\"T\",\"name\":\"Lab\"}]"));
        }
        store = std::make_unique<UserDefaults>(path);
        store->watchForOutsideChanges();
    }
    ~RunningStore()
    {
        // Whatever is still in the file's place goes before the store ends (its end writes).
        QFile::remove(path);
        store.reset();
    }
    // Every value it had, as it had them (the window shows what it holds).
    bool holdsEverything(const QString& expectedTasks)
    {
        guard.beat();
        return store->string(kTasks) == expectedTasks && store->string(kTheme) == QLatin1String("ocean")
            && store->string(kTags).contains(QLatin1String("Lab"));
    }
    bool fileHolds(const QString& expectedTasks) const
    {
        const auto values = fileValues(path);
        return values && values->value(kTasks).toString() == expectedTasks;
    }
    // The writes and takes begun so far have ended and told their results.
    void settle()
    {
        platform::backgroundWorkPool()->waitForDone();
        QCoreApplication::processEvents();
        guard.beat();
    }
};

}  // namespace hostileplaces

using namespace hostileplaces;

namespace hostileplaces {

struct Case {
    const char* name;
    bool needsRoot;
    StoreFailure::Cause cause;
    // Puts the thing in the file's place; returns what must stay as it is.
    std::function<QString(const QString& path, const QString& folder)> place;
    std::function<void(const QString& thing)> unchanged;
};

void expectLeftAloneWithEditsKept(const Case& c)
{
    RunningStore r;
    const QString thing = c.place(r.path, r.dir.path());
    // Told of what is there, without an edit; the values shown stay.
    ASSERT_EVENTUALLY(r.holdsEverything(r.tasks) && r.store->writeFailure()
                      && r.store->writeFailure()->cause == c.cause);
    // A task added meanwhile is kept, and not written through or over what is there.
    const QString more = tasksText(2002);
    r.store->set(kTasks, more);
    r.settle();
    EXPECT_TRUE(r.holdsEverything(more));
    EXPECT_TRUE(r.store->hasUnsavedChanges());
    c.unchanged(thing);
    EXPECT_EQ(r.store->writeFailure()->cause, c.cause);

    // Gone, the edits are stored at once.
    ASSERT_TRUE(QFile::remove(r.path));
    ASSERT_EVENTUALLY(r.guard.beat() && r.fileHolds(more) && !r.store->hasUnsavedChanges()
                      && !r.store->writeFailure());
    EXPECT_TRUE(r.holdsEverything(more));
    if (thing != r.path)
        c.unchanged(thing);
    EXPECT_FALSE(r.guard.froze());
}

}  // namespace hostileplaces

TEST(StoreHostilePlaces, WhatIsNoFileOfItsOwnIsLeftAsItIsAndEditsAreStoredOnceItIsGone)
{
    const auto isFifo = [](const QString& thing) {
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(thing).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    };
    const QList<Case> cases = {
        {"FIFO", false, StoreFailure::Cause::notRegularFile,
         [](const QString& path, const QString&) {
             putInPlace(path, [](const QByteArray& native) { ASSERT_EQ(::mkfifo(native.constData(), 0600), 0); });
             return path;
         },
         isFifo},
        {"link to a FIFO", false, StoreFailure::Cause::notRegularFile,
         [](const QString& path, const QString& folder) {
             const QString fifo = folder + QStringLiteral("/elsewhere.fifo");
             EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
             putInPlace(path, [&](const QByteArray& native) {
                 ASSERT_EQ(::symlink(QFile::encodeName(fifo).constData(), native.constData()), 0);
             });
             return fifo;
         },
         isFifo},
        {"link to a character device", true, StoreFailure::Cause::notRegularFile,
         [](const QString& path, const QString& folder) {
             const QString device = folder + QStringLiteral("/null.device");
             EXPECT_EQ(::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
             putInPlace(path, [&](const QByteArray& native) {
                 ASSERT_EQ(::symlink(QFile::encodeName(device).constData(), native.constData()), 0);
             });
             return device;
         },
         [](const QString& thing) {
             struct stat st {};
             ASSERT_EQ(::lstat(QFile::encodeName(thing).constData(), &st), 0);
             EXPECT_TRUE(S_ISCHR(st.st_mode));
             EXPECT_EQ(st.st_rdev, makedev(1, 3));
         }},
        // (As root the store may read any file: it takes only its own user's.)
        {"file of another user", true, StoreFailure::Cause::otherOwner,
         [](const QString& path, const QString&) {
             putInPlace(path, [](const QByteArray& native) {
                 writeSettingsWithoutTasks(native);
                 ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
                 ASSERT_EQ(::chmod(native.constData(), 0600), 0);
             });
             return path;
         },
         [](const QString& thing) {
             struct stat st {};
             ASSERT_EQ(::lstat(QFile::encodeName(thing).constData(), &st), 0);
             EXPECT_EQ(st.st_uid, 65534u);
             QFile file(thing);
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             EXPECT_EQ(file.readAll(), QByteArray("[General]\ntodoItems=\"[]\"\n"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) {
            std::printf("[ SKIPPED  ] %s: making a device or another user's file needs root\n", c.name);
            continue;
        }
        expectLeftAloneWithEditsKept(c);
    }
}

// Root may read any file: there the case runs in a child process of this test as the user nobody.
TEST(StoreHostilePlaces, AFileItMayNotReadIsNamedAndLeftAlone)
{
    if (::geteuid() == 0) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
        env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                     QCoreApplication::applicationFilePath(),
                     QStringLiteral("--gtest_filter=StoreHostilePlaces.AFileItMayNotRead*")});
        if (!child.waitForStarted())
            GTEST_SKIP() << "no setpriv to run the case as another user";
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        if (child.exitCode() == 127 || child.exitCode() == 126)
            GTEST_SKIP() << "the user nobody cannot run this test program: " << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    expectLeftAloneWithEditsKept(
        {"file it may not read", false, StoreFailure::Cause::noReadPermission,
         [](const QString& path, const QString&) {
             putInPlace(path, [](const QByteArray& native) {
                 writeSettingsWithoutTasks(native);
                 ASSERT_EQ(::chmod(native.constData(), 0), 0);
             });
             return path;
         },
         [](const QString& thing) {
             struct stat st {};
             ASSERT_EQ(::lstat(QFile::encodeName(thing).constData(), &st), 0);
             EXPECT_EQ(st.st_mode & 0777, 0u);
             EXPECT_EQ(st.st_size, 25);
         }});
}

TEST(StoreHostilePlaces, BytesThatAreNoSettingsAreKeptAsideOnceAndNeverBecomeKeys)
{
    struct Case {
        const char* name;
        qint64 bytes;
    };
    // Random bytes that pass for text now and then (no NUL among them): no line of them may
    // become a key either.
    const QList<Case> cases = {{"400 KB of junk", 400 * 1024}, {"200 MB of random bytes", qint64(200) << 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningStore r;
        const qint64 residentBefore = residentBytes();
        QRandomGenerator random(7);
        putInPlace(r.path, [&](const QByteArray& native) {
            QFile file(QFile::decodeName(native));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            QByteArray block(1 << 20, Qt::Uninitialized);
            for (qint64 left = c.bytes; left > 0; left -= block.size()) {
                random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
                // Mostly lines of text with a few control bytes, as another program's binary file.
                for (char& b : block)
                    b = (b & 0x40) ? char(0x20 + (quint8(b) % 0x5F)) : b;
                r.guard.beat();
                ASSERT_EQ(file.write(block.constData(), std::min<qint64>(left, block.size())),
                          std::min<qint64>(left, block.size()));
            }
        });
        const auto beat = [&r] { r.guard.beat(); };
        const QByteArray junk = sha256Of(r.path, beat);
        const QString more = tasksText(2002);
        r.store->set(kTasks, more);

        ASSERT_EVENTUALLY(r.guard.beat() && r.fileHolds(more) && !r.store->hasUnsavedChanges()
                          && !r.store->writeFailure());
        r.settle();
        EXPECT_TRUE(r.holdsEverything(more));
        const QStringList keys{kTheme, kTasks, kTags};
        EXPECT_EQ(r.store->keys(), keys);
        EXPECT_EQ(fileValues(r.path)->keys(), keys);
        // Kept beside the file, once, as they were.
        EXPECT_EQ(sha256Of(r.path + QStringLiteral(".unreadable"), beat), junk);
        EXPECT_EQ(QDir(r.dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
                  QStringList({QStringLiteral("standard.ini"), QStringLiteral("standard.ini.unreadable")}));
        EXPECT_LT(residentBytes() - residentBefore, qint64(300) << 20);
        EXPECT_FALSE(r.guard.froze());
    }
}

// Another program rewrites the file in place in three pieces, pausing between them longer than
// the store waits for a file to stop changing: read between the pieces, the file is cut short,
// and replaced then, the rest of that program's save would go to a file no longer there.
TEST(StoreHostilePlaces, ASaveMadeWithPausesIsTakenWholeBesideTheWindowsEdit)
{
    for (const auto pause : {1000ms, 2000ms}) {
        SCOPED_TRACE(pause.count());
        RunningStore r;
        // (A bound well past the save's four seconds, on a busy machine too.)
        r.store->setSettleBound(12s);
        QSettings::SettingsMap theirs = *fileValues(r.path);
        const QString theirTasks = tasksText(2003);
        theirs.insert(kTasks, theirTasks);
        theirs.insert(QStringLiteral("aNewKey"), QStringLiteral("theirs"));
        const QByteArray bytes = *platform::inifile::fastBytes(theirs);

        std::atomic<int> piecesWritten{0};
        std::thread writer([&] {
            const int fd = ::open(QFile::encodeName(r.path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            const qsizetype third = bytes.size() / 3;
            for (int piece = 0; piece < 3; ++piece) {
                if (piece > 0)
                    std::this_thread::sleep_for(pause);
                const qsizetype from = piece * third;
                const qsizetype size = piece == 2 ? bytes.size() - from : third;
                ASSERT_EQ(::write(fd, bytes.constData() + from, size_t(size)), ssize_t(size));
                ++piecesWritten;
            }
            ::close(fd);
        });
        ASSERT_EVENTUALLY(r.guard.beat() && piecesWritten >= 1);
        r.store->set(kTheme, QStringLiteral("forest"));
        ASSERT_EVENTUALLY(r.guard.beat() && piecesWritten == 3);
        writer.join();

        const auto taken = [&] {
            r.guard.beat();
            const auto file = fileValues(r.path);
            return file && file->value(kTasks).toString() == theirTasks
                && file->value(QStringLiteral("aNewKey")).toString() == QLatin1String("theirs")
                && file->value(kTheme).toString() == QLatin1String("forest") && !r.store->hasUnsavedChanges();
        };
        ASSERT_EVENTUALLY(taken());
        r.settle();
        EXPECT_EQ(r.store->string(kTasks), theirTasks);
        EXPECT_EQ(r.store->string(QStringLiteral("aNewKey")), QStringLiteral("theirs"));
        EXPECT_EQ(r.store->string(kTheme), QStringLiteral("forest"));
        for (const QString& key : fileValues(r.path)->keys())
            EXPECT_FALSE(key.endsWith(QLatin1String(".unreadable"))) << key.toStdString();
        EXPECT_FALSE(r.store->writeFailure());
        EXPECT_FALSE(r.guard.froze());
    }
}

// A file touched every 0.3 s never stops changing for the 0.6 s the store waits: past the bound
// (shortened here), the edit is stored all the same, and the notice says why it waited.
TEST(StoreHostilePlaces, AFileThatKeepsChangingHoldsAnEditOnlyUntilTheBound)
{
    RunningStore r;
    r.store->setSettleBound(1500ms);
    testsupport::FileToucher toucher(r.path);
    const QString more = tasksText(2002);
    r.store->set(kTasks, more);
    const auto toldKeepsChanging = [&] {
        return r.store->writeFailure() && r.store->writeFailure()->cause == StoreFailure::Cause::keepsChanging;
    };
    ASSERT_EVENTUALLY(r.guard.beat() && r.fileHolds(more) && toldKeepsChanging());
    EXPECT_TRUE(r.holdsEverything(more));
    toucher.stop();
    ASSERT_EVENTUALLY(r.guard.beat() && !r.store->writeFailure() && !r.store->hasUnsavedChanges());
    EXPECT_TRUE(r.fileHolds(more));
    EXPECT_FALSE(r.guard.froze());
}

// A process that ends (SIGTERM, the session's end) while another program keeps changing the file
// stores its edit at once, without waiting for the file to settle.
TEST(StoreHostilePlaces, AnEditIsStoredAtExitWhileTheFileKeepsChanging)
{
    RunningStore r;
    r.store->setSettleBound(std::chrono::hours(1));
    // Looks far apart beside the other program's touches, so that a loaded machine that runs the
    // toucher late never makes the file look settled.
    r.store->setSettleInterval(std::chrono::seconds(2));
    testsupport::FileToucher toucher(r.path);
    const auto changing = [&] {
        return r.store->unsavedCause() && r.store->unsavedCause()->cause == StoreFailure::Cause::keepsChanging;
    };
    // The other program is at work before the edit comes (its thread may start late).
    ASSERT_EVENTUALLY(r.guard.beat() && changing());
    const QString more = tasksText(2002);
    r.store->set(kTasks, more);
    // Held while the file keeps changing...
    ASSERT_EVENTUALLY(r.guard.beat() && r.store->hasUnsavedChanges() && changing());
    EXPECT_FALSE(r.fileHolds(more));
    // ...and written at once when the process ends.
    EXPECT_TRUE(r.store->writeBeforeExit());
    EXPECT_TRUE(r.fileHolds(more));
    toucher.stop();
    EXPECT_FALSE(r.guard.froze());
}

