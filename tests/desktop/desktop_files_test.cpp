// Desktop integration as the desktop sees it: every desktop entry of the project and the AppStream
// metainfo pass the freedesktop validators, and an install into a fresh prefix puts each file where
// the entries, the metainfo and the notifications point.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "platform/notifications/desktop_notify_call.h"
#include "platform/notifications/notifier_agent_link.h"
#include "run_program.h"

using desktoptest::runProgram;

namespace {

QString tool(const char* name)
{
    const QString path = QStandardPaths::findExecutable(QLatin1String(name));
    EXPECT_FALSE(path.isEmpty()) << name << " is missing (scripts/setup installs desktop-file-utils and appstream)";
    return path;
}

// The keys of a desktop file's [Desktop Entry] group.
QHash<QString, QString> desktopEntry(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    QHash<QString, QString> keys;
    bool inEntry = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'['))
            inEntry = line == u"[Desktop Entry]";
        else if (const qsizetype eq = line.indexOf(u'='); inEntry && eq > 0 && !line.startsWith(u'#'))
            keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return keys;
}

// The project's own desktop entries, wherever they sit in the sources.
QStringList sourceEntries()
{
    QStringList entries;
    for (const char* folder : {"data", "app", "platform", "widget", "tools"}) {
        QDirIterator it(QStringLiteral(TAMBER_SOURCE_DIR "/") + QLatin1String(folder), {QStringLiteral("*.desktop")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << it.next();
    }
    return entries;
}

// The id of the notification service's "desktop-entry" hint that the application and the agent send.
QString notificationDesktopEntry()
{
    const QDBusMessage call = platform::desktopNotifyCall({QStringLiteral("Title"), QStringLiteral("Body"), false}, false, {});
    return call.arguments().value(6).toMap().value(QStringLiteral("desktop-entry")).toString();
}

}  // namespace

TEST(DesktopFiles, EveryEntryAndTheMetainfoPassTheValidators)
{
    const QString validate = tool("desktop-file-validate");
    const QString appstream = tool("appstreamcli");
    ASSERT_FALSE(validate.isEmpty() || appstream.isEmpty());

    // The entries in the sources, and the autostart entry that the application writes for the agent.
    QStringList entries = sourceEntries();
    ASSERT_GE(entries.size(), 2);
    QTemporaryDir dir;
    const QString autostart = dir.filePath(QStringLiteral("tamberplan-notifier.desktop"));
    QFile written(autostart);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write(platform::NotifierAgentLink::desktopEntry(QStringLiteral("/opt/Tamber Plan/bin/tamberplan-notifier")).toUtf8());
    written.close();
    entries << autostart;
    for (const QString& entry : entries) {
        SCOPED_TRACE(entry.toStdString());
        const auto ran = runProgram(validate, {entry});
        EXPECT_EQ(ran.exitCode, 0);
        // Hints too: each one names something a desktop shows the user wrongly.
        EXPECT_EQ(ran.out + ran.err, QString());
    }

    QDirIterator metainfo(QStringLiteral(TAMBER_SOURCE_DIR "/data"), {QStringLiteral("*.metainfo.xml")}, QDir::Files);
    ASSERT_TRUE(metainfo.hasNext());
    const auto ran = runProgram(appstream, {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo.next()});
    EXPECT_EQ(ran.exitCode, 0) << ran.out.toStdString();
    for (const QString& line : ran.out.split(u'\n'))
        EXPECT_FALSE(line.startsWith(u"E:") || line.startsWith(u"W:")) << line.toStdString();
}

TEST(DesktopInstall, FilesLandWhereTheEntriesPoint)
{
    QTemporaryDir prefixDir;
    const QDir prefix(prefixDir.path());
    const auto installed = runProgram(QStringLiteral(TAMBER_CMAKE_COMMAND),
                                      {QStringLiteral("--install"), QStringLiteral(TAMBER_BINARY_DIR),
                                       QStringLiteral("--prefix"), prefix.path()});
    ASSERT_EQ(installed.exitCode, 0) << installed.err.toStdString();

    const QDir applications(prefix.filePath(QStringLiteral("share/applications")));
    const QStringList entries = applications.entryList({QStringLiteral("*.desktop")}, QDir::Files);
    // The application's entry is the one the notifications name, so servers show its name and icon.
    const QString appEntry = notificationDesktopEntry() + QStringLiteral(".desktop");
    EXPECT_TRUE(entries.contains(appEntry)) << entries.join(u' ').toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("tamberplan-widget-host.desktop")));

    for (const QString& name : entries) {
        SCOPED_TRACE(name.toStdString());
        const auto keys = desktopEntry(applications.filePath(name));
        const QFileInfo exec(prefix.filePath(QStringLiteral("bin/") + keys.value(QStringLiteral("Exec")).section(u' ', 0, 0)));
        EXPECT_TRUE(exec.isFile() && exec.isExecutable()) << exec.filePath().toStdString();

        // The icon in the hicolor theme: scalable, and the usual sizes, each of its own size.
        const QString icon = keys.value(QStringLiteral("Icon"));
        const QDir hicolor(prefix.filePath(QStringLiteral("share/icons/hicolor")));
        EXPECT_TRUE(QFileInfo::exists(hicolor.filePath(QStringLiteral("scalable/apps/%1.svg").arg(icon)))) << icon.toStdString();
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
            const QImage png(hicolor.filePath(QStringLiteral("%1x%1/apps/%2.png").arg(size).arg(icon)));
            EXPECT_EQ(png.size(), QSize(size, size)) << size;
        }
    }
    EXPECT_EQ(desktopEntry(applications.filePath(appEntry)).value(QStringLiteral("Name")), QStringLiteral("TamberPlan"));

    // The metainfo: named by the component's id, launching the installed entry and binary.
    const QString id = notificationDesktopEntry();
    QFile metainfo(prefix.filePath(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(id)));
    ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly)) << metainfo.fileName().toStdString();
    QXmlStreamReader xml(&metainfo);
    QHash<QString, QString> found;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement
            && (xml.name() == u"id" || xml.name() == u"launchable" || xml.name() == u"binary"))
            found.insert(xml.name().toString(), xml.readElementText());
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(found.value(QStringLiteral("id")), id);
    EXPECT_EQ(found.value(QStringLiteral("launchable")), appEntry);
    EXPECT_TRUE(QFileInfo(prefix.filePath(QStringLiteral("bin/") + found.value(QStringLiteral("binary")))).isExecutable());
    const QString appstream = tool("appstreamcli");
    ASSERT_FALSE(appstream.isEmpty());
    const auto tree = runProgram(appstream, {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), prefix.path()});
    EXPECT_EQ(tree.exitCode, 0) << tree.out.toStdString();
}
