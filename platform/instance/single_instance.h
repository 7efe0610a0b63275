#pragma once
// One running program per data folder. A start first claims the folder's lock (InstanceLock):
//  - held: this start is the one; it answers later starts on the bus (ApplicationActivation);
//  - held by another process: this start brings that one to the front (requestActivation) and
//    ends. A first start that has not taken its bus name yet (it takes it once its window is up)
//    is asked again for a short while; a first start that is ending lets go of the lock, and then
//    this start goes on as the one after all. Without an answer in that while it ends all the same,
//    saying on standard error that the program already runs: two programs on one folder would
//    overwrite each other's data;
//  - unavailable (no private folder for the lock): this start still asks the bus, once, and ends
//    when a program running on the folder answers there; else it runs unguarded, and says so on
//    standard error.
// Before it has read or written anything of the folder's data.
#include <QDBusConnection>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "platform/instance/instance_lock.h"

namespace platform {

struct InstanceClaim {
    // Set when this start is to end at once with this status (another process runs on the folder).
    std::optional<int> exitCode;
    InstanceLock lock;
    // The name to answer later starts under, once the program is up.
    QString busName;
};

struct ClaimOptions {
    // How long a second start keeps asking a first one that is not listening yet.
    int patienceMs = 700;
    // Which bus to ask on (the session bus unless a test names another); made only when needed.
    std::function<QDBusConnection()> bus = [] { return QDBusConnection::sessionBus(); };
    // The program's name for the message on standard error.
    QString programName = QStringLiteral("TamberPlan");
};

InstanceClaim claimInstance(const QString& folder, const QVariantMap& platformData, const ClaimOptions& options = {});

}  // namespace platform
