#pragma once
// The conditions under which a store's write must fail without damage, made on the folder of one
// test case, for a table of stores × conditions:
//  - a full file system: a small tmpfs filled for real where one can be mounted (root), else the
//    seam's ENOSPC;
//  - a read-only folder: chmod a-w where the test does not run as root, else the seam's EACCES;
//  - a read-only mount: the seam's EROFS;
//  - a read-only file: chmod a-w on the files, which the writers respect also as root;
//  - a failing device: the seam's EIO;
//  - a nearly full file system, which takes the first 4 KiB of a write and then fails (the same
//    tmpfs with a page left, else the seam's count of free bytes): not in allWriteConditions(),
//    for the writers of files larger than that.
// clear() ends the condition, so that a test can then check that the pending change is written.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "support/file_faults.h"

namespace testsupport {

enum class WriteCondition { fullDisk, readOnlyFolder, readOnlyMount, readOnlyFile, failingDevice, nearlyFullDisk };
inline constexpr qint64 kNearlyFullFreeBytes = 4096;

const QList<WriteCondition>& allWriteConditions();
const char* writeConditionName(WriteCondition condition);

class WriteConditionFolder {
public:
    explicit WriteConditionFolder(WriteCondition condition);
    ~WriteConditionFolder();
    WriteConditionFolder(const WriteConditionFolder&) = delete;
    WriteConditionFolder& operator=(const WriteConditionFolder&) = delete;

    // The folder (it exists; make subfolders and files before apply()).
    QString path() const { return m_path; }
    QString filePath(const QString& name) const { return m_path + u'/' + name; }
    // Makes the condition for everything in the folder.
    void apply();
    void clear();
    // The system's words for what the writer meets ("No space left on device", …).
    QString cause() const;
    // The names in the folder and its subfolders (hidden ones too), sorted, relative to it: no
    // temporary file may stay after a failed write.
    QStringList entries() const;

private:
    void setWritable(bool writable);

    WriteCondition m_condition;
    std::unique_ptr<SmallFileSystem> m_fileSystem;
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<ArmedFileFault> m_fault;
    bool m_applied = false;
};

}  // namespace testsupport
