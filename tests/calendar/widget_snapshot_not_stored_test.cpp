// A snapshot the shared suite cannot write yet (a full disk) is not announced to the widget, which
// would read the old one; it is announced once the suite's own retry has written it.
#include <gtest/gtest.h>
#include <QFileInfo>

#include <cerrno>
#include <chrono>

#include "calendar/class_progress_widget_bridge.h"
#include "platform/defaults/user_defaults.h"
#include "reminder_fixtures.h"
#include "support/eventually.h"
#include "support/file_faults.h"

TEST(ClassProgressWidgetBridge, AReloadWaitsUntilTheSnapshotIsOnDisk)
{
    testsupport::TempDefaults suite;
    suite.store().setRetryInterval(std::chrono::milliseconds(50));
    platform::FixedClock clock(QDateTime(QDate(2026, 9, 1), QTime(12, 0), Qt::UTC));
    QList<QByteArray> onDiskAtReload;
    ClassProgressWidgetBridge bridge([&] { return &suite.store(); },
                                     [&](const QString&) {
                                         onDiskAtReload << platform::UserDefaults(suite.path())
                                                               .value(ClassProgressWidgetBridge::snapshotKey())
                                                               .toByteArray();
                                     },
                                     clock, newYork());
    {
        testsupport::ArmedFileFault full(QFileInfo(suite.path()).absolutePath(), ENOSPC);
        bridge.refresh({});
        bridge.refresh({fixtureTimetable().last()});
        EXPECT_TRUE(suite.store().writeFailure().has_value());
        EXPECT_TRUE(onDiskAtReload.isEmpty());
    }
    ASSERT_EVENTUALLY(!onDiskAtReload.isEmpty());
    EXPECT_EQ(onDiskAtReload, QList<QByteArray>{QByteArray(R"({"updatedAt":809956800,"courseCount":1,"meetings":[]})")});
    bridge.refresh({});
    EXPECT_EQ(onDiskAtReload.size(), 2);
}
