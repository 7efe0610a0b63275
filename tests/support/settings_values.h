#pragma once
// Values and quiet for the tests that compare the settings store's file with Qt's own INI format.
#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace testsupport {

// The bytes of a settings file, "<missing>" where there is none (so that no file never reads as an
// empty one).
QByteArray settingsFileBytes(const QString& path);
// Puts `bytes` in the file at `path`, as another program would.
void writeSettingsFile(const QString& path, const QByteArray& bytes);
// A stored task list of `count` tasks as the planner writes it, with identifiers counted from 0 and
// titled "Task 0", "Task 1" …, the first one `firstTitle` where it is given.
QString storedTaskListText(int count, const QString& firstTitle = QString());

// A value of one of the kinds the store keeps, with the characters that the INI escapes treat
// specially: quotes, backslashes, control characters, hex digits after an escape, separators,
// spaces at the ends, a leading '@', NUL, text past ASCII and surrogates with or without their
// other half. With `lists`, lists of texts and of mixed values too.
QVariant randomValue(QRandomGenerator& rng, bool lists);

// Silences Qt's warnings while it lives: damaged streamed values and empty keys make both readers
// warn alike.
struct QuietMessages {
    QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    ~QuietMessages() { qInstallMessageHandler(previous); }
};

}  // namespace testsupport
