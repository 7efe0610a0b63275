#pragma once
// A virtual display (Xvfb) of its own, for what must run on an X display: the screen-reader walks
// and the bench's page switches. Qt alone, so that a benchmark can use it as well as a test.
#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

// Starts the Xvfb at `xvfb` in `display` and returns its number as ":N"; empty when it did not
// start or name its display within `ms` (then what it wrote to its error output is in `said`).
inline QString startVirtualDisplay(QProcess& display, const QString& xvfb, int ms, QByteArray* said = nullptr)
{
    display.setProgram(xvfb);
    display.setArguments({
        // Xvfb picks a display number nobody holds (another suite's, a developer's) and writes it
        // to this descriptor once it accepts clients.
        QStringLiteral("-displayfd"), QStringLiteral("1"),
        // Kept as it is when its last client leaves: the accessibility bus's launcher and
        // registry connect and leave while the planner starts, and a reset then would drop the
        // planner's connection or refuse it.
        QStringLiteral("-noreset"),
        QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x900x24"),
        QStringLiteral("-nolisten"), QStringLiteral("tcp"),
    });
    display.setProcessChannelMode(QProcess::SeparateChannels);
    display.start();
    if (!display.waitForStarted(ms))
        return {};
    QByteArray number;
    QElapsedTimer waited;
    waited.start();
    while (!number.contains('\n') && display.state() == QProcess::Running && waited.elapsed() < ms) {
        display.waitForReadyRead(1000);
        number += display.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        if (said)
            *said = display.readAllStandardError();
        return {};
    }
    return u':' + QString::fromLatin1(number.trimmed());
}

}  // namespace testsupport
