#include <gtest/gtest.h>

#include <iostream>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/modules/feature_module.h"

using namespace platform;

namespace {

// The build tree's module folder is searched by programs inside the build tree only; the folder
// beside an installed program always comes first, and the current folder never.
TEST(FeatureModule, SearchesOnlyTheFixedFolders)
{
    const QStringList folders = featureModuleFolders();
    const QString here = QCoreApplication::applicationDirPath();
    QStringList expected{QDir::cleanPath(here + QStringLiteral("/../lib/tamberplan/modules")),
                         QDir::cleanPath(QStringLiteral(TAMBER_BINARY_DIR "/lib/tamberplan/modules"))};
    expected.removeDuplicates();  // a program one level below the build tree's root finds both in one
    EXPECT_EQ(folders, expected);
    EXPECT_FALSE(folders.contains(QDir::currentPath()));
}

TEST(FeatureModule, LoadsEachModuleOnceAndNamesWhatIsMissing)
{
    // The platform's own modules; the GitHub one belongs to the application (tests/sync).
    for (const auto& [name, entry] : {std::pair{"tamberplan_text_recognition", "tamberplanTextRecognitionModule"},
                                      std::pair{"tamberplan_keychain", "tamberplanKeychainModule"}}) {
        const auto first = featureModuleSymbol(QString::fromLatin1(name), entry);
        ASSERT_TRUE(std::holds_alternative<void*>(first)) << name << ": " << qPrintable(std::get<FeatureModuleFailure>(first).message);
        EXPECT_EQ(std::get<void*>(featureModuleSymbol(QString::fromLatin1(name), entry)), std::get<void*>(first));
        // Only the entry point is exported.
        EXPECT_TRUE(std::holds_alternative<FeatureModuleFailure>(
            featureModuleSymbol(QString::fromLatin1(name), "_ZN8platform13recognizeTextERK6QImageiRKNS_22TextRecognitionOptionsE")));
    }

    const auto missing = featureModuleSymbol(QStringLiteral("tamberplan_no_such_feature"), "entry");
    ASSERT_TRUE(std::holds_alternative<FeatureModuleFailure>(missing));
    EXPECT_EQ(std::get<FeatureModuleFailure>(missing).message,
              QStringLiteral("libtamberplan_no_such_feature.so is not installed"));
}

// A module is run only when no one but root or this user could have put it there or changed it:
// the module and every folder from the installation's prefix down are theirs and writable by
// neither group nor others. Anything else is the feature's usual failure to load.
TEST(FeatureModule, LoadsOnlyWhatNoOtherUserCouldHaveChanged)
{
    const QString name = QStringLiteral("tamberplan_keychain");
    const QString built = QStringLiteral(TAMBER_BINARY_DIR "/lib/tamberplan/modules/libtamberplan_keychain.so");
    struct Case {
        const char* what;
        const char* path;  // below the prefix
        mode_t mode;
        bool otherOwner;
    };
    const Case cases[] = {
        {"as installed", "", 0755, false},
        {"a module anyone may write", "lib/tamberplan/modules/libtamberplan_keychain.so", 0666, false},
        {"a module its group may write", "lib/tamberplan/modules/libtamberplan_keychain.so", 0775, false},
        {"a modules folder anyone may write", "lib/tamberplan/modules", 0777, false},
        {"a folder between that its group may write", "lib/tamberplan", 0775, false},
        {"a prefix anyone may write", "", 0757, false},
        {"a module of another user", "lib/tamberplan/modules/libtamberplan_keychain.so", 0755, true},
        {"a folder of another user", "lib", 0755, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherOwner && ::geteuid() != 0) {
            std::cerr << "note: not root, so no file of another user\n";
            continue;
        }
        QTemporaryDir dir;
        const QString prefix = dir.filePath(QStringLiteral("prefix"));
        const QString folder = prefix + QStringLiteral("/lib/tamberplan/modules");
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& f : {prefix, prefix + QStringLiteral("/lib"), prefix + QStringLiteral("/lib/tamberplan"), folder})
            ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0755), 0);
        ASSERT_TRUE(QFile::copy(built, folder + QStringLiteral("/libtamberplan_keychain.so")));
        ASSERT_EQ(::chmod(QFile::encodeName(folder + QStringLiteral("/libtamberplan_keychain.so")).constData(), 0755), 0);

        const QString changed = QDir::cleanPath(prefix + u'/' + QString::fromLatin1(c.path));
        ASSERT_EQ(::chmod(QFile::encodeName(changed).constData(), c.mode), 0);
        if (c.otherOwner) {
            ASSERT_EQ(::chown(QFile::encodeName(changed).constData(), 65534, 65534), 0);
        }

        const auto opened = openFeatureModule({folder}, name);
        if (std::string(c.what) == "as installed") {
            ASSERT_TRUE(std::holds_alternative<void*>(opened)) << qPrintable(std::get<FeatureModuleFailure>(opened).message);
            EXPECT_NE(dlsym(std::get<void*>(opened), "tamberplanKeychainModule"), nullptr);
            dlclose(std::get<void*>(opened));
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<FeatureModuleFailure>(opened));
        const QString message = std::get<FeatureModuleFailure>(opened).message;
        EXPECT_TRUE(message.startsWith(QStringLiteral("libtamberplan_keychain.so could not be loaded: ") + changed + u' '))
            << qPrintable(message);
    }
}

}  // namespace
