#pragma once
// An in-memory storage service with revision checks, shared by several simulated devices, and
// hooks that let a test act while a call is awaited.
#include <chrono>
#include <functional>
#include <memory>

#include <qcoro/qcorotimer.h>

#include "sync/model/sync_exchange.h"

namespace synctest {

struct MemoryStore {
    SyncDocument document;
    int revision = 0;  // 0: nothing stored yet
};

class MemoryBackend : public SyncBackend {
public:
    explicit MemoryBackend(std::shared_ptr<MemoryStore> store) : m_store(std::move(store)) {}

    int fetches = 0;
    int saves = 0;
    int conflictsToReport = 0;              // saves answered with conflict before the store is asked
    std::optional<SyncFailure> saveFailure;  // answered to every save after those
    std::function<void()> duringFetch;
    std::function<void()> duringSave;
    QList<std::optional<QString>> savedRevisions;

    QCoro::Task<SyncResult<SyncRemote>> fetch() override
    {
        ++fetches;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (duringFetch)
            duringFetch();
        SyncRemote remote{m_store->document, std::nullopt, std::nullopt};
        if (m_store->revision > 0)
            remote.revision = QString::number(m_store->revision);
        co_return remote;
    }

    QCoro::Task<SyncResult<>> save(SyncDocument document, std::optional<QString> revision) override
    {
        ++saves;
        savedRevisions.append(revision);
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (duringSave)
            duringSave();
        if (conflictsToReport > 0) {
            --conflictsToReport;
            co_return SyncFailure::conflict();
        }
        if (saveFailure)
            co_return *saveFailure;
        const QString current = m_store->revision > 0 ? QString::number(m_store->revision) : QString();
        if (revision.value_or(QString()) != current)
            co_return SyncFailure::conflict();
        // What is stored must read back under the remote cap, as a real service's bytes would.
        const auto bytes = document.encoded();
        if (!bytes)
            co_return bytes.failure();
        const auto decoded = SyncDocument::decode(bytes.value(), SyncDocument::kMaximumRemoteBytes);
        if (!decoded)
            co_return decoded.failure();
        m_store->document = decoded.value();
        ++m_store->revision;
        co_return SyncResult<>();
    }

private:
    std::shared_ptr<MemoryStore> m_store;
};

}  // namespace synctest
