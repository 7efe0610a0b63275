#include "shell/start_leftovers.h"

#include <QStandardPaths>
#include <QStringList>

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
    out.cacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return out;
}

int StartLeftovers::remove() const
{
    QStringList files{settingsFile, syncDocument, SyncLocalStore(syncDocument).journalPath()};
    if (!reminderStore.isEmpty())
        files << reminderStore << reminderStore + QStringLiteral(".unreadable");
    if (!cacheFolder.isEmpty())
        files << StoredTodoItems::startIndexPath() << cacheFolder + QStringLiteral("/date-patterns");
    int removed = 0;
    for (const QString& file : std::as_const(files))
        if (!file.isEmpty())
            removed += platform::removeLeftoverTemporaries(file);
    if (!suitesFolder.isEmpty())
        removed += platform::removeLeftoverTemporariesIn(suitesFolder, {QStringLiteral(".ini"), QStringLiteral(".reload")});
    return removed;
}

QFuture<int> StartLeftovers::removeInBackground() const
{
    return QtConcurrent::run(platform::backgroundWorkPool(), [leftovers = *this] { return leftovers.remove(); });
}
