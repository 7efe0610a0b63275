#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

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

}  // namespace
