// A settings file that another program changes or replaces while the store runs: the store reads
// it again on its own, tells what changed, writes later edits on top of it, and where a change of
// its own was still waiting to be stored, the key's merge rule combines the two.
#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <functional>

#include "platform/defaults/ini_file.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/background_work.h"
#include "support/eventually.h"
#include "support/file_faults.h"
#include "support/settings_values.h"

using platform::UserDefaults;
using namespace std::chrono_literals;

namespace outsidechanges {

// Another program's file made beside the settings file at `path` + `suffix`, ready to be renamed
// over it (renameOver()).
QString madeBeside(const QString& path, const QSettings::SettingsMap& values, const QString& suffix = QStringLiteral(".outside"))
{
    const QString made = path + suffix;
    QFile file(made);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray bytes = *platform::inifile::fastBytes(values);
    EXPECT_EQ(file.write(bytes), bytes.size());
    return made;
}

void renameOver(const QString& made, const QString& path)
{
    // (QFile::rename would not replace it.)
    ASSERT_EQ(std::rename(QFile::encodeName(made).constData(), QFile::encodeName(path).constData()), 0);
}

// Another program's write: the whole file made anew beside it and renamed over it (a new inode),
// as a restored backup or a folder-syncing tool replaces it.
void replaceFromOutside(const QString& path, const QSettings::SettingsMap& values)
{
    renameOver(madeBeside(path, values), path);
}

QVariant inFile(const QString& path, const QString& key)
{
    const auto map = platform::inifile::readSettingsFile(path);
    return map ? map->value(key) : QVariant();
}

// The rule the tests register: the comma-separated items of ours, then those theirs added since
// the base; it notes what it was given.
struct ListRule {
    QStringList calls;
    UserDefaults::MergeRule rule()
    {
        return [this](const QVariant& base, const QVariant& ours, const QVariant& theirs) {
            calls << base.toString() + u'|' + ours.toString() + u'|' + theirs.toString();
            QStringList merged = ours.toString().split(u',');
            const QStringList before = base.toString().split(u',');
            for (const QString& item : theirs.toString().split(u','))
                if (!before.contains(item) && !merged.contains(item))
                    merged << item;
            return QVariant(merged.join(u','));
        };
    }
};

}  // namespace outsidechanges

using namespace outsidechanges;

TEST(StoreOutsideChanges, AReplacedFileIsReadAgainAndLaterEditsGoOnTopOfIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("standard.ini"));
    UserDefaults store(path);
    store.setWatchInterval(50ms);
    store.watchForOutsideChanges();
    store.set(QStringLiteral("tasks"), QStringLiteral("A,B"));
    store.set(QStringLiteral("appTheme"), QStringLiteral("ocean"));
    ASSERT_TRUE(store.retryWrite());
    QSignalSpy changed(&store, &UserDefaults::changed);

    replaceFromOutside(path, {{QStringLiteral("tasks"), QStringLiteral("A,B,D")},
                              {QStringLiteral("appTheme"), QStringLiteral("ocean")},
                              {QStringLiteral("appDarkMode"), QStringLiteral("true")}});
    ASSERT_EVENTUALLY_EQ(store.string(QStringLiteral("tasks")), QStringLiteral("A,B,D"));
    EXPECT_TRUE(store.boolean(QStringLiteral("appDarkMode")));
    // The values read from the file can show before the store has told of them (the file's
    // cache is shared with the reading thread): wait for what it tells, too.
    const auto told = [&] {
        QStringList keys;
        for (const QList<QVariant>& signal : changed)
            keys << signal.at(0).toString();
        keys.sort();
        return keys;
    };
    ASSERT_EVENTUALLY_EQ(told(), QStringList({QStringLiteral("appDarkMode"), QStringLiteral("tasks")}));

    // An edit made now is written on top of what the file holds.
    store.set(QStringLiteral("tasks"), QStringLiteral("A,B,D,E"));
    ASSERT_TRUE(store.retryWrite());
    EXPECT_EQ(inFile(path, QStringLiteral("tasks")).toString(), QStringLiteral("A,B,D,E"));
    EXPECT_EQ(inFile(path, QStringLiteral("appDarkMode")).toString(), QStringLiteral("true"));
}

TEST(StoreOutsideChanges, EditsMadeWhileAWriteRunsAreToldOnceAndOnlyByTheEdit)
{
    // Each edit is told when it is made. A write or a look at the file running on the pool
    // meanwhile finds those keys changed too, but only what came from the file is its to tell:
    // told twice, a switch turned off could set off work that its first telling had finished.
    QTemporaryDir dir;
    UserDefaults store(dir.filePath(QStringLiteral("standard.ini")));
    store.setWatchInterval(20ms);
    store.watchForOutsideChanges();
    // A long value makes each write take a while, so that edits land while one runs.
    store.set(QStringLiteral("notes"), QString(400'000, u'n'));
    ASSERT_TRUE(store.retryWrite());
    QHash<QString, int> told;
    QObject::connect(&store, &UserDefaults::changed, [&](const QString& key) { ++told[key]; });
    constexpr int kKeys = 40;
    constexpr int kRounds = 12;
    for (int i = 0; i < kKeys * kRounds; ++i) {
        store.set(QStringLiteral("key%1").arg(i % kKeys), i);
        if (i % 3 == 0)
            QCoreApplication::processEvents();
    }
    ASSERT_EVENTUALLY(!store.hasUnsavedChanges());
    // Every write has handed its result back.
    platform::backgroundWorkPool()->waitForDone();
    QCoreApplication::sendPostedEvents(&store, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);
    for (int k = 0; k < kKeys; ++k)
        EXPECT_EQ(told.value(QStringLiteral("key%1").arg(k)), kRounds) << "key" << k;
    EXPECT_EQ(told.value(QStringLiteral("notes")), 0);
}

TEST(StoreOutsideChanges, AChangeStillWaitingIsMergedWithTheFileByItsRule)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("standard.ini"));
    UserDefaults store(path);
    ListRule rule;
    store.setMergeRule(QStringLiteral("tasks"), rule.rule());
    store.setRetryInterval(1h);
    store.setWatchInterval(50ms);
    store.watchForOutsideChanges();
    store.set(QStringLiteral("tasks"), QStringLiteral("A,B"));
    store.set(QStringLiteral("appTheme"), QStringLiteral("ocean"));
    ASSERT_TRUE(store.retryWrite());

    // Edits here that cannot be stored yet: one task added, and another key changed.
    {
        testsupport::ArmedFileFault fault(dir.path(), ENOSPC);
        store.set(QStringLiteral("tasks"), QStringLiteral("A,B,C"));
        store.set(QStringLiteral("appTheme"), QStringLiteral("forest"));
        ASSERT_EVENTUALLY(store.writeFailure().has_value());
    }
    // Meanwhile another program adds a task, and changes the theme too.
    replaceFromOutside(path, {{QStringLiteral("tasks"), QStringLiteral("A,B,D")},
                              {QStringLiteral("appTheme"), QStringLiteral("berry")}});

    ASSERT_EVENTUALLY_EQ(store.string(QStringLiteral("tasks")), QStringLiteral("A,B,C,D"));
    EXPECT_EQ(rule.calls, QStringList(QStringLiteral("A,B|A,B,C|A,B,D")));
    // Without a rule, the change of this process wins.
    EXPECT_EQ(store.string(QStringLiteral("appTheme")), QStringLiteral("forest"));
    ASSERT_EVENTUALLY(!store.hasUnsavedChanges() && !store.writeFailure());
    EXPECT_EQ(inFile(path, QStringLiteral("tasks")).toString(), QStringLiteral("A,B,C,D"));
    EXPECT_EQ(inFile(path, QStringLiteral("appTheme")).toString(), QStringLiteral("forest"));

    // A key the file did not change keeps its change without asking the rule.
    {
        testsupport::ArmedFileFault fault(dir.path(), ENOSPC);
        store.set(QStringLiteral("tasks"), QStringLiteral("A,B,C,D,F"));
        ASSERT_EVENTUALLY(store.writeFailure().has_value());
    }
    replaceFromOutside(path, {{QStringLiteral("tasks"), QStringLiteral("A,B,C,D")},
                              {QStringLiteral("appTheme"), QStringLiteral("forest")},
                              {QStringLiteral("appDarkMode"), QStringLiteral("true")}});
    ASSERT_EVENTUALLY(store.boolean(QStringLiteral("appDarkMode")) && !store.hasUnsavedChanges());
    EXPECT_EQ(rule.calls.size(), 1);
    EXPECT_EQ(inFile(path, QStringLiteral("tasks")).toString(), QStringLiteral("A,B,C,D,F"));
}

// Another program that empties the file, cuts it short inside a stored list, or writes it whole
// without some keys: the store keeps every value it had (nothing counts as deleted, nothing is
// told as changed but what the file changed whole), writes the file whole again, and keeps the
// text it could not read under key + ".unreadable". So whether the store watches the file (and
// takes it once settled, on the pool) or is synced by hand.
TEST(StoreOutsideChanges, AnEmptiedCutOrShortenedFileIsNeverTakenAsDeletions)
{
    const QString list = QStringLiteral("[") + QStringLiteral("{\"id\":\"%1\",\"title\":\"Task\"},").repeated(400).arg(1)
                         + QStringLiteral("{\"id\":\"last\"}]");
    const QSettings::SettingsMap values{{QStringLiteral("appTheme"), QStringLiteral("ocean")},
                                        {QStringLiteral("savedSchedule"), QStringLiteral("{\"choices\":[]}")},
                                        {QStringLiteral("todoItems"), list},
                                        {QStringLiteral("todoTags"), QStringLiteral("[{\"id\":\"T\"}]")}};
    struct Case {
        const char* name;
        std::function<QByteArray(const QByteArray& whole)> damage;
        QStringList changed;      // what the store tells of
        bool keptAside;           // the list's cut text is kept under todoItems.unreadable
    };
    const QList<Case> cases = {
        {"emptied", [](const QByteArray&) { return QByteArray(); }, {}, false},
        {"cut inside the list", [](const QByteArray& whole) { return whole.left(whole.indexOf("todoItems=") + 300); },
         {QStringLiteral("todoItems.unreadable")}, true},
        {"whole without two keys and a new theme",
         [](const QByteArray&) { return QByteArray("[General]\nappTheme=forest\ntodoItems=\"[]\"\n"); },
         {QStringLiteral("appTheme"), QStringLiteral("todoItems")}, false},
    };
    for (const bool watching : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (watching ? ", watched" : ", synced by hand"));
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("standard.ini"));
            UserDefaults store(path);
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                store.set(it.key(), it.value());
            ASSERT_TRUE(store.retryWrite());
            store.setWatchInterval(20ms);
            store.setSettleInterval(100ms);
            // (A file that does not read whole is written again only past the bound.)
            store.setSettleBound(500ms);
            if (watching)
                store.watchForOutsideChanges();
            QSignalSpy changed(&store, &UserDefaults::changed);

            const QByteArray damaged = c.damage(testsupport::settingsFileBytes(path));
            testsupport::writeSettingsFile(path, damaged);
            if (!watching)
                store.sync();
            // Written whole again: every key the file lost back, the changes it made whole taken.
            ASSERT_EVENTUALLY(inFile(path, QStringLiteral("savedSchedule")).isValid()
                              && inFile(path, QStringLiteral("todoTags")).isValid()
                              && testsupport::settingsFileBytes(path) != damaged
                              && changed.size() >= c.changed.size());
            QStringList told;
            for (const QList<QVariant>& signal : changed)
                told << signal.at(0).toString();
            told.sort();
            EXPECT_EQ(told, c.changed);
            const bool took = c.changed.contains(QStringLiteral("todoItems"));
            EXPECT_EQ(store.string(QStringLiteral("appTheme")), took ? QStringLiteral("forest") : QStringLiteral("ocean"));
            for (const QString& key : {QStringLiteral("savedSchedule"), QStringLiteral("todoTags")}) {
                EXPECT_EQ(store.string(key), values.value(key).toString());
                EXPECT_EQ(inFile(path, key).toString(), values.value(key).toString());
            }
            EXPECT_EQ(inFile(path, QStringLiteral("todoItems")).toString(), took ? QStringLiteral("[]") : list);
            EXPECT_EQ(store.string(QStringLiteral("todoItems")), took ? QStringLiteral("[]") : list);
            const QString aside = inFile(path, QStringLiteral("todoItems.unreadable")).toString();
            if (c.keptAside) {
                EXPECT_FALSE(aside.isEmpty());
                EXPECT_TRUE(list.startsWith(aside));
            } else {
                EXPECT_TRUE(aside.isEmpty());
            }
            EXPECT_FALSE(store.hasUnsavedChanges());
        }
    }
}

// Another program replaces the file again just as the store reads the last replacement once more
// before its write (a file that new is told by its bytes): the second file must still be read. A
// long value makes that read last, and the second file is renamed in at varying moments of it.
TEST(StoreOutsideChanges, AFileReplacedAgainWhileTheLastOneIsReadIsReadToo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("standard.ini"));
    UserDefaults store(path);
    const QString notes(3'000'000, u'n');
    store.set(QStringLiteral("notes"), notes);
    ASSERT_TRUE(store.retryWrite());
    store.setWatchInterval(20ms);
    store.setSettleInterval(1ms);
    store.watchForOutsideChanges();
    const auto fileWith = [&](int round) {
        return madeBeside(path, {{QStringLiteral("notes"), notes}, {QStringLiteral("round"), round}},
                          QStringLiteral(".round%1").arg(round));
    };
    for (int round = 1; round <= 60; round += 2) {
        const QString first = fileWith(round);
        const QString second = fileWith(round + 1);
        renameOver(first, path);
        // Spun, not waited for: the second file goes in while the first is still being handled.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEventuallyMs);
        while (store.integer(QStringLiteral("round")) != round && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents();
        ASSERT_EQ(store.integer(QStringLiteral("round")), round);
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50 * (round % 20));
             std::chrono::steady_clock::now() < until;) {
        }
        renameOver(second, path);
        SCOPED_TRACE(round);
        ASSERT_EVENTUALLY_EQ_WITH_TIMEOUT(store.integer(QStringLiteral("round")), round + 1, 5000);
    }
}
