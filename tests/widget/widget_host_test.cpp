// The host: finding the plug-in, and reloading a timeline when the application asks.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/widgetkit/host/widget_host.h"
#include "widget/class_progress_widget.h"
#include "widget_fixtures.h"

using namespace tamberwidget;
using namespace platform::widgetkit;

namespace {

// Valid only once the scheduler has a timeline, since before that there is no current entry to
// dereference. Callers therefore wait for hasTimeline() first, and read the value at once because
// a reload can replace the entry.
const ClassProgressEntry& shown(const WidgetWindow& window)
{
    return static_cast<const ClassProgressEntry&>(*window.scheduler().currentEntry(QDateTime::currentDateTime()));
}

void writeSnapshot(const QString& path, const QByteArray& bytes)
{
    QSettings s(path, QSettings::IniFormat);
    s.setValue(kSnapshotKey, bytes);
    // Puts the bytes on disk before the caller signals a reload; a reload that came first would
    // read the old content.
    s.sync();
}

// QSaveFile writes to a temporary file and renames it on commit, so a watcher of the folder never
// finds a half-written stamp. A failed assertion leaves only this helper, and the calling test
// goes on.
void stamp(const QString& folder, const QByteArray& value)
{
    QSaveFile f(folder + QStringLiteral("/ClassProgressWidget.reload"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(value);
    ASSERT_TRUE(f.commit());
}

}  // namespace

TEST(WidgetHost, LoadsTheBuiltPluginAndRefusesOtherLibraries)
{
    // The refusals are printed on failure because they tell why a plug-in that was found did not
    // load.
    PluginRegistry registry({QStringLiteral(TAMBER_BINARY_DIR "/widget-host/widgets")});
    ASSERT_EQ(registry.widgets().size(), 1) << registry.refusals().join(u'\n').toStdString();
    const LoadedWidget& w = registry.widgets().first();
    EXPECT_EQ(w.widget->kind(), "ClassProgressWidget");
    EXPECT_EQ(w.widget->description(), "See the class in progress, time remaining, and what is coming next.");
    EXPECT_EQ(w.bundleIdentifier, "kelp.marsh.TamberCourseOptimizer.TamberPlanWidget");

    // A library that is not a widget bundle (here: not even a library) is refused, not loaded.
    QTemporaryDir dir;
    // The name looks like a shared library, so the file is refused for its content and shows up in
    // refusals() instead of being skipped.
    QFile bogus(dir.filePath("libbogus.so"));
    ASSERT_TRUE(bogus.open(QIODevice::WriteOnly));
    bogus.write("not a plug-in");
    // Closing flushes the text, so the registry sees the finished file when it scans the folder.
    bogus.close();
    PluginRegistry none({dir.path()});
    EXPECT_TRUE(none.widgets().isEmpty());
    EXPECT_EQ(none.refusals().size(), 1);
}

TEST(WidgetHost, ReloadsOnTheStampForItsOwnKindOnly)
{
    QTemporaryDir dir;
    const QString suite = dir.filePath("suite.ini");
    ClassProgressWidget widget(platform::Clock::system(), suite);
    WidgetWindow window(widget, WidgetFamily::SystemMedium, ColorScheme::Dark);
    // The timeline arrives through the event loop, which qWaitFor keeps running while it waits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.scheduler().hasTimeline(); }, 20'000));
    // The suite file does not exist yet, so the first timeline is built from the empty snapshot.
    EXPECT_EQ(shown(window).snapshot.courseCount, 0);

    ReloadListener listener(dir.path(), {QStringLiteral("ClassProgressWidget")});
    QObject::connect(&listener, &ReloadListener::reloadRequested, &window, [&](const QString&) { window.reload(); });
    // The new data is stored before any stamp, so a count that stays 0 shows that no reload has
    // happened yet, and 4 shows that one has.
    writeSnapshot(suite, widgettest::fixtureWeekBytes());
    // Another kind's stamp changes nothing.
    QSaveFile other(dir.filePath("OtherWidget.reload"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("1");
    ASSERT_TRUE(other.commit());
    // That nothing happens can only be checked by giving the listener time to react; the fixed
    // wait does that.
    QTest::qWait(300);
    EXPECT_EQ(shown(window).snapshot.courseCount, 0);

    stamp(dir.path(), "2");
    // Polls, because the stamp is noticed and the timeline rebuilt some time after the file is
    // written.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(window).snapshot.courseCount == 4; }, 8000));
}

// Needs a session bus: the "widget_bus" test runs this under dbus-run-session.
TEST(WidgetHost, ReloadsOnTheBusSignal)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // On an ordinary run a missing bus only skips the test. With the variable set it fails, so
        // a run meant to cover the bus cannot pass by skipping.
        if (qEnvironmentVariableIsSet("TAMBER_REQUIRE_SESSION_BUS"))
            FAIL() << "no session bus";
        GTEST_SKIP() << "no session bus here; the widget_bus test runs this one";
    }
    QTemporaryDir dir;
    const QString suite = dir.filePath("suite.ini");
    ClassProgressWidget widget(platform::Clock::system(), suite);
    WidgetWindow window(widget, WidgetFamily::SystemSmall, ColorScheme::Dark);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.scheduler().hasTimeline(); }, 20'000));
    ReloadListener listener(dir.path(), {QStringLiteral("ClassProgressWidget")});
    QObject::connect(&listener, &ReloadListener::reloadRequested, &window, [&](const QString&) { window.reload(); });
    writeSnapshot(suite, widgettest::fixtureWeekBytes());

    // The kind is the signal's only argument, and the listener has to filter on it since both
    // calls below use the same path, interface and name.
    auto send = [&](const QString& kind) {
        QDBusMessage signal = QDBusMessage::createSignal("/org/tamberplan/WidgetCenter", "org.tamberplan.WidgetCenter",
                                                         "TimelinesReloadRequested");
        signal << kind;
        ASSERT_TRUE(bus.send(signal));
    };
    send("SomeOtherWidget");
    QTest::qWait(300);
    EXPECT_EQ(shown(window).snapshot.courseCount, 0);
    send("ClassProgressWidget");
    // No stamp file is written in this test, so the reload can only come from the signal.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(window).snapshot.courseCount == 4; }, 20'000));
}
