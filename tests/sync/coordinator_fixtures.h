/*
 * Lets one test play a whole device, or several that share a cloud. A SyncDevice owns the
 * settings, folder, clock and token store, and services() hands them to the coordinator that
 * start() builds. Backends are made on demand over the device's MemoryStore, so two devices given
 * the same store sync with each other. Time stands still until advance(), and a test usually edits
 * with set(), moves time, then calls settle() before it checks results.
 */
#pragma once
// Devices for coordinator tests: a store of settings, a folder for the local copy, a manual
// clock and scheduler, a token store in memory and storage services over one shared cloud copy.
#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "catalog/course_catalog.h"
#include "catalog/todo_item.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/clock.h"
#include "sync/planner_sync_coordinator.h"
#include "sync/sync_scheduler.h"
#include "memory_backend.h"
#include "sync_fixtures.h"

namespace synctest {

class FakeTokenStore final : public SyncTokenStore {
public:
    QHash<QString, QString> tokens;
    // A failure stays set until the test clears it. It is looked at after the hold, so one set
    // while a call waits still applies.
    std::optional<SyncFailure> readFailure, saveFailure, removeFailure;
    // Counted before the wait, so a held read is already included.
    int reads = 0;
    // While set, every call waits until it is cleared.
    bool hold = false;

    QCoro::Task<SyncResult<std::optional<QString>>> read(QString account) override
    {
        ++reads;
        co_await waitWhileHeld();
        if (readFailure)
            co_return *readFailure;
        // No token is a success holding nullopt, distinct from a failed read.
        co_return tokens.contains(account) ? std::optional(tokens.value(account)) : std::nullopt;
    }
    // The token comes first and the account second; both are QString, so swapped arguments would
    // still compile.
    QCoro::Task<SyncResult<>> save(QString token, QString account) override
    {
        co_await waitWhileHeld();
        if (saveFailure)
            co_return *saveFailure;
        tokens.insert(account, token);
        co_return SyncResult<>();
    }
    QCoro::Task<SyncResult<>> remove(QString account) override
    {
        co_await waitWhileHeld();
        if (removeFailure)
            co_return *removeFailure;
        tokens.remove(account);
        co_return SyncResult<>();
    }

private:
    // Polls through the event loop, so a released call goes on only once the loop runs again.
    QCoro::Task<> waitWhileHeld()
    {
        while (hold)
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    }
};

// Hands the account of an iCloud fetch to the loop, as the cloud database does.
class AccountBackend final : public SyncBackend {
public:
    AccountBackend(std::shared_ptr<SyncBackend> inner, std::optional<QString> account)
        : m_inner(std::move(inner)), m_account(std::move(account))
    {
    }
    QCoro::Task<SyncResult<SyncRemote>> fetch() override
    {
        // Copied into the coroutine before it first suspends, so the fetch can finish even if this
        // object is destroyed meanwhile.
        auto inner = m_inner;
        auto account = m_account;
        auto result = co_await inner->fetch();
        if (!result)
            co_return result;
        SyncRemote remote = result.value();
        remote.accountID = account;
        co_return remote;
    }
    QCoro::Task<SyncResult<>> save(SyncDocument d, std::optional<QString> r) override
    {
        auto inner = m_inner;
        co_return co_await inner->save(std::move(d), std::move(r));
    }

private:
    std::shared_ptr<SyncBackend> m_inner;
    std::optional<QString> m_account;
};

inline QDateTime startTime()
{
    return QDateTime(QDate(2026, 9, 14), QTime(9, 0), Qt::UTC);
}

struct SyncDevice {
    explicit SyncDevice(std::shared_ptr<MemoryStore> cloudStore = std::make_shared<MemoryStore>())
        : cloud(std::move(cloudStore)),
          defaults(std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))))
    {
    }

    // Declared before `defaults`, whose initialiser needs its path, and so destroyed after the
    // settings and the coordinator.
    QTemporaryDir dir;
    std::shared_ptr<MemoryStore> cloud;
    std::unique_ptr<platform::UserDefaults> defaults;
    std::shared_ptr<ManualSyncScheduler> scheduler = std::make_shared<ManualSyncScheduler>();
    platform::FixedClock clock{startTime()};
    std::shared_ptr<FakeTokenStore> tokens = std::make_shared<FakeTokenStore>();
    // Read when a backend is made: a change shows in the next backend, not in one already handed
    // out.
    std::optional<QString> iCloudAccount;
    // Every backend made, in order; `configure` prepares each as it is made.
    QList<std::shared_ptr<MemoryBackend>> backends;
    std::function<void(MemoryBackend&)> configure;
    QList<QString> tokensUsed;
    std::unique_ptr<PlannerSyncCoordinator> coordinator;
    // This, `captureInBackground` and `checkpoint` are copied by services(), so set them before
    // start().
    bool startInBackground = false;
    bool captureInBackground = false;
    std::function<void(SyncCheckpoint)> checkpoint;

    QString documentPath() const { return dir.filePath(QStringLiteral("TamberPlanSync/document.json")); }

    // The result points at `clock` and its callbacks capture `this`, so the device must stay in
    // place while a coordinator uses it.
    SyncServices services()
    {
        SyncServices s;
        s.tokens = tokens;
        s.scheduler = scheduler;
        s.clock = &clock;
        s.documentPath = documentPath();
        s.startInBackground = startInBackground;
        s.captureInBackground = captureInBackground;
        s.checkpoint = checkpoint;
        s.makeICloudBackend = [this]() -> std::shared_ptr<SyncBackend> {
            return std::make_shared<AccountBackend>(makeBackend(), iCloudAccount);
        };
        s.makeGitHubBackend = [this](const GitHubSyncConfiguration&, const QString& token) -> std::shared_ptr<SyncBackend> {
            tokensUsed.append(token);
            return makeBackend();
        };
        return s;
    }

    std::shared_ptr<MemoryBackend> makeBackend()
    {
        auto backend = std::make_shared<MemoryBackend>(cloud);
        if (configure)
            configure(*backend);
        // Keeps the inner backend, not the AccountBackend around it, so tests can add up fetches
        // over all exchanges.
        backends.append(backend);
        return backend;
    }

    PlannerSyncCoordinator& start()
    {
        // The old coordinator must be gone, with its last writes done, before the new one reads
        // the same files; assignment alone would overlap them.
        coordinator.reset();
        coordinator = std::make_unique<PlannerSyncCoordinator>(*defaults, services());
        return *coordinator;
    }
    PlannerSyncCoordinator& c() { return *coordinator; }

    // Lets queued captures and awaited calls run until no exchange is running.
    void settle()
    {
        // Queued captures run first, since they may start the exchange to wait for. A capture on
        // the pool is not awaited here; tests check isCapturing() for that.
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !coordinator || !coordinator->isSyncing(); }, 20'000));
        QCoreApplication::processEvents();
    }
    // Moves the clock and the scheduler together.
    void advance(int seconds)
    {
        // The clock moves first, so work released by the scheduler reads the new time: after
        // advance(60), even work due at second 3 sees second 60.
        clock.advanceSeconds(seconds);
        scheduler->advance(std::chrono::seconds(seconds));
    }
    void set(const QString& key, const QString& text)
    {
        // Writing to `defaults` directly skips the event processing, which lets a test put several
        // edits into one turn.
        defaults->set(key, text);
        QCoreApplication::processEvents();
    }
    QString text(const QString& key) const { return defaults->string(key); }
};

// A timetable of the embedded catalog's first course and section.
inline QString catalogTimetable()
{
    const Course& course = CourseCatalog::courses().first();
    // Tests compare this text exactly with what a write-back stores, so key order and spacing
    // matter.
    return QStringLiteral(R"({"choices":[{"courseID":"%1","optionID":"%2"}]})")
        .arg(course.id(), course.options.first().id);
}

// The titles of the tasks of a stored list, sorted.
inline QStringList sortedTaskTitles(const QString& text)
{
    QStringList out;
    for (const TodoItem& item : TodoItem::decode(text))
        out << item.title;
    out.sort();
    return out;
}

// The same number gives the same task on every device: {1, "Read"} and {1, "Essay"} are two
// versions of one task. Titles go in unescaped, so a quote or backslash must already be
// JSON-escaped.
inline QString taskList(std::initializer_list<std::pair<int, const char*>> tasks)
{
    QStringList items;
    for (const auto& [n, title] : tasks)
        items << QStringLiteral(R"({"id":"%1","title":"%2","isCompleted":false,"tags":[]})")
                     .arg(uuid(n), QString::fromUtf8(title));
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

}  // namespace synctest
