/*
 * Decides whether a start goes on or ends, from the state of the folder's lock and, unless that
 * was free at once, from an answer on the bus. An unset exitCode means go on, and 0 means end now.
 * The lock travels inside the returned claim, so the caller has to keep it, or call
 * holdUntilExit(), for as long as it works on the folder.
 */
#include "platform/instance/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>

#include "platform/foundation/command_line.h"
#include "platform/instance/application_activation.h"

namespace platform {

namespace {

void say(const QString& text)
{
    const QString program = QCoreApplication::instance() ? programFileName() : QStringLiteral("TamberPlan");
    std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(text));
}

}  // namespace

InstanceClaim claimInstance(const QString& folder, const QVariantMap& platformData, const ClaimOptions& options)
{
    InstanceClaim claim;
    claim.lock = InstanceLock::tryHold(folder);
    claim.busName = activationBusName(claim.lock.key());
    switch (claim.lock.state()) {
    case InstanceLock::State::held: return claim;
    case InstanceLock::State::unavailable:
        // Without the lock a running program is not known of, but one that is up answers on the bus.
        if (requestActivation(options.bus(), claim.busName, platformData, options.patienceMs)
            == ActivationResult::delivered) {
            claim.exitCode = 0;
            return claim;
        }
        say(QStringLiteral("cannot make sure that %1 runs only once on %2 (%3)")
                .arg(options.programName, QDir::toNativeSeparators(folder), claim.lock.problem()));
        return claim;
    case InstanceLock::State::heldElsewhere: break;
    }

    constexpr int kPauseMs = 40;
    QElapsedTimer waited;
    waited.start();
    std::optional<QDBusConnection> bus;
    for (;;) {
        if (!bus)
            bus = options.bus();
        // Never below 1: with 700 ms of patience, 650 elapsed leaves 50, while a pause that ends
        // at 710 still allows one last, very short request.
        const int left = int(std::max<qint64>(options.patienceMs - waited.elapsed(), 1));
        if (requestActivation(*bus, claim.busName, platformData, left) == ActivationResult::delivered) {
            claim.exitCode = 0;
            return claim;
        }
        // Tested after asking, so even a patience of 0 asks once.
        if (waited.elapsed() >= options.patienceMs)
            break;
        QThread::msleep(kPauseMs);
        // exitCode is still unset here, so this start carries on with the lock it has just gained.
        if (claim.lock.retry())
            return claim;  // the other one has ended
    }
    say(QStringLiteral("%1 is already running on %2").arg(options.programName, QDir::toNativeSeparators(folder)));
    claim.exitCode = 0;
    return claim;
}

}  // namespace platform
