#include "platform/notifications/notifier_agent_link.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace platform {

namespace {
constexpr const char* kEntryName = "tamberplan-notifier.desktop";
}  // namespace

NotifierAgentLink::NotifierAgentLink(QString agentPath, QDBusConnection bus, QString autostartFolder)
    : m_agentPath(std::move(agentPath)), m_bus(std::move(bus)), m_autostartFolder(std::move(autostartFolder))
{
}

QString NotifierAgentLink::agentBesideApplication()
{
    const QFileInfo agent(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kProgram));
    return agent.isFile() && agent.isExecutable() ? agent.absoluteFilePath() : QString();
}

QString NotifierAgentLink::defaultAutostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString NotifierAgentLink::autostartEntryPath() const
{
    return m_autostartFolder + QLatin1Char('/') + QLatin1String(kEntryName);
}

bool NotifierAgentLink::isRunning() const
{
    return m_bus.isConnected() && m_bus.interface()
           && m_bus.interface()->isServiceRegistered(QLatin1String(kService)).value();
}

bool NotifierAgentLink::ensureRunning() const
{
    if (!m_bus.isConnected() || m_agentPath.isEmpty())
        return false;
    if (isRunning())
        return true;
    // Two starts in a row are harmless: the second agent finds the name taken and leaves.
    return QProcess::startDetached(m_agentPath, {});
}

QString NotifierAgentLink::quotedExecArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool needsQuotes = argument.isEmpty()
                             || std::any_of(argument.cbegin(), argument.cend(),
                                            [](QChar c) { return reserved.contains(c); });
    QString out;
    if (needsQuotes) {
        out += QLatin1Char('"');
        for (const QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += c;
        }
        out += QLatin1Char('"');
    } else {
        out = argument;
    }
    // A lone "%" would start a field code.
    out.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return out;
}

QString NotifierAgentLink::escapedValue(const QString& value)
{
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

QString NotifierAgentLink::desktopEntry(const QString& agentPath)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=TamberPlan reminders\n"
                          "Comment=Shows TamberPlan's class reminders and to-do summaries while the planner is closed\n"
                          "Exec=%1\n"
                          "TryExec=%2\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(escapedValue(quotedExecArgument(agentPath)), escapedValue(agentPath));
}

bool NotifierAgentLink::installAutostart() const
{
    if (m_agentPath.isEmpty() || !QFileInfo(m_agentPath).isAbsolute())
        return false;
    const QByteArray text = desktopEntry(m_agentPath).toUtf8();
    QFile current(autostartEntryPath());
    if (current.open(QIODevice::ReadOnly) && current.readAll() == text)
        return true;
    current.close();
    QDir().mkpath(m_autostartFolder);
    QSaveFile file(autostartEntryPath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text);
    return file.commit();
}

bool NotifierAgentLink::removeAutostart() const
{
    return !QFileInfo::exists(autostartEntryPath()) || QFile::remove(autostartEntryPath());
}

}  // namespace platform
