/*
 * Runs the sync exchange against an in-memory backend and checks how many fetches, uploads and
 * device callbacks each scenario takes. A test prepares a Device with a local document, and
 * usually a store that stands for the remote side, then calls Device::exchange, which blocks until
 * the run ends. During the run the exchange reads the device through one callback and hands back
 * the merged document through another, so local holds the accepted result afterwards. Hooks on the
 * backend inject conflicts, failures, edits or cancellation in the middle of a fetch or save, and
 * must be set before the exchange starts.
 */
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "platform/foundation/clock.h"
#include "sync/model/sync_exchange.h"
#include "sync/model/sync_schema.h"
#include "memory_backend.h"
#include "sync_fixtures.h"

using namespace synctest;

namespace {

const QString kDevice = QStringLiteral("device-A");

// Builds the roots of a document with one tag per number. For 1 the tag gets the id
// ABCDEF00-0000-4000-8000-000000000001 and the name "1", so equal numbers give equal tags across
// calls.
SyncJSON::Object tagList(std::initializer_list<int> ids)
{
    SyncJSON::Array tags;
    for (int n : ids) {
        tags.append(SyncJSON::object({{QStringLiteral("id"), SyncJSON::string(uuid(n))},
                                      {QStringLiteral("name"), SyncJSON::string(QString::number(n))}}));
    }
    return {{QStringLiteral("todoTags"), SyncJSON::array(tags)}};
}

// One device as the exchange sees it: a local document and counters of the callbacks.
struct Device {
    SyncDocument local;
    int currentCalls = 0;
    int acceptCalls = 0;
    std::optional<SyncFailure> acceptFailure;
    // Fixed and far above the 5 ms used for captures, so a stamp made during the exchange can be
    // told from one made before it.
    platform::FixedClock clock{atMillis(1'000'000)};

    SyncOutcome exchange(const std::shared_ptr<MemoryBackend>& backend, std::optional<QString> device = kDevice,
                         SyncCancelToken cancel = {})
    {
        auto current = [this]() -> SyncResult<SyncDocument> {
            ++currentCalls;
            return local;
        };
        auto accept = [this](const SyncDocument& merged, const std::optional<QString>&) -> SyncResult<> {
            ++acceptCalls;
            // The failure returns before the assignment, so a refused merge leaves local as it
            // was.
            if (acceptFailure)
                return *acceptFailure;
            local = merged;
            return {};
        };
        // waitFor returns only once the coroutine is done, which keeps the callbacks, the clock
        // and the captured this alive for the whole run.
        return QCoro::waitFor(SyncExchange::run(backend, std::move(device), current, accept, cancel, &clock));
    }
};

// The check on kind does not stop the test, so an outcome without a failure still has to yield a
// value. It yields message, which no test here expects, and the caller's comparison then fails too
// instead of an empty optional being read.
SyncFailure::Case failureKind(const SyncOutcome& outcome)
{
    EXPECT_EQ(outcome.kind, SyncOutcome::Kind::failed);
    return outcome.failure ? outcome.failure->kind() : SyncFailure::Case::message;
}

}  // namespace

TEST(SyncExchangeTest, FirstUploadPromotesBaselineAndSendsNoRevision)
{
    auto store = std::make_shared<MemoryStore>();
    auto backend = std::make_shared<MemoryBackend>(store);
    Device device;
    ASSERT_TRUE(device.local.capture(tagList({1, 2}), kDevice, true, atMillis(5)).ok());

    const SyncOutcome outcome = device.exchange(backend);
    EXPECT_EQ(outcome.kind, SyncOutcome::Kind::finished);
    EXPECT_EQ(backend->fetches, 1);
    EXPECT_EQ(backend->saves, 1);
    // value(0) also gives an empty optional when nothing was recorded, so this line means
    // something only together with the count of one save above.
    EXPECT_EQ(backend->savedRevisions.value(0), std::nullopt);
    // Promotion has to reach both sides: the device accepted the same stamps that were uploaded.
    EXPECT_EQ(store->document, device.local);
    // The tick comes from the exchange's clock, not from the capture at 5 ms. Promotion changes
    // stamps only, as the unchanged tags on the next line show.
    EXPECT_EQ(device.local.latestTick(), 1'000'000);
    EXPECT_EQ(device.local.snapshot().at(QStringLiteral("todoTags")), tagList({1, 2}).at(QStringLiteral("todoTags")));

    // Without a device identifier nothing is promoted: baseline stamps go up as they are.
    auto store2 = std::make_shared<MemoryStore>();
    Device anonymous;
    ASSERT_TRUE(anonymous.local.capture(tagList({3}), kDevice, true, atMillis(5)).ok());
    EXPECT_EQ(anonymous.exchange(std::make_shared<MemoryBackend>(store2), std::nullopt).kind,
              SyncOutcome::Kind::finished);
    // A baseline capture carries tick 0 even though it was made at 5 ms.
    EXPECT_EQ(store2->document.latestTick(), 0);
}

TEST(SyncExchangeTest, AgreeingCopiesNeedNoUpload)
{
    auto store = std::make_shared<MemoryStore>();
    Device device;
    // Captured as an ordinary change, not a baseline, so there is no stamp to promote and both
    // copies stay equal.
    ASSERT_TRUE(device.local.capture(tagList({1}), kDevice, false, atMillis(5)).ok());
    store->document = device.local;
    store->revision = 3;
    auto backend = std::make_shared<MemoryBackend>(store);
    EXPECT_EQ(device.exchange(backend).kind, SyncOutcome::Kind::finished);
    EXPECT_EQ(backend->fetches, 1);
    EXPECT_EQ(backend->saves, 0);
    EXPECT_EQ(device.acceptCalls, 1);
    // Even a single pass without an upload reads the device twice, so current must be cheap to
    // repeat and free of side effects.
    EXPECT_EQ(device.currentCalls, 2);
}

TEST(SyncExchangeTest, PassesAreBoundedAtFour)
{
    struct Case {
        const char* name;
        int conflicts;
        bool localChangesDuringSave;
        int fetches;
        int saves;
        std::optional<SyncFailure::Case> failure;
    };
    // Each refused or outdated upload costs a new pass with its own fetch, and saves counts
    // refused attempts too. Three conflicts therefore give 3 + 1 = 4 saves and still finish, while
    // 100 conflicts use up all four passes and end as a conflict.
    const Case cases[] = {
        {"conflict on every upload", 100, false, 4, 4, SyncFailure::Case::conflict},
        {"three conflicts then accepted", 3, false, 4, 4, std::nullopt},
        {"local change during every upload", 0, true, 4, 4, SyncFailure::Case::conflict},
        {"one conflict", 1, false, 2, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = std::make_shared<MemoryStore>();
        auto backend = std::make_shared<MemoryBackend>(store);
        backend->conflictsToReport = c.conflicts;
        Device device;
        ASSERT_TRUE(device.local.capture(tagList({1}), kDevice, false, atMillis(5)).ok());
        int edits = 0;
        if (c.localChangesDuringSave) {
            backend->duringSave = [&] {
                ++edits;
                // The second id changes with each save (11, 12, 13, 14), so the device differs
                // from what was just uploaded every time. The store reports no conflict here, yet
                // the run ends as one because the device never settles. A failed ASSERT leaves
                // only this lambda, not the test.
                ASSERT_TRUE(device.local.capture(tagList({1, 10 + edits}), kDevice, false, atMillis(5)).ok());
            };
        }
        const SyncOutcome outcome = device.exchange(backend);
        EXPECT_EQ(backend->fetches, c.fetches);
        EXPECT_EQ(backend->saves, c.saves);
        if (c.failure) {
            EXPECT_EQ(failureKind(outcome), *c.failure);
        } else {
            EXPECT_EQ(outcome.kind, SyncOutcome::Kind::finished);
            EXPECT_EQ(store->document, device.local);
        }
    }
}

TEST(SyncExchangeTest, FailuresEndTheRunUnchangedAndNothingIsUploadedAfterThem)
{
    // A failing accept uploads nothing.
    {
        auto store = std::make_shared<MemoryStore>();
        auto backend = std::make_shared<MemoryBackend>(store);
        Device device;
        ASSERT_TRUE(device.local.capture(tagList({1}), kDevice, false, atMillis(5)).ok());
        device.acceptFailure = SyncFailure::invalidData();
        EXPECT_EQ(failureKind(device.exchange(backend)), SyncFailure::Case::invalidData);
        EXPECT_EQ(backend->saves, 0);
    }
    // A retry-later answer passes through with its text and delay.
    {
        auto backend = std::make_shared<MemoryBackend>(std::make_shared<MemoryStore>());
        const SyncFailure later = SyncFailure::retryLater(QStringLiteral("Slow down."), 42.5);
        backend->saveFailure = later;
        Device device;
        ASSERT_TRUE(device.local.capture(tagList({1}), kDevice, false, atMillis(5)).ok());
        const SyncOutcome outcome = device.exchange(backend);
        ASSERT_TRUE(outcome.failure.has_value());
        // Compares the whole failure, so a changed text or a delay other than 42.5 would show up
        // here.
        EXPECT_EQ(*outcome.failure, later);
        // Unlike a conflict, this failure is not tried again within the run.
        EXPECT_EQ(backend->saves, 1);
    }
    // A remote copy in a newer format stops the merge before anything is accepted.
    {
        auto store = std::make_shared<MemoryStore>();
        // Only the version differs from a fresh store, so the failure cannot come from the
        // content.
        store->document.formatVersion = 2;
        Device device;
        EXPECT_EQ(failureKind(device.exchange(std::make_shared<MemoryBackend>(store))), SyncFailure::Case::newerFormat);
        EXPECT_EQ(device.acceptCalls, 0);
    }
}

TEST(SyncExchangeTest, CancellationDuringFetchStopsBeforeTheDeviceIsTouched)
{
    auto backend = std::make_shared<MemoryBackend>(std::make_shared<MemoryStore>());
    SyncCancelToken cancel;
    // The lambda cancels its own copy of the token, and the run sees it through another, so copies
    // must share one state.
    backend->duringFetch = [cancel] { cancel.cancel(); };
    Device device;
    EXPECT_EQ(device.exchange(backend, kDevice, cancel).kind, SyncOutcome::Kind::cancelled);
    EXPECT_EQ(backend->fetches, 1);
    EXPECT_EQ(device.currentCalls, 0);
    EXPECT_EQ(device.acceptCalls, 0);

    // Cancelled while uploading: the upload finishes, the run stops before reading the device again.
    auto uploading = std::make_shared<MemoryBackend>(std::make_shared<MemoryStore>());
    SyncCancelToken late;
    uploading->duringSave = [late] { late.cancel(); };
    Device other;
    ASSERT_TRUE(other.local.capture(tagList({1}), kDevice, false, atMillis(5)).ok());
    EXPECT_EQ(other.exchange(uploading, kDevice, late).kind, SyncOutcome::Kind::cancelled);
    EXPECT_EQ(uploading->saves, 1);
    // The one read is the one made before the upload; a run that went on would have read the
    // device a second time.
    EXPECT_EQ(other.currentCalls, 1);
}
