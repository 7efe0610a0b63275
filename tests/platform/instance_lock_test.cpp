// The lock that keeps one planner per settings folder: one holder per folder however the folder is
// spelled, nothing written into the folder itself, no lock left with a program the holder started,
// and no lock file anywhere another user could have put one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/instance/instance_lock.h"
#include "support/file_faults.h"

using platform::InstanceLock;

namespace {

// Sets (or, with an empty value, unsets) an environment variable for the lifetime of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QString& value) : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~ScopedVariable()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        runtime = root.filePath(QStringLiteral("runtime"));
        ASSERT_TRUE(QDir().mkpath(runtime));
        ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
        folder = root.filePath(QStringLiteral("config/TamberPlan"));
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    QTemporaryDir root;
    QString runtime;
    QString folder;
};

}  // namespace

TEST_F(InstanceLockTest, OneHolderPerFolderHoweverItIsSpelled)
{
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("config")), root.filePath(QStringLiteral("linked"))));
    const QString missing = root.filePath(QStringLiteral("config/Later"));
    const struct {
        const char* name;
        QString a;
        QString b;
        bool same;
    } cases[] = {
        {"trailing slash", folder, folder + u'/', true},
        {"dot and dot-dot", folder, root.filePath(QStringLiteral("config/./x/../TamberPlan")), true},
        {"through a link", folder, root.filePath(QStringLiteral("linked/TamberPlan")), true},
        {"relative", folder, QDir::current().relativeFilePath(folder), true},
        {"not made yet, through a link", missing, root.filePath(QStringLiteral("linked/Later")), true},
        {"another folder", folder, root.filePath(QStringLiteral("config/Other")), false},
        {"a parent", folder, root.filePath(QStringLiteral("config")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstanceLock first = InstanceLock::tryHold(c.a, runtime);
        ASSERT_TRUE(first.isHeld()) << first.problem().toStdString();
        InstanceLock second = InstanceLock::tryHold(c.b, runtime);
        EXPECT_EQ(second.state(), c.same ? InstanceLock::State::heldElsewhere : InstanceLock::State::held);
        EXPECT_EQ(first.key() == second.key(), c.same);
        if (c.same) {
            // Held until the holder lets go; then the waiting start gets it.
            EXPECT_FALSE(second.retry());
            first = InstanceLock();
            EXPECT_TRUE(second.retry());
            EXPECT_EQ(InstanceLock::tryHold(c.a, runtime).state(), InstanceLock::State::heldElsewhere);
        }
    }
    // A folder made after its lock was taken keeps that lock.
    InstanceLock before = InstanceLock::tryHold(missing, runtime);
    ASSERT_TRUE(QDir().mkpath(missing));
    EXPECT_EQ(InstanceLock::tryHold(missing, runtime).state(), InstanceLock::State::heldElsewhere);
}

TEST_F(InstanceLockTest, ASettingsFolderThatIsMissingOrReadOnlyIsLockedWithoutWritingIntoIt)
{
    const QString missing = root.filePath(QStringLiteral("nowhere/TamberPlan"));
    InstanceLock a = InstanceLock::tryHold(missing, runtime);
    EXPECT_TRUE(a.isHeld()) << a.problem().toStdString();
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("nowhere"))));

    testsupport::ArmedFileFault readOnly(root.filePath(QStringLiteral("config")), EROFS);
    InstanceLock b = InstanceLock::tryHold(folder, runtime);
    EXPECT_TRUE(b.isHeld()) << b.problem().toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_EQ(testsupport::FileFaults::failures(), 0);
}

TEST_F(InstanceLockTest, AProgramTheHolderStartedDoesNotKeepTheLock)
{
    auto held = std::make_unique<InstanceLock>(InstanceLock::tryHold(folder, runtime));
    ASSERT_TRUE(held->isHeld());
    QProcess child;  // as the planner starts its reminder agent
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    held.reset();
    EXPECT_TRUE(InstanceLock::tryHold(folder, runtime).isHeld()) << "the child inherited the lock";
    child.kill();
    child.waitForFinished();
}

TEST_F(InstanceLockTest, TheLockFileLivesOnlyWhereNoOtherUserCouldHavePutIt)
{
    const QString temp = root.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    ScopedVariable tmpdir("TMPDIR", temp);
    const QString fallback = temp + QStringLiteral("/tamberplan-%1").arg(::geteuid());
    const QString open = root.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);

    // The runtime folder when it is the user's own and private; else the private folder in the
    // temporary folder, made for it.
    const struct {
        const char* name;
        QString runtimeVariable;
        QString expected;
    } cases[] = {
        {"runtime folder", runtime, runtime},
        {"none set", QString(), fallback},
        {"relative", QStringLiteral("runtime"), fallback},
        {"others may write it", open, fallback},
        {"missing", root.filePath(QStringLiteral("gone")), fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedVariable variable("XDG_RUNTIME_DIR", c.runtimeVariable);
        QString problem;
        EXPECT_EQ(InstanceLock::runtimeFolder(&problem), c.expected) << problem.toStdString();
        InstanceLock lock = InstanceLock::tryHold(folder);
        EXPECT_TRUE(lock.isHeld()) << lock.problem().toStdString();
        EXPECT_TRUE(lock.lockFilePath().startsWith(c.expected + u'/'));
    }
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fallback).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A fallback folder that is not private is not used: the start runs unguarded, and says why.
    ScopedVariable none("XDG_RUNTIME_DIR", QString());
    ASSERT_EQ(::chmod(QFile::encodeName(fallback).constData(), 0777), 0);
    InstanceLock shared = InstanceLock::tryHold(folder);
    EXPECT_EQ(shared.state(), InstanceLock::State::unavailable);
    EXPECT_TRUE(shared.problem().contains(fallback)) << shared.problem().toStdString();
    ASSERT_TRUE(QDir(fallback).removeRecursively());
    ASSERT_TRUE(QFile::link(open, fallback));
    EXPECT_EQ(InstanceLock::tryHold(folder).state(), InstanceLock::State::unavailable);
    ASSERT_TRUE(QFile::remove(fallback));

    // Nor a lock file that is a link or something else than a plain file.
    InstanceLock probe = InstanceLock::tryHold(folder, runtime);
    const QString lockFile = probe.lockFilePath();
    probe = InstanceLock();
    ASSERT_TRUE(QFile::remove(lockFile));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("elsewhere")), lockFile));
    EXPECT_EQ(InstanceLock::tryHold(folder, runtime).state(), InstanceLock::State::unavailable);
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("elsewhere"))));
    ASSERT_TRUE(QFile::remove(lockFile));
    ASSERT_TRUE(QDir().mkdir(lockFile));
    EXPECT_EQ(InstanceLock::tryHold(folder, runtime).state(), InstanceLock::State::unavailable);
}
