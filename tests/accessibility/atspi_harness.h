#pragma once
// The planner as a screen reader meets it: the program runs on a virtual display of its own, with
// the desktop's accessibility bus (at-spi2-core) on a private session bus, and a client of that
// bus, a Python file beside this one written with atspi_support.py (see the top of that file),
// drives it and reads its tree.
//
// A test of the AtSpiTest fixture prepares the planner's settings, then runs its client with a
// manifest of what the client needs to know:
//
//     TEST_F(AtSpiTest, SomethingAScreenReaderChecks)
//     {
//         storeSetting(QStringLiteral("savedSchedule"), SavedSchedule::encode(choices));
//         runClient(QStringLiteral("atspi_something_client.py"), {{QStringLiteral("task"), name}});
//     }
//
// Each such test is a ctest entry of its own, accessibility_atspi_<TestName> (tests/CMakeLists.txt
// finds them), so that the walks, which take a planner's start each, run side by side.
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

class AtSpiTest : public ::testing::Test {
protected:
    // Fails the test when a tool the walk needs is missing (scripts/setup installs them all): a
    // skipped check would pass on any code.
    void SetUp() override;
    void TearDown() override;

    // The folder the planner runs in: its config, data, cache and runtime folders are here.
    QString homePath(const QString& relative = {}) const;
    // The planner's settings file there.
    QString settingsPath() const;
    // Stores `value` under `key` in the planner's settings before it starts.
    void storeSetting(const QString& key, const QVariant& value);

    // Runs the client tests/accessibility/<client> (a Python file) on a fresh virtual display and
    // private session bus, with a manifest holding `manifest`'s members and "app" (the planner's
    // path) and "home" (homePath()). The test fails unless the client ends with `exitCode` (0: all
    // its checks held); its report is printed either way, and given in `report` when asked.
    void runClient(const QString& client, QJsonObject manifest = {}, int exitCode = 0, QString* report = nullptr);

private:
    QString startDisplay();

    QString m_python;
    QString m_xvfb;
    QString m_dbusRunSession;
    QTemporaryDir m_home;
    QProcess m_display;
};

// A walk with the Orca screen reader itself (orca_support.py). Each TEST_F(OrcaTest, …), in any
// file of this folder, is a ctest entry of its own, accessibility_orca_<Test>; the walks run side
// by side, each counted as two processors.
class OrcaTest : public AtSpiTest {};
