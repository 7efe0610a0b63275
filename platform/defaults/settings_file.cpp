#include "platform/defaults/settings_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::settingsfile {

FileRules rules()
{
    return FileRules{kMaxBytes, true, true};
}

Look look(const QString& path)
{
    Look out;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        out.error = errno;
        if (out.error == ENOENT || out.error == ENOTDIR)
            out.missing = true;
        else
            out.refusal = out.error == EACCES ? Refusal::noPermission : Refusal::failed;
        return out;
    }
    if (!S_ISREG(st.st_mode))
        out.refusal = Refusal::notRegular;
    else if (st.st_uid != ::getuid())
        out.refusal = Refusal::otherOwner;
    else if (st.st_size > kMaxBytes)
        out.refusal = Refusal::tooLarge;
    else if (::access(native.constData(), R_OK) != 0) {
        out.error = errno;
        out.refusal = out.error == EACCES || out.error == EPERM ? Refusal::noPermission : Refusal::failed;
    }
    return out;
}

QString asidePath(const QString& path)
{
    return path + QStringLiteral(".unreadable");
}

bool keepAside(const QString& path, const QByteArray& bytes)
{
    const QString aside = asidePath(QFileInfo(path).absoluteFilePath());
    const FileRules asideRules{kMaxBytes, false, true};
    if (const FileRead kept = readFile(aside, asideRules); kept.ok() && kept.bytes == bytes)
        return true;
    return replaceFile(aside, bytes, FileRules{std::numeric_limits<qint64>::max(), false, true}).ok();
}

bool moveAside(const QString& path)
{
    const QByteArray from = QFile::encodeName(QFileInfo(path).canonicalFilePath());
    const QByteArray to = QFile::encodeName(asidePath(QFileInfo(path).canonicalFilePath()));
    struct stat st {};
    // Only a regular file of this user, and never over anything but an earlier one kept aside.
    if (from.isEmpty() || ::lstat(from.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if (::lstat(to.constData(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_uid != ::getuid()))
        return false;
    return std::rename(from.constData(), to.constData()) == 0;
}

}  // namespace platform::settingsfile
