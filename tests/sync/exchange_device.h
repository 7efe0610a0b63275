#pragma once
// One simulated device for backend tests: a local document that the exchange loop reads and
// replaces, run against any backend.
#include <memory>

#include <qcoro/qcorotask.h>

#include "platform/foundation/clock.h"
#include "sync/model/sync_exchange.h"
#include "sync_fixtures.h"

namespace synctest {

struct ExchangeDevice {
    explicit ExchangeDevice(QString deviceName) : name(std::move(deviceName)) {}

    QString name;
    SyncDocument local;
    std::optional<QString> lastAccount;
    platform::FixedClock clock{atMillis(2'000'000)};

    // Records a change of the planner roots on this device.
    void change(const char* rootsJson)
    {
        clock.advanceSeconds(1);
        (void)local.capture(roots(rootsJson), name, false, clock.now());
    }

    SyncOutcome exchange(std::shared_ptr<SyncBackend> backend)
    {
        auto current = [this]() -> SyncResult<SyncDocument> { return local; };
        auto accept = [this](const SyncDocument& merged, const std::optional<QString>& account) -> SyncResult<> {
            local = merged;
            lastAccount = account;
            return {};
        };
        return QCoro::waitFor(SyncExchange::run(std::move(backend), name, current, accept, {}, &clock));
    }
};

}  // namespace synctest
