/*
 * Keeps records and asset bytes in a state object that several containers can share, so that one
 * sees what another saved. Each database call first passes through enter, which counts it,
 * suspends, runs a waiting hook and hands out a queued error. Only then is the shared state read,
 * so a hook that switches the account affects the very call it ran in. Counts, hooks, errors and
 * downloaded files belong to the single container.
 */
#include "platform/cloudkit/fake_cloud_container.h"

#include <QFile>
#include <QUuid>

#include <qcoro/qcorotimer.h>

namespace platform::cloudkit {

FakeCloudContainer::FakeCloudContainer(std::shared_ptr<FakeCloudState> state) : m_state(std::move(state)) {}

int FakeCloudContainer::totalCalls() const
{
    int total = 0;
    for (const int count : m_calls)
        total += count;
    return total;
}

// Returns the error the call must fail with, or nothing when it may go on.
QCoro::Task<std::optional<CloudError>> FakeCloudContainer::enter(Call call)
{
    // Counted before the suspension, so calls that fail with a queued error count too.
    ++m_calls[call];
    // Every call suspends once, as a real database call would.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // take removes the hook before it runs, so it runs once and may register another for the same
    // kind of call. The errors are looked at afterwards, so a hook can also make its own call
    // fail.
    if (auto hook = m_hooks.take(call))
        hook();
    if (!m_faults.value(call).isEmpty())
        co_return m_faults[call].takeFirst();
    co_return std::nullopt;
}

QCoro::Task<CloudResult<AccountStatus>> FakeCloudContainer::accountStatus()
{
    if (auto fault = co_await enter(Call::accountStatus))
        co_return *fault;
    co_return m_state->status;
}

QCoro::Task<CloudResult<QString>> FakeCloudContainer::userRecordName()
{
    if (auto fault = co_await enter(Call::userRecordName))
        co_return *fault;
    if (m_state->status != AccountStatus::available)
        co_return CloudError{error_code::notAuthenticated, std::nullopt, QStringLiteral("signed out")};
    // A copy: QCoro moves from an lvalue of another type than the task's result.
    co_return QString(m_state->account);
}

QCoro::Task<CloudResult<CloudRecord>> FakeCloudContainer::fetchRecord(QString recordName)
{
    if (auto fault = co_await enter(Call::fetchRecord))
        co_return *fault;
    // Indexing creates an empty zone for an account without records, and the lookup then ends in
    // unknownItem.
    const auto& zone = m_state->records[m_state->account];
    const auto found = zone.find(recordName);
    if (found == zone.end())
        co_return CloudError{error_code::unknownItem, std::nullopt, QStringLiteral("no such record")};
    CloudRecord record = found->second.record;
    for (auto it = found->second.assets.cbegin(); it != found->second.assets.cend(); ++it) {
        // Each fetch writes fresh files, so a caller never shares one with an earlier fetch. They
        // last as long as the container's temporary folder.
        const QString path = m_downloads.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(it.value());
        record.fields.insert(it.key(), CloudAsset{path});
    }
    co_return record;
}

QCoro::Task<CloudResult<CloudRecord>> FakeCloudContainer::saveRecordIfUnchanged(CloudRecord record)
{
    if (auto fault = co_await enter(Call::saveRecord))
        co_return *fault;
    auto& zone = m_state->records[m_state->account];
    const auto found = zone.find(record.recordName);
    // A missing record counts as having no tag, so only a record without a tag can create it. If
    // "tag-3" is stored, a save with "tag-2" or with no tag fails.
    const std::optional<QString> storedTag =
        found == zone.end() ? std::nullopt : found->second.record.changeTag;
    if (storedTag != record.changeTag)
        co_return CloudError{error_code::serverRecordChanged, std::nullopt, QStringLiteral("the record changed")};
    // Built aside and put into the zone at the end, so a missing asset file leaves the stored
    // version as it was.
    FakeCloudState::Stored stored;
    stored.record = record;
    for (auto it = record.fields.cbegin(); it != record.fields.cend(); ++it) {
        if (const auto* asset = std::get_if<CloudAsset>(&it.value())) {
            QFile file(asset->filePath);
            if (!file.open(QIODevice::ReadOnly))
                co_return CloudError{16, std::nullopt, QStringLiteral("the asset file is missing")};
            stored.assets.insert(it.key(), file.readAll());
            // The field is removed from the copy and not from the record being iterated.
            // fetchRecord puts it back from the asset bytes.
            stored.record.fields.remove(it.key());
        }
    }
    // The counter is part of the shared state, so no two saves get the same tag, whichever
    // container or account makes them.
    record.changeTag = QStringLiteral("tag-%1").arg(m_state->nextTag++);
    stored.record.changeTag = record.changeTag;
    zone[record.recordName] = stored;
    co_return record;
}

}  // namespace platform::cloudkit
