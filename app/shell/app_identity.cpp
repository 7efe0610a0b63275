/*
 * Gives the application its desktop entry name and an icon gathered from every PNG under the
 * resource folder, so a size added there needs no change here.
 */
#include "shell/app_identity.h"

#include <QDirIterator>
#include <QGuiApplication>

#include "platform/notifications/desktop_notify_call.h"

QIcon appIcon()
{
    QIcon icon;
    // Embedded as <size>x<size>/apps/<id>.png, the layout of the icon theme.
    QDirIterator it(QStringLiteral(":/appicon"), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        icon.addFile(it.next());
    return icon;
}

void applyDesktopEntryName()
{
    QGuiApplication::setDesktopFileName(QLatin1String(platform::kDesktopEntryId));
}

void applyAppIcon()
{
    QGuiApplication::setWindowIcon(appIcon());
}
