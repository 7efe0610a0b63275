/*
 * Puts one test folder into a state where writes fail, and takes it out again. The constructor
 * picks the place, a small file system of its own or a temporary folder, and apply() then either
 * changes the real disk or permissions or arms a fault on that path. clear() undoes what apply()
 * did, guided by the same condition and the m_applied flag, and runs from the destructor too.
 * Tests prepare their files first, call apply(), try a write, and compare its report with cause()
 * and the remaining files with entries().
 */
#include "support/write_conditions.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace testsupport {

namespace {

// The effective user decides the kernel's permission checks, so this is the id to ask for and not
// the real one.
bool asRoot()
{
    return ::geteuid() == 0;
}

// These are the same error numbers that apply() arms, so cause() gives the same text whether the
// refusal is real or injected.
int errorOf(WriteCondition condition)
{
    switch (condition) {
    case WriteCondition::fullDisk:
    case WriteCondition::nearlyFullDisk: return ENOSPC;
    case WriteCondition::readOnlyFolder:
    case WriteCondition::readOnlyFile: return EACCES;
    case WriteCondition::readOnlyMount: return EROFS;
    case WriteCondition::failingDevice: return EIO;
    }
    return 0;
}

}  // namespace

const QList<WriteCondition>& allWriteConditions()
{
    // Built once on the first call, so the returned reference stays valid for the rest of the
    // program.
    static const QList<WriteCondition> all{WriteCondition::fullDisk, WriteCondition::readOnlyFolder,
                                           WriteCondition::readOnlyMount, WriteCondition::readOnlyFile,
                                           WriteCondition::failingDevice};
    return all;
}

const char* writeConditionName(WriteCondition condition)
{
    switch (condition) {
    case WriteCondition::fullDisk: return "full file system";
    case WriteCondition::readOnlyFolder: return "read-only folder";
    case WriteCondition::readOnlyMount: return "read-only mount";
    case WriteCondition::readOnlyFile: return "read-only file";
    case WriteCondition::failingDevice: return "failing device";
    case WriteCondition::nearlyFullDisk: return "nearly full file system";
    }
    return "?";
}

WriteConditionFolder::WriteConditionFolder(WriteCondition condition) : m_condition(condition)
{
    if (condition == WriteCondition::fullDisk || condition == WriteCondition::nearlyFullDisk) {
        m_fileSystem = std::make_unique<SmallFileSystem>(1024 * 1024);
        // Without the mount the pointer goes back to null, and that null later sends the path to
        // m_dir and apply() to the injected error.
        if (!m_fileSystem->available())
            m_fileSystem.reset();
    }
    m_path = (m_fileSystem ? m_fileSystem->path() : m_dir.path()) + QStringLiteral("/store");
    QDir().mkpath(m_path);
}

WriteConditionFolder::~WriteConditionFolder()
{
    // The body runs before the members are destroyed, so the folder is writable again when m_dir
    // removes its contents.
    clear();
}

void WriteConditionFolder::setWritable(bool writable)
{
    const auto change = [writable](const QString& path) {
        const QFile::Permissions permissions = QFile::permissions(path);
        const QFile::Permissions write = QFile::WriteOwner | QFile::WriteUser;
        const QFile::Permissions anyWrite = write | QFile::WriteGroup | QFile::WriteOther;
        // Taking away clears write for everybody, giving back restores it to the owner alone: 0664
        // becomes 0444 and then 0644.
        QFile::setPermissions(path, writable ? permissions | write : permissions & ~anyWrite);
    };
    // One kind of entry is changed per condition: with a read-only folder the files keep their own
    // bits, and with read-only files the folders do.
    const bool folders = m_condition == WriteCondition::readOnlyFolder;
    QDirIterator it(m_path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isDir() == folders)
            paths << path;
    }
    // The iterator yields only what lies below m_path, so the top folder has to be added by hand.
    if (folders)
        paths << m_path;
    for (const QString& path : std::as_const(paths))
        change(path);
}

void WriteConditionFolder::apply()
{
    if (m_applied)
        return;
    m_applied = true;
    switch (m_condition) {
    case WriteCondition::fullDisk:
        if (m_fileSystem)
            m_fileSystem->fill();
        else
            m_fault = std::make_unique<ArmedFileFault>(m_path, ENOSPC);
        break;
    case WriteCondition::readOnlyFolder:
        // Root writes into any folder: there the seam refuses as the system would for a user.
        if (asRoot())
            m_fault = std::make_unique<ArmedFileFault>(m_path, EACCES);
        else
            setWritable(false);
        break;
    case WriteCondition::readOnlyFile: setWritable(false); break;
    case WriteCondition::readOnlyMount: m_fault = std::make_unique<ArmedFileFault>(m_path, EROFS); break;
    case WriteCondition::failingDevice: m_fault = std::make_unique<ArmedFileFault>(m_path, EIO); break;
    case WriteCondition::nearlyFullDisk:
        if (m_fileSystem) {
            m_fileSystem->fill(kNearlyFullFreeBytes);
        } else {
            m_fault = std::make_unique<ArmedFileFault>(m_path, ENOSPC);
            FileFaults::armFreeBytes(m_path, kNearlyFullFreeBytes);
        }
        break;
    }
}

void WriteConditionFolder::clear()
{
    if (!m_applied)
        return;
    m_applied = false;
    m_fault.reset();
    if (m_fileSystem)
        m_fileSystem->makeRoom();
    // Mirrors apply(): as root the read-only folder was only a fault, so there are no permission
    // bits to give back.
    if (m_condition == WriteCondition::readOnlyFile || (m_condition == WriteCondition::readOnlyFolder && !asRoot()))
        setWritable(true);
}

QString WriteConditionFolder::cause() const
{
    return QString::fromLocal8Bit(std::strerror(errorOf(m_condition)));
}

QStringList WriteConditionFolder::entries() const
{
    QStringList out;
    QDirIterator it(m_path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(m_path).relativeFilePath(it.next());
    // Directory order is not defined, so sorting lets a test compare the list directly.
    out.sort();
    return out;
}

}  // namespace testsupport
