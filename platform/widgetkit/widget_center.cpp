/*
 * Maps each widget kind to one file in a folder, writes the current time there on a reload
 * request, then broadcasts the kind over D-Bus. The kind goes into the path unescaped, so both
 * writing and reading check it first; stampFilePath does not. Writer and reader share the path
 * helper and the file rules, so they agree on place and size limit.
 */
#include "platform/widgetkit/widget_center.h"

#include <QDBusMessage>
#include <QDateTime>
#include <QDir>

#include "platform/defaults/user_defaults.h"

namespace platform {

namespace {
QString stampPath(const QString& folder, const QString& kind)
{
    return folder + u'/' + kind + QStringLiteral(".reload");
}
}  // namespace

WidgetCenter::WidgetCenter(QString stampFolder, QDBusConnection bus)
    : m_folder(std::move(stampFolder)), m_bus(std::move(bus))
{
}

WidgetCenter WidgetCenter::forSuites()
{
    return WidgetCenter(UserDefaults::suitesFolder());
}

bool WidgetCenter::isValidKind(const QString& kind)
{
    // With '/' refused below, the leading-dot test rules out "." and "..": "notes.v2" passes,
    // "../x" fails on its first character.
    if (kind.isEmpty() || kind.size() > 128 || kind.startsWith(u'.'))
        return false;
    // Explicit ASCII ranges, since QChar::isLetter would also admit accented and non-Latin
    // letters.
    for (const QChar c : kind) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                           || c == u'.' || c == u'_' || c == u'-';
        if (!plain)
            return false;
    }
    return true;
}

QString WidgetCenter::stampFilePath(const QString& kind) const
{
    return stampPath(m_folder, kind);
}

bool WidgetCenter::reloadTimelines(const QString& kind)
{
    if (!isValidKind(kind))
        return false;
    // The stamp comes before the signal, so a host that reads it on hearing the signal finds the
    // new time. A failed write leaves this false but does not hold back the signal.
    bool stamped = false;
    if (QDir().mkpath(m_folder))
        stamped = replaceFile(stampFilePath(kind), QByteArray::number(QDateTime::currentMSecsSinceEpoch()),
                              stampFileRules())
                      .ok();
    if (m_bus.isConnected()) {
        QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(kPath), QLatin1String(kInterface),
                                                         QLatin1String(kReloadSignal));
        signal << kind;
        // send does not wait for a reply, and its outcome does not affect the result.
        m_bus.send(signal);
    }
    return stamped;
}

// Static, so a reader needs the folder but no bus connection.
QByteArray WidgetCenter::readStamp(const QString& stampFolder, const QString& kind)
{
    if (!isValidKind(kind))
        return {};
    return readFile(stampPath(stampFolder, kind), stampFileRules()).bytes;
}

}  // namespace platform
