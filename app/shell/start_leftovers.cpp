/*
 * Collects the paths of the files the application writes, then asks the platform helpers to remove
 * the temporaries belonging to them, not the files themselves. An empty path means there is
 * nothing to look for, and the helpers' counts are added into one total.
 */
#include "shell/start_leftovers.h"

#include <QStandardPaths>
#include <QStringList>

#include "platform/defaults/ini_qt_copy.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/background_work.h"
#include "platform/foundation/regular_file.h"
#include "platform/notifications/pending_store.h"
#include "shell/stored_todo_items.h"
#include "sync/sync_local_store.h"
#include "sync/sync_services.h"

StartLeftovers StartLeftovers::forApplication(QString settingsFile, bool ownsReminderStore)
{
    StartLeftovers out;
    out.settingsFile = std::move(settingsFile);
    out.suitesFolder = platform::UserDefaults::suitesFolder();
    out.syncDocument = SyncServices::defaultDocumentPath();
    if (ownsReminderStore)
        out.reminderStore = platform::PendingStore::defaultPath();
    // An empty cache location must leave datePatterns empty, or the path would become
    // "/date-patterns" at the root.
    out.startIndex = StoredTodoItems::startIndexPath();
    // (platform/foundation/formats.cpp keeps the date patterns it found there)
    if (const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation); !cache.isEmpty())
        out.datePatterns = cache + QStringLiteral("/date-patterns");
    return out;
}

int StartLeftovers::remove() const
{
    // The journal and the ".unreadable" file are written beside their main files, so their names
    // are derived here and only when the main path is set.
    QStringList files{settingsFile, startIndex, datePatterns};
    if (!syncDocument.isEmpty())
        files << syncDocument << SyncLocalStore(syncDocument).journalPath();
    if (!reminderStore.isEmpty())
        files << reminderStore << reminderStore + QStringLiteral(".unreadable");
    int removed = 0;
    for (const QString& file : std::as_const(files))
        if (!file.isEmpty())
            removed += platform::removeLeftoverTemporaries(file);
    // The copies through which Qt's INI reader and writer read and write a hand-edited settings
    // file, with Qt's lock and new files: beside the file, and in the temporary folder.
    removed += platform::inifile::removeCopyLeftovers(settingsFile);
    // The suites are searched by folder and suffix, since no list of their names is held here.
    if (!suitesFolder.isEmpty())
        removed += platform::removeLeftoverTemporariesIn(suitesFolder,
                                                         {QStringLiteral(".ini"), QStringLiteral(".reload")});
    return removed;
}

QFuture<int> StartLeftovers::removeInBackground() const
{
    // The task captures a copy, so this object may be gone before the pool runs it.
    return QtConcurrent::run(platform::backgroundWorkPool(), [leftovers = *this] { return leftovers.remove(); });
}
