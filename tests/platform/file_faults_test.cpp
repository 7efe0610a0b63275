// The test seam that makes the file system fail: each armed error reaches Qt's file classes as the
// system's own failure would, only below the armed folder, and ends with disarm().
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

#include "support/file_faults.h"

namespace {

// (Qt's commit() does not see a failure of the flush of its own buffer: flushed here first.)
bool saveFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() && file.commit();
}

}  // namespace

TEST(FileFaults, EachErrorFailsASaveBelowTheFolderOnly)
{
    for (const int error : {ENOSPC, EDQUOT, EIO, EROFS, EACCES}) {
        SCOPED_TRACE(error);
        QTemporaryDir armed;
        QTemporaryDir other;
        const QString file = armed.filePath(QStringLiteral("kept.txt"));
        ASSERT_TRUE(saveFile(file, "before"));
        {
            testsupport::ArmedFileFault fault(armed.path(), error);
            EXPECT_FALSE(saveFile(file, "after"));
            EXPECT_GT(testsupport::FileFaults::failures(), 0);
            EXPECT_TRUE(saveFile(other.filePath(QStringLiteral("free.txt")), "free"));
        }
        QFile read(file);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        EXPECT_EQ(read.readAll(), QByteArray("before"));
        EXPECT_TRUE(saveFile(file, "after"));
        EXPECT_EQ(QDir(armed.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

TEST(FileFaults, ASmallFileSystemFillsUpForReal)
{
    testsupport::SmallFileSystem fs(256 * 1024);
    if (!fs.available())
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    fs.fill();
    EXPECT_FALSE(saveFile(fs.path() + QStringLiteral("/a.txt"), QByteArray(8192, 'a')));
    fs.makeRoom();
    EXPECT_TRUE(saveFile(fs.path() + QStringLiteral("/a.txt"), QByteArray(8192, 'a')));
}
