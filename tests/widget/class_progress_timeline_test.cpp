// The timeline handed to the host, and the host's bookkeeping of it.
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/foundation/clock.h"
#include "platform/widgetkit/timeline_scheduler.h"
#include "widget/class_progress_provider.h"
#include "widget_fixtures.h"

using namespace tamberwidget;
using namespace widgettest;
using platform::widgetkit::ReloadPolicy;
using platform::widgetkit::Timeline;
using platform::widgetkit::TimelineScheduler;

namespace {

WidgetScheduleSnapshot snapshotOf(const QJsonArray& meetings)
{
    return *decodeWidgetSnapshot(QJsonDocument(snapshotJson(meetings, 1)).toJson());
}

QJsonObject weekly(const QString& code, int weekday, int start, int end)
{
    return meetingJson(code, code, "Room", weekday, start, end, ny(2026, 1, 1), ny(2027, 12, 31), "blue");
}

QList<QDateTime> dates(const Timeline& t)
{
    QList<QDateTime> out;
    for (const auto& e : t.entries)
        out << e->date;
    return out;
}

}  // namespace

TEST(WidgetTimeline, EntriesAtNowAndEachStartAndEnd)
{
    const QDateTime now = ny(2026, 12, 7, 9, 30);  // Monday
    // Nothing stored: one entry, a day later.
    Timeline t = ClassProgressProvider::timeline(WidgetScheduleSnapshot::empty(), now);
    EXPECT_EQ(dates(t), QList<QDateTime>{now});
    EXPECT_EQ(t.policy.kind, ReloadPolicy::Kind::After);
    EXPECT_EQ(t.policy.date, ny(2026, 12, 8, 9, 30));

    // A class 09:00–10:15 on Mondays: now, today's end, next Monday's start and end. A day after
    // that end lies past the window, so the reload comes at the window's end.
    t = ClassProgressProvider::timeline(snapshotOf({weekly("A 1", 2, 540, 615)}), now);
    EXPECT_EQ(dates(t), (QList<QDateTime>{now, ny(2026, 12, 7, 10, 15), ny(2026, 12, 14, 9), ny(2026, 12, 14, 10, 15)}));
    EXPECT_EQ(t.policy.date, ny(2026, 12, 15));

    // A class on Wednesday only: a day after its end is inside the window.
    t = ClassProgressProvider::timeline(snapshotOf({weekly("A 1", 4, 540, 615)}), now);
    EXPECT_EQ(t.policy.date, ny(2026, 12, 10, 10, 15));

    // One ends at 11:00 as another begins: both instants stay. An instant equal to now is not repeated.
    t = ClassProgressProvider::timeline(snapshotOf({weekly("A 1", 2, 570, 660), weekly("B 1", 2, 660, 700)}), now);
    EXPECT_EQ(t.entries.size(), 1 + 1 + 2 + 4);
    EXPECT_EQ(t.entries[1]->date, ny(2026, 12, 7, 11));
    EXPECT_EQ(t.entries[2]->date, ny(2026, 12, 7, 11));
}

TEST(WidgetTimeline, CutAfterFortyEightInstantsReloadsAtTheFirstDropped)
{
    QJsonArray busy;
    for (int day = 1; day <= 7; ++day)
        for (int slot = 0; slot < 5; ++slot)
            busy.append(weekly(QStringLiteral("C %1").arg(slot), day, 480 + slot * 90, 540 + slot * 90));
    const QDateTime now = ny(2026, 12, 7, 0, 5);
    const Timeline t = ClassProgressProvider::timeline(snapshotOf(busy), now);
    ASSERT_EQ(t.entries.size(), 49);
    // Five classes a day, two instants each: the 48th future instant is Friday's 4th class end…
    EXPECT_EQ(t.entries.last()->date, ny(2026, 12, 11, 13, 30));
    // …and the reload comes at the first instant left out, not a day later.
    EXPECT_EQ(t.policy.date, ny(2026, 12, 11, 14));
}

TEST(WidgetTimeline, ProviderReadsOnlyForNonPreviewRequests)
{
    QTemporaryDir dir;
    QSettings(dir.filePath("s.ini"), QSettings::IniFormat).setValue(kSnapshotKey, fixtureWeekBytes());
    platform::FixedClock clock(ny(2026, 12, 7, 10, 30));
    ClassProgressProvider provider(clock, dir.filePath("s.ini"));
    platform::widgetkit::TimelineContext context;
    int calls = 0;
    provider.getSnapshot(context, [&](platform::widgetkit::EntryPtr e) {
        ++calls;
        EXPECT_EQ(static_cast<const ClassProgressEntry&>(*e).snapshot.courseCount, 4);
    });
    context.isPreview = true;
    provider.getSnapshot(context, [&](platform::widgetkit::EntryPtr e) {
        ++calls;
        EXPECT_EQ(static_cast<const ClassProgressEntry&>(*e).snapshot.meetings[0].id, "preview");
    });
    EXPECT_EQ(static_cast<const ClassProgressEntry&>(*provider.placeholder({})).snapshot.meetings[0].id, "preview");
    provider.getTimeline({}, [&](Timeline t) {
        ++calls;
        EXPECT_EQ(t.entries.first()->date, clock.now());
    });
    EXPECT_EQ(calls, 3);
}

TEST(TimelineSchedulerTest, CurrentEntryWakeAndStaleAnswers)
{
    const QDateTime now = ny(2026, 12, 7, 9, 30);
    const Timeline t = ClassProgressProvider::timeline(snapshotOf({weekly("A 1", 2, 540, 615)}), now);
    TimelineScheduler s;
    EXPECT_EQ(s.currentEntry(now), nullptr);
    EXPECT_EQ(s.nextWake(now), now.addSecs(3600));

    const quint64 first = s.requestReload();
    const quint64 second = s.requestReload();
    EXPECT_FALSE(s.deliver(first, t)) << "an answer to an older request";
    EXPECT_FALSE(s.hasTimeline());
    EXPECT_TRUE(s.deliver(second, t));
    EXPECT_FALSE(s.deliver(second, t)) << "answered once";

    EXPECT_EQ(s.currentEntry(now)->date, now);
    EXPECT_EQ(s.currentEntry(now.addSecs(-60))->date, now) << "before the first: the first";
    EXPECT_EQ(s.currentEntry(ny(2026, 12, 7, 10, 15))->date, ny(2026, 12, 7, 10, 15));
    EXPECT_EQ(s.nextWake(now), ny(2026, 12, 7, 10, 15));
    EXPECT_EQ(s.nextWake(ny(2026, 12, 7, 11)), ny(2026, 12, 7, 12)) << "at most an hour";
    EXPECT_FALSE(s.needsReload(ny(2026, 12, 14, 23)));
    EXPECT_TRUE(s.needsReload(ny(2026, 12, 15)));
    EXPECT_EQ(TimelineScheduler::repaintIntervalMs(true), 1000);
    EXPECT_EQ(TimelineScheduler::repaintIntervalMs(false), 60000);

    TimelineScheduler atEnd;
    Timeline endPolicy = t;
    endPolicy.policy = ReloadPolicy{};
    atEnd.deliver(atEnd.requestReload(), endPolicy);
    EXPECT_FALSE(atEnd.needsReload(ny(2026, 12, 14, 10)));
    EXPECT_TRUE(atEnd.needsReload(ny(2026, 12, 14, 10, 15)));
}
