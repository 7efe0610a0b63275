#include "sync/sync_services.h"

#include <QStandardPaths>

#include "platform/foundation/clock.h"
#include "sync/sync_scheduler.h"

QString SyncServices::defaultDocumentPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/TamberPlanSync/document.json");
}

SyncServices SyncServices::forApplication()
{
    SyncServices services;
    services.scheduler = std::make_shared<QtSyncScheduler>();
    services.clock = &platform::Clock::system();
    return services;
}
