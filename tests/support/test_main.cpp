// The main() of every test executable: a pinned time zone, locale and platform, a private
// configuration folder, and one QApplication.
//
// The locale comes from Qt's own data (and ICU's), never from the machine's generated locales: a
// fresh Debian machine has none but C, C.UTF-8 and POSIX, and a program a test starts
// (speech-dispatcher, Orca, a bus, the planner) may refuse to start in a locale the machine lacks.
// So this process and every program it starts get C.UTF-8, which the C library has built in, and
// the tests format, parse and collate with QLocale pinned to English (United States); the planner
// started as a program of its own reads C as English (United States) too.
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
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LANGUAGE");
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
