// A first start's screenshot import with the keyboard alone while a screen reader listens: the
// planner runs as its own program on a virtual display with the desktop's accessibility bus, and
// the client beside this file (atspi_screenshot_import_client.py) goes from the set-up choice to
// the file chooser, types the path of a drawn timetable, and must then find the window active,
// the focus on an element of it, the review showing, and "Save recognized timetable" within Tab's
// reach.
//
// This side draws the screenshot (one the recognizer reads with every section certain, so that
// Save is enabled without confirming any), names what the review must show and starts the display.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

#include "catalog/course_catalog.h"
#include "setup/imported_timetable_selection.h"
#include "setup/timetable_screenshot_recognizer.h"
#include "timetable_grid_drawer.h"

namespace {

// The first drawn timetable the recognizer reads whole and certain, saved as a PNG at `path`;
// the codes of its courses, empty when none qualifies.
QStringList drawCertainTimetable(const QString& path)
{
    for (const TimetableGridFixture& f : standardTimetableGridFixtures(CourseCatalog::courses(), 6)) {
        const QImage image = drawTimetableGrid(f.sections, f.style);
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        const TimetableScreenshotRecognition outcome =
            TimetableScreenshotRecognizer::recognizeSynchronously(png, CourseCatalog::courses());
        const auto* result = std::get_if<TimetableScreenshotImportResult>(&outcome);
        if (!result || result->matches.size() != f.sections.size())
            continue;
        QList<ScheduledCourseChoice> choices;
        bool certain = true;
        for (const TimetableScreenshotMatch& m : result->matches) {
            certain = certain && m.isConfident;
            choices.append({m.course, m.suggestedOption});
        }
        if (!certain || !ImportedTimetableSelection::conflictingCourseIDs(choices).isEmpty())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
            return {};
        QStringList codes;
        for (const TimetableScreenshotMatch& m : result->matches)
            codes.append(m.course.code);
        return codes;
    }
    return {};
}

class AtSpiScreenshotImport : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_display.state() != QProcess::NotRunning) {
            m_display.terminate();
            if (!m_display.waitForFinished(5000))
                m_display.kill();
        }
    }

    // A virtual display of its own, kept up while clients come and go (-noreset); ":N".
    QString startDisplay(const QString& xvfb)
    {
        m_display.setProgram(xvfb);
        m_display.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                                QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x900x24"),
                                QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        m_display.start();
        if (!m_display.waitForStarted(10000))
            return {};
        QByteArray number;
        while (!number.contains('\n') && m_display.waitForReadyRead(30000))
            number += m_display.readAllStandardOutput();
        return number.trimmed().isEmpty() ? QString() : u':' + QString::fromLatin1(number.trimmed());
    }

    QProcess m_display;
};

TEST_F(AtSpiScreenshotImport, TheKeyboardReachesSaveAfterTheFileChooser)
{
    // The tools scripts/setup installs; a missing one fails, since a skipped check passes on any code.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString dbusRunSession = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    ASSERT_FALSE(python.isEmpty() || xvfb.isEmpty() || dbusRunSession.isEmpty()
                 || !QFile::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
        << "missing python3, Xvfb, dbus-run-session or at-spi2-core (scripts/setup installs them)";

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    for (const char* folder : {"config", "data", "cache", "runtime", "Pictures"})
        QDir(home.path()).mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString screenshot = home.filePath(QStringLiteral("Pictures/timetable.png"));
    const QStringList codes = drawCertainTimetable(screenshot);
    ASSERT_FALSE(codes.isEmpty()) << "no drawn timetable is read with every section certain";

    const QJsonObject manifest{
        {QStringLiteral("app"), QStringLiteral(TAMBER_BINARY_DIR "/app/TamberCourseOptimizer")},
        {QStringLiteral("home"), home.path()},
        {QStringLiteral("screenshot"), screenshot},
        {QStringLiteral("cards"), QJsonArray{QStringLiteral("Add my current timetable"), QStringLiteral("Import a screenshot"),
                                             QStringLiteral("Choose a screenshot")}},
        {QStringLiteral("review"), QJsonArray::fromStringList(codes)},
        {QStringLiteral("save"), QStringLiteral("Save recognized timetable")},
    };
    const QString manifestPath = home.filePath(QStringLiteral("manifest.json"));
    {
        QFile file(manifestPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(manifest).toJson());
    }

    const QString display = startDisplay(xvfb);
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(dbusRunSession, {QStringLiteral("--"), python,
                                  QStringLiteral(TAMBER_SOURCE_DIR "/tests/accessibility/atspi_screenshot_import_client.py"),
                                  manifestPath});
    ASSERT_TRUE(client.waitForStarted(10000));
    const bool finished = client.waitForFinished(300000);
    const QString output = QString::fromUtf8(client.readAll());
    if (!finished) {
        client.kill();
        client.waitForFinished(5000);
    }
    std::cout << output.toStdString();
    ASSERT_TRUE(finished) << "the walk did not end";
    EXPECT_EQ(client.exitCode(), 0);
}

}  // namespace
