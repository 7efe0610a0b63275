#include "platform/modules/feature_module.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString executableFolder()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

// Why `path` may have been put there or changed by someone other than this user or the system;
// empty when it cannot.
QString untrusted(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("%1 cannot be examined").arg(path);
    if (st.st_uid != 0 && st.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user").arg(path);
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("%1 can be changed by other users").arg(path);
    return {};
}

}  // namespace

QString featureModuleDistrust(const QString& file)
{
    // The module, its folder <prefix>/lib/tamberplan/modules and each folder up to the prefix.
    // (What lies above the prefix is the system's to guard.)
    QString path = QDir::cleanPath(file);
    for (int level = 0; level <= 4; ++level) {
        if (const QString why = untrusted(path); !why.isEmpty())
            return why;
        path = QFileInfo(path).path();
    }
    return {};
}

QStringList featureModuleFolders()
{
    const QString here = executableFolder();
    QStringList folders{QDir::cleanPath(here + QStringLiteral("/../lib/tamberplan/modules"))};
#ifdef TAMBER_BUILD_TREE
    // Only a program inside the build tree looks there; an installed one never does.
    const QString tree = QFileInfo(QStringLiteral(TAMBER_BUILD_TREE)).canonicalFilePath();
    if (!tree.isEmpty() && (here == tree || here.startsWith(tree + u'/')))
        folders.append(QDir::cleanPath(QStringLiteral(TAMBER_BUILD_MODULE_DIR)));
#endif
    folders.removeDuplicates();
    return folders;
}

std::variant<void*, FeatureModuleFailure> openFeatureModule(const QStringList& folders, const QString& name)
{
    const QString file = QStringLiteral("lib%1.so").arg(name);
    QString error;
    for (const QString& folder : folders) {
        const QString path = folder + u'/' + file;
        if (!QFileInfo(path).isFile())
            continue;
        // Code that someone else could have put or changed there is not run.
        if (const QString why = featureModuleDistrust(path); !why.isEmpty()) {
            error = why;
            continue;
        }
        // Everything resolved now: a module with a missing library fails here, not later.
        if (void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL))
            return handle;
        error = QString::fromLocal8Bit(dlerror());
    }
    return FeatureModuleFailure{error.isEmpty() ? QStringLiteral("%1 is not installed").arg(file)
                                                : QStringLiteral("%1 could not be loaded: %2").arg(file, error)};
}

std::variant<void*, FeatureModuleFailure> featureModuleSymbol(const QString& name, const char* symbol)
{
    static std::mutex mutex;
    static QHash<QString, void*> loaded;
    const std::lock_guard lock(mutex);

    void* handle = loaded.value(name);
    if (!handle) {
        auto opened = openFeatureModule(featureModuleFolders(), name);
        if (auto* failure = std::get_if<FeatureModuleFailure>(&opened))
            return std::move(*failure);
        handle = std::get<void*>(opened);
        loaded.insert(name, handle);
    }
    void* entry = dlsym(handle, symbol);
    if (!entry)
        return FeatureModuleFailure{QStringLiteral("lib%1.so has no entry %2").arg(name, QString::fromLatin1(symbol))};
    return entry;
}

}  // namespace platform
