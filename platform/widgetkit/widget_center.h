#pragma once
// Asking the home screen to reload a widget's timelines. The request goes two ways, so a host
// started later still sees it: a signal on the session bus for a host that is running, and a
// stamp file beside the shared settings suites that a host compares with what it last loaded.
#include <QByteArray>
#include <QDBusConnection>
#include <QString>

#include "platform/foundation/regular_file.h"

namespace platform {

class WidgetCenter {
public:
    static constexpr const char* kPath = "/org/tamberplan/WidgetCenter";
    static constexpr const char* kInterface = "org.tamberplan.WidgetCenter";
    static constexpr const char* kReloadSignal = "TimelinesReloadRequested";  // (s kind)

    // `stampFolder` is the folder of the shared settings suites.
    explicit WidgetCenter(QString stampFolder, QDBusConnection bus = QDBusConnection::sessionBus());

    // The centre for the folder of the application's suites and the session bus.
    static WidgetCenter forSuites();

    // A stamp is a short text; a symbolic link in its place is not read, and a write replaces the
    // link rather than writing the time into whatever it names.
    static constexpr qint64 kMaxStampBytes = 64;
    static FileRules stampFileRules() { return FileRules{kMaxStampBytes, false, false}; }

    // Writes the stamp (the request's time in milliseconds since 1970, as text) and sends the
    // signal. A kind that could name another path is refused. True when the stamp was written.
    bool reloadTimelines(const QString& kind);
    // The stamp last written for `kind` in `stampFolder`; empty when there is none, or when what
    // is there is no stamp (a FIFO, a folder, a link, a file too large).
    static QByteArray readStamp(const QString& stampFolder, const QString& kind);

    // <stampFolder>/<kind>.reload
    QString stampFilePath(const QString& kind) const;
    // Kinds are plain names: letters, digits, '.', '_' and '-'.
    static bool isValidKind(const QString& kind);

private:
    QString m_folder;
    QDBusConnection m_bus;
};

}  // namespace platform
