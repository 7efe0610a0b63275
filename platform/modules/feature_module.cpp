#include "platform/modules/feature_module.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <dlfcn.h>
#include <mutex>

namespace platform {

namespace {

QString executableFolder()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

}  // namespace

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

std::variant<void*, FeatureModuleFailure> featureModuleSymbol(const QString& name, const char* symbol)
{
    static std::mutex mutex;
    static QHash<QString, void*> loaded;
    const std::lock_guard lock(mutex);

    void* handle = loaded.value(name);
    if (!handle) {
        const QString file = QStringLiteral("lib%1.so").arg(name);
        QString error;
        for (const QString& folder : featureModuleFolders()) {
            const QString path = folder + u'/' + file;
            if (!QFileInfo(path).isFile())
                continue;
            // Everything resolved now: a module with a missing library fails here, not later.
            handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
            if (handle)
                break;
            error = QString::fromLocal8Bit(dlerror());
        }
        if (!handle)
            return FeatureModuleFailure{error.isEmpty() ? QStringLiteral("%1 is not installed").arg(file)
                                                        : QStringLiteral("%1 could not be loaded: %2").arg(file, error)};
        loaded.insert(name, handle);
    }
    void* entry = dlsym(handle, symbol);
    if (!entry)
        return FeatureModuleFailure{QStringLiteral("lib%1.so has no entry %2").arg(name, QString::fromLatin1(symbol))};
    return entry;
}

}  // namespace platform
