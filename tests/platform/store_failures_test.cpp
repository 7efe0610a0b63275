// A store whose file cannot be written: the failure is told with its cause, the file stays as it
// was, every change stays readable in memory and is written by the store's own retry once the
// condition clears, without another edit.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>

#include "platform/defaults/ini_file.h"
#include "platform/defaults/user_defaults.h"
#include "support/eventually.h"
#include "support/file_faults.h"
#include "support/fixtures.h"

using platform::UserDefaults;
using namespace std::chrono_literals;

// (Named: the suite's files are compiled together.)
namespace storefailures {

// What the file itself holds, read from the disk.
QVariant valueInFile(const QString& path, const QString& key)
{
    const auto map = platform::inifile::readSettingsFile(path);
    return map ? map->value(key) : QVariant();
}

// A condition of the file system under the store's folder, made while it lives.
class Condition {
public:
    virtual ~Condition() = default;
    virtual void clear() = 0;
};

class SeamCondition : public Condition {
public:
    SeamCondition(const QString& where, int error) : m_fault(std::make_unique<testsupport::ArmedFileFault>(where, error)) {}
    void clear() override { m_fault.reset(); }

private:
    std::unique_ptr<testsupport::ArmedFileFault> m_fault;
};

class FullDisk : public Condition {
public:
    explicit FullDisk(testsupport::SmallFileSystem& fs) : m_fs(fs) { m_fs.fill(); }
    void clear() override { m_fs.makeRoom(); }

private:
    testsupport::SmallFileSystem& m_fs;
};

struct Case {
    const char* name;
    int error;
    // Where the seam fails calls: the folder, or the file alone. The full disk is real where a
    // small file system can be mounted.
    enum { folder, file, realFullDisk } where;
};

struct StoreKind {
    const char* name;
    const char* relativePath;
    const char* handEdited = nullptr;  // the file's bytes before the store opens it, when there is one
};

}  // namespace storefailures

using namespace storefailures;

TEST(StoreFailures, AFailedWriteIsToldKeptAndRetriedUntilItIsStored)
{
    const StoreKind stores[] = {{"settings file", "standard.ini"},
                                {"shared suite", "suites/group.kelp.marsh.TamberCourseOptimizer.ini"},
                                {"hand-edited settings file", "standard.ini",
                                 "[Window]\nwidth=1180\n\n[General]\nappTheme=ocean\n"}};
    const Case cases[] = {{"full disk", ENOSPC, Case::realFullDisk},
                          {"read-only folder", EACCES, Case::folder},
                          {"read-only mount", EROFS, Case::folder},
                          {"read-only file", EACCES, Case::file},
                          {"failing device", EIO, Case::folder}};
    for (const StoreKind& kind : stores) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ", " + c.name);
            QTemporaryDir dir;
            std::unique_ptr<testsupport::SmallFileSystem> fs;
            QString root = dir.path();
            if (c.where == Case::realFullDisk) {
                fs = std::make_unique<testsupport::SmallFileSystem>(256 * 1024);
                if (fs->available())
                    root = fs->path();
            }
            const QString path = root + u'/' + QLatin1StringView(kind.relativePath);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
            if (kind.handEdited) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(kind.handEdited);
            }
            auto store = std::make_unique<UserDefaults>(path);
            store->setRetryInterval(100ms);
            store->set(QStringLiteral("appTheme"), QStringLiteral("ocean"));
            ASSERT_TRUE(store->retryWrite());
            const QByteArray before = testsupport::fileBytes(path);
            ASSERT_FALSE(before.isEmpty());
            QSignalSpy told(store.get(), &UserDefaults::writeStateChanged);

            std::unique_ptr<Condition> condition;
            if (c.where == Case::realFullDisk && fs->available())
                condition = std::make_unique<FullDisk>(*fs);
            else
                condition = std::make_unique<SeamCondition>(c.where == Case::file ? path : QFileInfo(path).absolutePath(),
                                                            c.error);
            store->set(QStringLiteral("todoItems"), QStringLiteral("[{\"id\":\"A\",\"title\":\"Read chapter 3\"}]"));
            ASSERT_EVENTUALLY(store->writeFailure().has_value());
            EXPECT_EQ(store->writeFailure()->error, c.error);
            EXPECT_EQ(store->writeFailure()->filePath, QFileInfo(path).absoluteFilePath());
            EXPECT_EQ(store->writeFailure()->folder(), QFileInfo(path).absolutePath());
            // A second change while it fails: told once, both kept.
            store->set(QStringLiteral("appTheme"), QStringLiteral("forest"));
            EXPECT_FALSE(store->retryWrite());
            QTest::qWait(300);  // a few retries of its own
            EXPECT_EQ(told.count(), 1);
            EXPECT_EQ(testsupport::fileBytes(path), before);
            EXPECT_EQ(store->string(QStringLiteral("appTheme")), QStringLiteral("forest"));
            EXPECT_EQ(store->string(QStringLiteral("todoItems")),
                      QStringLiteral("[{\"id\":\"A\",\"title\":\"Read chapter 3\"}]"));
            EXPECT_EQ(store->unsavedKeys(), QStringList({QStringLiteral("appTheme"), QStringLiteral("todoItems")}));
            EXPECT_TRUE(store->hasUnsavedChanges());

            condition->clear();
            ASSERT_EVENTUALLY(!store->writeFailure() && !store->hasUnsavedChanges());
            EXPECT_EQ(told.count(), 2);
            EXPECT_EQ(valueInFile(path, QStringLiteral("appTheme")).toString(), QStringLiteral("forest"));
            EXPECT_EQ(valueInFile(path, QStringLiteral("todoItems")).toString(),
                      QStringLiteral("[{\"id\":\"A\",\"title\":\"Read chapter 3\"}]"));
            if (kind.handEdited) {
                EXPECT_EQ(valueInFile(path, QStringLiteral("Window/width")).toString(),
                          QStringLiteral("1180"));
            }
            // Nothing was left beside the file by the failed writes.
            const QStringList left = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden);
            EXPECT_EQ(left, QStringList(QFileInfo(path).fileName()));
            store.reset();
        }
    }
}

TEST(StoreFailures, TheStoreEndStillWritesWhatIsPending)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("standard.ini"));
    {
        UserDefaults store(path);
        store.setRetryInterval(1h);
        store.set(QStringLiteral("appTheme"), QStringLiteral("ocean"));
        ASSERT_TRUE(store.retryWrite());
        {
            testsupport::ArmedFileFault fault(dir.path(), ENOSPC);
            store.set(QStringLiteral("appTheme"), QStringLiteral("forest"));
            ASSERT_EVENTUALLY(store.writeFailure().has_value());
        }
        EXPECT_EQ(valueInFile(path, QStringLiteral("appTheme")).toString(), QStringLiteral("ocean"));
    }
    EXPECT_EQ(valueInFile(path, QStringLiteral("appTheme")).toString(), QStringLiteral("forest"));
}

TEST(StoreFailures, ALockFileOfItsOwnLeftByAFailedRemovalDoesNotHoldUpTheNextWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("standard.ini"));
    UserDefaults store(path);
    store.setRetryInterval(1h);
    store.set(QStringLiteral("appTheme"), QStringLiteral("ocean"));
    ASSERT_TRUE(store.retryWrite());
    // As Qt's lock file reads when this process made it and could not remove it again.
    QFile lock(path + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(QCoreApplication::applicationPid()) + "\ntests_platform\n" + QSysInfo::machineHostName().toUtf8()
               + "\n");
    lock.close();
    store.set(QStringLiteral("appTheme"), QStringLiteral("forest"));
    QElapsedTimer took;
    took.start();
    EXPECT_TRUE(store.retryWrite());
    // (Qt would wait until the lock is half a minute old.)
    EXPECT_LT(took.elapsed(), 20000);
    EXPECT_EQ(valueInFile(path, QStringLiteral("appTheme")).toString(), QStringLiteral("forest"));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".lock")));
}

TEST(StoreFailures, AFileWithOtherSectionsIsNotCutShortOnAFullDisk)
{
    testsupport::SmallFileSystem fs(256 * 1024);
    if (!fs.available())
        GTEST_SKIP() << "no small file system can be mounted here (needs root)";
    // Another section makes the file Qt's own writer's, whose last buffer may fail unseen.
    const QString path = fs.path() + QStringLiteral("/standard.ini");
    const QByteArray before = "[General]\nappTheme=ocean\n\n[Window]\nwidth=1180\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    UserDefaults store(path);
    store.setRetryInterval(1h);
    ASSERT_EQ(store.string(QStringLiteral("appTheme")), QStringLiteral("ocean"));
    // Room for Qt's small lock file and a piece of the new file, not for all of it.
    fs.fill();
    QFile filler(fs.path() + QStringLiteral("/.filler"));
    ASSERT_TRUE(filler.resize(filler.size() - 4096));
    const QString longer(12000, u'f');
    store.set(QStringLiteral("appTheme"), longer);
    ASSERT_EVENTUALLY(store.writeFailure().has_value());
    EXPECT_EQ(store.writeFailure()->error, ENOSPC);
    EXPECT_EQ(testsupport::fileBytes(path), before);
    fs.makeRoom();
    EXPECT_TRUE(store.retryWrite());
    EXPECT_EQ(valueInFile(path, QStringLiteral("appTheme")).toString(), longer);
    EXPECT_EQ(valueInFile(path, QStringLiteral("Window/width")).toString(), QStringLiteral("1180"));
}
