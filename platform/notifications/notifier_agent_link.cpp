#include "platform/notifications/notifier_agent_link.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/foundation/regular_file.h"

namespace platform {

namespace {
constexpr const char* kEntryName = "tamberplan-notifier.desktop";

// A link in the entry's place is followed, as for any file a dotfile manager may keep.
FileRules entryRules()
{
    return FileRules{NotifierAgentLink::kMaxEntryBytes, true, false};
}
}  // namespace

NotifierAgentLink::NotifierAgentLink(QString agentPath, QDBusConnection bus, QString autostartFolder,
                                     ReminderFolder folder)
    : m_agentPath(std::move(agentPath)), m_bus(std::move(bus)), m_autostartFolder(std::move(autostartFolder)),
      m_folder(std::move(folder)), m_service(m_folder.agentService())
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
           && m_bus.interface()->isServiceRegistered(m_service).value();
}

bool NotifierAgentLink::ensureRunning() const
{
    if (!m_bus.isConnected() || m_agentPath.isEmpty())
        return false;
    if (isRunning())
        return true;
    // Two starts in a row are harmless: the second agent finds the name taken and leaves.
    QProcess agent;
    agent.setProgram(m_agentPath);
    // The agent finds its folder as the planner does, from these: it is told the planner's own.
    agent.setProcessEnvironment(m_folder.agentEnvironment());
    agent.setStandardInputFile(QProcess::nullDevice());
    return agent.startDetached();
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

QString NotifierAgentLink::execRefusal(const QString& agentPath)
{
    if (agentPath.isEmpty() || !QFileInfo(agentPath).isAbsolute())
        return QCoreApplication::translate("NotifierAgentLink", "The reminder agent’s path “%1” is not absolute.")
            .arg(agentPath);
    // The entry's own rules would write "%" as "%%", but GLib, which reads the entries of most
    // desktops, looks for the program before it expands field codes, finds no "…%%…" file and
    // drops the entry.
    if (agentPath.contains(QLatin1Char('%')))
        return QCoreApplication::translate("NotifierAgentLink",
                                           "The reminder agent’s path “%1” contains “%”, which a desktop entry cannot "
                                           "name in a way every desktop reads. Reminders are shown while TamberPlan "
                                           "runs, but not after the next login until it is installed elsewhere.")
            .arg(agentPath);
    // Desktop entries are UTF-8 text: a name that is not, or that holds a control character other
    // than those a string value escapes, cannot be written as it is.
    if (QFile::decodeName(QFile::encodeName(agentPath)) != agentPath
        || std::any_of(agentPath.cbegin(), agentPath.cend(), [](QChar c) {
               return c.category() == QChar::Other_Control && c != QLatin1Char('\n') && c != QLatin1Char('\t')
                      && c != QLatin1Char('\r');
           }))
        return QCoreApplication::translate("NotifierAgentLink",
                                           "The reminder agent’s path “%1” holds characters a desktop entry cannot hold.")
            .arg(agentPath);
    return {};
}

bool NotifierAgentLink::installAutostart(QString* reason) const
{
    const auto fail = [&](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (const QString refusal = execRefusal(m_agentPath); !refusal.isEmpty())
        return fail(refusal);
    const QByteArray text = desktopEntry(m_agentPath).toUtf8();
    const QString path = autostartEntryPath();
    if (const FileRead current = readFile(path, entryRules()); current.ok() && current.bytes == text)
        return true;
    FileWrite written = makeFolders(m_autostartFolder);
    if (written.ok())
        written = replaceFile(path, text, entryRules());
    if (!written.ok())
        return fail(fileProblemText(path, written.problem, written.systemText));
    return true;
}

bool NotifierAgentLink::removeAutostart() const
{
    return removeFile(autostartEntryPath());
}

}  // namespace platform
