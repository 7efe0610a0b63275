// What the application writes, the widget reads: the same meetings, field for field.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "calendar/class_progress_widget_bridge.h"
#include "catalog/course_catalog.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/clock.h"
#include "widget/class_occurrence_resolver.h"
#include "widget/class_progress_provider.h"
#include "widget_fixtures.h"

using namespace tamberwidget;

TEST(WidgetBridgeRoundTrip, TheWidgetReadsWhatTheApplicationWrote)
{
    // Real catalogue courses are used, so the texts and times that cross over are those of actual
    // options. A course without options is passed over because first() needs a non-empty list.
    QList<ScheduledCourseChoice> choices;
    for (const Course& course : CourseCatalog::courses()) {
        if ((course.code == "CPSC 035" || course.code == "MATH 027" || course.code.startsWith("PHED 035")) &&
            !course.options.isEmpty())
            choices.append({course, course.options.first()});
    }
    // Guards the filter above: if the catalogue no longer held these courses, the comparison would
    // have little or nothing to compare.
    ASSERT_GE(choices.size(), 3);

    QTemporaryDir dir;
    platform::UserDefaults suite(dir.filePath("suite.ini"));
    QStringList reloaded;
    platform::FixedClock clock(widgettest::ny(2026, 9, 14, 8));
    // The bridge gets its store, its reload request and its clock from outside, so the test can
    // point it at a temporary file and record which kinds it asks to reload.
    ClassProgressWidgetBridge bridge([&] { return &suite; }, [&](const QString& kind) { reloaded << kind; }, clock);
    bridge.refresh(choices);
    EXPECT_EQ(reloaded, QStringList{QString::fromLatin1(kWidgetKind)});

    // The provider opens the file by path rather than sharing the suite object, so the data must
    // really have reached the disk.
    const WidgetScheduleSnapshot read = ClassProgressProvider(clock, suite.filePath()).loadSnapshot();
    // The expected value is built from the same choices and the same fixed clock.
    const ClassProgressWidgetBridge::Snapshot written =
        ClassProgressWidgetBridge::snapshot(choices, clock.now(), testsupport::newYork());
    EXPECT_EQ(read.courseCount, written.courseCount);
    EXPECT_EQ(read.updatedAt, clock.now());
    ASSERT_EQ(read.meetings.size(), written.meetings.size());
    // An empty list would let the loop below pass without comparing a single field.
    ASSERT_FALSE(read.meetings.isEmpty());
    for (qsizetype i = 0; i < read.meetings.size(); ++i) {
        const auto& r = read.meetings[i];
        const auto& w = written.meetings[i];
        EXPECT_EQ(r.id, w.id);
        EXPECT_EQ(r.courseCode, w.courseCode);
        EXPECT_EQ(r.courseTitle, w.courseTitle);
        EXPECT_EQ(r.location, w.location);
        EXPECT_EQ(r.instructor, w.instructor);
        EXPECT_EQ(r.weekday, w.weekday);
        EXPECT_EQ(r.startMinutes, w.startMinutes);
        EXPECT_EQ(r.endMinutes, w.endMinutes);
        EXPECT_EQ(r.activeStart, w.activeStart);
        EXPECT_EQ(r.activeEnd, w.activeEnd);
        EXPECT_EQ(r.accent, w.accent);
    }
    // And the widget finds a class to show in the middle of term.
    const WidgetStatus status = ClassOccurrenceResolver::status(read, clock.now());
    // The clock stands at Monday 14 September 2026, 08:00. Which of the two kinds applies depends
    // on the catalogue's times, so both are accepted.
    EXPECT_TRUE(status.kind == WidgetStatus::Kind::InClass || status.kind == WidgetStatus::Kind::UpNext);
}
