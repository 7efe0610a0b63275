// The local copy records what the settings file holds: edits that cannot be stored (a full disk
// under the settings) are neither recorded nor sent until they are stored, and a settings file
// changed from outside is recorded as it now stands.
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "coordinator_fixtures.h"
#include "platform/defaults/ini_file.h"
#include "support/eventually.h"
#include "support/file_faults.h"

using namespace synctest;
using namespace std::chrono_literals;

namespace storedsettings {

const QString kTaskList = QStringLiteral("todoItems");

QByteArray documentBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int fetchCount(const SyncDevice& d)
{
    int n = 0;
    for (const auto& backend : d.backends)
        n += backend->fetches;
    return n;
}

// The settings in a folder of their own (the sync copy stays writable), retried quickly.
void settingsInTheirOwnFolder(SyncDevice& d)
{
    const QString folder = d.dir.filePath(QStringLiteral("settings"));
    QDir().mkpath(folder);
    d.defaults = std::make_unique<platform::UserDefaults>(folder + QStringLiteral("/standard.ini"));
    d.defaults->setRetryInterval(100ms);
}

}  // namespace storedsettings

using namespace storedsettings;

TEST(SyncCoordinatorStoredSettings, EditsThatCannotBeStoredAreRecordedAndSentOnlyOnceStored)
{
    for (const bool inBackground : {false, true}) {
        SCOPED_TRACE(inBackground ? "capture in the background" : "capture at once");
        SyncDevice d;
        d.captureInBackground = inBackground;
        settingsInTheirOwnFolder(d);
        d.defaults->set(QStringLiteral("sync.mode"), QStringLiteral("iCloud"));
        auto& c = d.start();
        c.setActive(false);
        d.set(kTaskList, taskList({{1, "Essay"}}));
        ASSERT_EVENTUALLY(!c.isCapturing());
        d.settle();
        const QByteArray recorded = documentBytes(d.documentPath());
        ASSERT_EQ(c.document().snapshot().at(kTaskList), json(qPrintable(taskList({{1, "Essay"}}))));
        const int fetched = fetchCount(d);

        {
            testsupport::ArmedFileFault full(QFileInfo(d.defaults->filePath()).absolutePath(), ENOSPC);
            d.set(kTaskList, taskList({{1, "Essay"}, {2, "Lab report"}}));
            ASSERT_EVENTUALLY(d.defaults->writeFailure().has_value());
            ASSERT_EVENTUALLY(!c.isCapturing());
            QCoreApplication::processEvents();
            c.syncNow();
            d.settle();
            // Neither recorded (quitting without saving would leave the copy ahead of the
            // planner) nor sent; the sync page says why.
            EXPECT_EQ(documentBytes(d.documentPath()), recorded);
            EXPECT_EQ(c.document().snapshot().at(kTaskList), json(qPrintable(taskList({{1, "Essay"}}))));
            EXPECT_EQ(fetchCount(d), fetched);
            EXPECT_TRUE(c.hasError());
            EXPECT_EQ(c.statusMessage(),
                      QStringLiteral("Planner changes could not be saved on this device yet. Sync goes on once they "
                                     "are saved."));
        }
        // Stored by the store's own retry: recorded and sent without another edit.
        ASSERT_EVENTUALLY(!d.defaults->hasUnsavedChanges());
        ASSERT_EVENTUALLY(!c.isCapturing() && !c.isSyncing());
        d.settle();
        const SyncJSON both = json(qPrintable(taskList({{1, "Essay"}, {2, "Lab report"}})));
        EXPECT_EQ(c.document().snapshot().at(kTaskList), both);
        EXPECT_EQ(documentBytes(d.documentPath()), c.document().encodedUncapped().value());
        EXPECT_EQ(d.cloud->document.snapshot().at(kTaskList), both);
        EXPECT_FALSE(c.hasError());
    }
}

TEST(SyncCoordinatorStoredSettings, ASettingsFileChangedFromOutsideIsRecordedAsItNowStands)
{
    SyncDevice d;
    settingsInTheirOwnFolder(d);
    d.defaults->setWatchInterval(50ms);
    d.defaults->watchForOutsideChanges();
    auto& c = d.start();
    d.set(kTaskList, taskList({{1, "Essay"}, {2, "Lab"}}));
    ASSERT_TRUE(d.defaults->retryWrite());
    ASSERT_EQ(c.document().snapshot().at(kTaskList), json(qPrintable(taskList({{1, "Essay"}, {2, "Lab"}}))));

    // A restored backup: task 2 is gone, task 3 is new.
    QSettings::SettingsMap values = platform::inifile::readSettingsFile(d.defaults->filePath()).value();
    values.insert(kTaskList, taskList({{1, "Essay"}, {3, "Quiz"}}));
    const QString copy = d.dir.filePath(QStringLiteral("restored.ini"));
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*platform::inifile::fastBytes(values));
    file.close();
    ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(d.defaults->filePath()).constData()), 0);

    const SyncJSON restored = json(qPrintable(taskList({{1, "Essay"}, {3, "Quiz"}})));
    ASSERT_EVENTUALLY_EQ(c.document().snapshot().at(kTaskList), restored);
    EXPECT_EQ(documentBytes(d.documentPath()), c.document().encodedUncapped().value());
}
