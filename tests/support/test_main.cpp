// The main() of every test executable: a pinned time zone, locale and platform, a private
// configuration folder, and one QApplication.
#include "platform/foundation/background_work.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>

int main(int argc, char** argv)
{
    setenv("TZ", "America/New_York", 1);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LC_ALL", "en_US.UTF-8", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    // Nothing a test writes may reach the developer's own settings. A test that runs this program
    // as a helper process, and may kill it, names a folder of its own that it removes itself.
    std::optional<QTemporaryDir> temporaryHome;
    QString home = qEnvironmentVariable("TAMBER_TEST_HOME");
    if (home.isEmpty()) {
        temporaryHome.emplace();
        home = temporaryHome->path();
    }
    setenv("XDG_CONFIG_HOME", qPrintable(home + QStringLiteral("/config")), 1);
    setenv("XDG_DATA_HOME", qPrintable(home + QStringLiteral("/data")), 1);
    setenv("XDG_CACHE_HOME", qPrintable(home + QStringLiteral("/cache")), 1);
    setenv("XDG_RUNTIME_DIR", qPrintable(home + QStringLiteral("/runtime")), 1);

    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The pools' idle threads end on their own, some seconds after their last work: one ending
    // while the leak checker stops every thread at exit can crash the checker. Joined here, none
    // is left to end then.
    platform::backgroundWorkPool()->waitForDone();
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
