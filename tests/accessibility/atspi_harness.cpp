#include "atspi_harness.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

#include <csignal>
#include <iostream>
#include <unistd.h>

#include "platform/defaults/user_defaults.h"
#include "support/virtual_display.h"

namespace {

// How long a client may run in all: each of its steps fails on its own far sooner (see
// atspi_support.py), so this only ends a client that hangs.
constexpr int kClientMs = 15 * 60 * 1000;
// A virtual display starting on a loaded machine.
constexpr int kDisplayMs = 60 * 1000;

}  // namespace

void AtSpiTest::SetUp()
{
    // The system's Python, which has Debian's bindings of libatspi.
    m_python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    m_xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    m_dbusRunSession = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    ASSERT_FALSE(m_python.isEmpty() || m_xvfb.isEmpty() || m_dbusRunSession.isEmpty()
                 || !QFile::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
        << "missing python3, Xvfb, dbus-run-session or at-spi2-core (scripts/setup installs them)";
    QProcess probe;
    probe.start(m_python, {QStringLiteral("-c"), QStringLiteral("import gi; gi.require_version('Atspi', '2.0'); "
                                                                "from gi.repository import Atspi")});
    ASSERT_TRUE(probe.waitForFinished(60000) && probe.exitCode() == 0)
        << "missing gir1.2-atspi-2.0 or python3-gi (scripts/setup installs them)";

    ASSERT_TRUE(m_home.isValid());
    for (const char* folder : {"config", "data", "cache", "runtime"})
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QString::fromLatin1(folder)));
    QFile::setPermissions(homePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void AtSpiTest::TearDown()
{
    if (m_display.state() != QProcess::NotRunning) {
        m_display.terminate();
        if (!m_display.waitForFinished(10000)) {
            m_display.kill();
            m_display.waitForFinished(10000);
        }
    }
}

QString AtSpiTest::homePath(const QString& relative) const
{
    return relative.isEmpty() ? m_home.path() : m_home.filePath(relative);
}

QString AtSpiTest::settingsPath() const
{
    return homePath(QStringLiteral("config/TamberPlan/standard.ini"));
}

void AtSpiTest::storeSetting(const QString& key, const QVariant& value)
{
    platform::UserDefaults store(settingsPath());
    store.set(key, value);
    store.sync();
}

// A virtual display of its own; its number as ":N", or empty when it did not start.
QString AtSpiTest::startDisplay()
{
    QByteArray said;
    const QString display = testsupport::startVirtualDisplay(m_display, m_xvfb, kDisplayMs, &said);
    if (display.isEmpty())
        std::cout << "Xvfb: " << said.toStdString() << std::endl;
    return display;
}

void AtSpiTest::runClient(const QString& client, QJsonObject manifest, int exitCode, QString* report)
{
    const QString clientPath = QStringLiteral(TAMBER_SOURCE_DIR "/tests/accessibility/") + client;
    ASSERT_TRUE(QFile::exists(clientPath)) << clientPath.toStdString();
    manifest.insert(QStringLiteral("app"), QStringLiteral(TAMBER_BINARY_DIR "/app/TamberCourseOptimizer"));
    manifest.insert(QStringLiteral("home"), homePath());
    const QString manifestPath = homePath(QStringLiteral("manifest.json"));
    {
        QFile file(manifestPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(manifest).toJson());
    }

    const QString display = startDisplay();
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";

    // The accessibility bus comes up on demand on the private session bus, and takes the display
    // from the environment the session bus was started with.
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), homePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("PYTHONPATH"), QStringLiteral(TAMBER_SOURCE_DIR "/tests/accessibility"));
    env.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // A process group of its own: the bus, the accessibility bus's launcher and registry, the
    // client and the planner all end with the run, however it ends.
    run.setChildProcessModifier([] { ::setpgid(0, 0); });
    run.start(m_dbusRunSession, {QStringLiteral("--"), m_python, clientPath, manifestPath});
    ASSERT_TRUE(run.waitForStarted(kDisplayMs));
    const qint64 group = run.processId();
    const bool finished = run.waitForFinished(kClientMs);
    if (group > 1)
        ::kill(-pid_t(group), finished ? SIGTERM : SIGKILL);
    if (!finished)
        run.waitForFinished(10000);
    // The client's account of each step, which a failure's report shows.
    const QString output = QString::fromUtf8(run.readAll());
    std::cout << output.toStdString() << std::flush;
    if (report)
        *report = output;
    ASSERT_TRUE(finished) << "the client did not end within " << kClientMs / 60000 << " minutes (its report is above)";
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), exitCode) << client.toStdString() << " (its report is above)";
}
