/*
 * Checks how a timetable becomes the JSON snapshot that the progress widget reads. A bridge is
 * built from a store lookup, a reload callback, a fixed clock and a time zone; refresh() then
 * writes the snapshot under one key and asks for a reload, in that order. The tests read the bytes
 * back from a temporary defaults suite and compare them with a golden file or a literal. The date
 * ranges that the snapshot carries are also tested on their own through activeDateRange().
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "calendar/class_progress_widget_bridge.h"
#include "platform/foundation/dates.h"
#include "reminder_fixtures.h"

using namespace reminderfixtures;
using testsupport::newYork;
using testsupport::nyTime;

namespace {

// Four courses with 3, 1, 1 and 0 meetings give the five snapshot entries, so index 3 is the
// writing seminar and index 4 the GEOG class. The texts hold quotes, a backslash, a line break,
// accents and a "|" inside a section name, and one meeting appears twice. Changing or reordering
// anything here changes the golden file and the indexes used below.
QList<ScheduledCourseChoice> fixtureTimetable()
{
    return {
        choice(QStringLiteral("CPSC 035"), QStringLiteral("Data Structures & Algorithms"),
               {meeting(2, 600, 675, QStringLiteral("Science Center 101")),
                meeting(4, 600, 675, QStringLiteral("Science Center 101")),
                meeting(2, 600, 675, QStringLiteral("Science Center 101"))},
               QStringLiteral("A|01"), QStringLiteral("Ada Lee"), CourseAccent::blue),
        choice(QStringLiteral("ENGL 010"), QStringLiteral("Writing Seminar (Fall II)"), {meeting(3, 780, 855, {})},
               QStringLiteral("02"), QStringLiteral("Jos\u00e9 \"Pepe\" N\u00fa\u00f1ez"), CourseAccent::plum),
        choice(QStringLiteral("GEOG 020"), QStringLiteral("Rainfall in Cities"),
               {meeting(5, 540, 590, QStringLiteral("Hicks\\Annex\n2"))}, QStringLiteral("03"), {}, CourseAccent::teal),
        choice(QStringLiteral("ART 001"), QStringLiteral("Studio"), {}, QStringLiteral("04"), QStringLiteral("Kim"),
               CourseAccent::rose),
    };
}

// The extra 250 ms show that updatedAt keeps fractions of a second. A quarter second is exact in a
// double, so the value can be compared for equality after the round trip.
QDateTime fixtureMoment()
{
    return nyTime(2026, 9, 14, 8, 30).addMSecs(250);
}

// Filled in by the reload callback while refresh() is still running, so it shows the state at the
// moment of the reload and not afterwards.
struct Written {
    int reloads = 0;
    QString kind;
    QByteArray onDiskAtReload;
};

}  // namespace

// The widget decodes these bytes with its own records: the whole snapshot is pinned.
TEST(ClassProgressWidgetBridge, SnapshotMatchesGoldenFile)
{
    testsupport::TempDefaults suite;
    platform::FixedClock clock(fixtureMoment());
    Written written;
    ClassProgressWidgetBridge bridge(
        [&] { return &suite.store(); },
        [&](const QString& kind) {
            ++written.reloads;
            written.kind = kind;
            // Another process reading the suite's file must already see the new snapshot.
            written.onDiskAtReload = platform::UserDefaults(suite.path()).value(ClassProgressWidgetBridge::snapshotKey()).toByteArray();
        },
        clock, newYork());
    bridge.refresh(fixtureTimetable());

    // The key is spelled out here, not taken from snapshotKey(), so renaming it in the bridge
    // fails this test.
    const QVariant stored = suite.store().value(QStringLiteral("classProgressWidgetSnapshot"));
    EXPECT_EQ(stored.typeId(), QMetaType::QByteArray);  // data, not text
    const QByteArray bytes = stored.toByteArray();
    const QString goldenPath = QStringLiteral(TAMBER_SOURCE_DIR "/tests/calendar/golden/class_progress_snapshot.json");
    // With this variable set the test rewrites the golden file in the source tree and then
    // compares the bytes with themselves, so the new file has to be read by a person. The inner
    // scope closes and flushes the file before it is opened again for reading.
    if (qEnvironmentVariableIsSet("TAMBER_UPDATE_GOLDEN")) {
        QFile out(goldenPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QFile golden(goldenPath);
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << goldenPath.toStdString();
    EXPECT_EQ(QString::fromUtf8(bytes).toStdString(), QString::fromUtf8(golden.readAll()).toStdString());
    EXPECT_EQ(written.reloads, 1);
    EXPECT_EQ(written.kind, QStringLiteral("ClassProgressWidget"));
    EXPECT_EQ(written.onDiskAtReload, bytes);

    // What a reader gets back: the counts, the unescaped texts and the 2001-based dates.
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(o.value(QStringLiteral("courseCount")).toInt(), 4);
    const QJsonArray meetings = o.value(QStringLiteral("meetings")).toArray();
    ASSERT_EQ(meetings.size(), 5);
    // Entries 0 and 2 are the repeated meeting: both stay in the list and share one id, so an id
    // is not unique within a snapshot.
    EXPECT_EQ(meetings[0].toObject().value(QStringLiteral("id")).toString(),
              meetings[2].toObject().value(QStringLiteral("id")).toString());
    // The parts are joined with "|" and not escaped, so the section "A|01" adds a separator of its
    // own. Splitting an id on "|" therefore does not give the fields back.
    EXPECT_EQ(meetings[0].toObject().value(QStringLiteral("id")).toString(),
              QStringLiteral("CPSC 035|Data Structures & Algorithms|A|01|2|600|675"));
    EXPECT_EQ(meetings[4].toObject().value(QStringLiteral("location")).toString(), QStringLiteral("Hicks\\Annex\n2"));
    EXPECT_EQ(platform::dateFromReferenceSeconds(o.value(QStringLiteral("updatedAt")).toDouble()), fixtureMoment());
    EXPECT_EQ(platform::dateFromReferenceSeconds(meetings[3].toObject().value(QStringLiteral("activeStart")).toDouble()),
              nyTime(2026, 10, 19));
}

TEST(ClassProgressWidgetBridge, ActiveDateRanges)
{
    struct Case {
        const char* title;
        QDate first;
        QDate last;
    };
    // "Fall II" contains "Fall I", so the longer mark has to be told apart from the shorter one.
    // Case does not matter, and "Rainfall in" counts as the first half because it contains "fall
    // i". A title with neither mark spans the whole term.
    const QList<Case> cases = {
        {"Writing Seminar (Fall II)", QDate(2026, 10, 19), QDate(2026, 12, 9)},
        {"Writing Seminar (FALL I)", QDate(2026, 8, 31), QDate(2026, 10, 9)},
        {"Rainfall in Cities", QDate(2026, 8, 31), QDate(2026, 10, 9)},
        {"Data Structures", QDate(2026, 8, 31), QDate(2026, 12, 9)},
    };
    const QTimeZone la(QByteArrayLiteral("America/Los_Angeles"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Course course;
        course.title = QString::fromUtf8(c.title);
        const auto ny = ClassProgressWidgetBridge::activeDateRange(course, newYork());
        EXPECT_EQ(ny.start, nyTime(c.first.year(), c.first.month(), c.first.day()));
        EXPECT_EQ(ny.end, nyTime(c.last.year(), c.last.month(), c.last.day()));
        // Local midnights: three hours later further west.
        EXPECT_EQ(ny.start.secsTo(ClassProgressWidgetBridge::activeDateRange(course, la).start), 3 * 3600);
    }
    // A calendar that cannot form the days: active without limit on both sides.
    Course course;
    const auto open = ClassProgressWidgetBridge::activeDateRange(course, QTimeZone());
    EXPECT_EQ(platform::referenceSeconds(open.start), -63113904000.0);
    EXPECT_EQ(platform::referenceSeconds(open.end), 63113904000.0);
}

TEST(ClassProgressWidgetBridge, EmptyTimetableAndMissingSuite)
{
    testsupport::TempDefaults suite;
    // Noon UTC on this day is 9374 days and 43200 seconds after the start of 2001, which gives the
    // 809956800 expected below.
    platform::FixedClock clock(QDateTime(QDate(2026, 9, 1), QTime(12, 0), Qt::UTC));
    int reloads = 0;
    bool suiteAvailable = false;
    // The flag is captured by reference and the store is looked up again at a refresh, so the same
    // bridge starts to work once the suite appears.
    ClassProgressWidgetBridge bridge([&] { return suiteAvailable ? &suite.store() : nullptr; },
                                     [&](const QString&) { ++reloads; }, clock, newYork());
    bridge.refresh(fixtureTimetable());
    EXPECT_EQ(reloads, 0);
    EXPECT_FALSE(suite.store().contains(ClassProgressWidgetBridge::snapshotKey()));

    suiteAvailable = true;
    // An empty timetable is still written, with an empty array, which replaces whatever the widget
    // showed before.
    bridge.refresh({});
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(suite.store().value(ClassProgressWidgetBridge::snapshotKey()).toByteArray(),
              QByteArray(R"({"updatedAt":809956800,"courseCount":0,"meetings":[]})"));
    // A choice without meetings still counts; the reload is asked even when nothing changed.
    bridge.refresh({fixtureTimetable().last()});
    bridge.refresh({fixtureTimetable().last()});
    EXPECT_EQ(reloads, 3);
    EXPECT_EQ(suite.store().value(ClassProgressWidgetBridge::snapshotKey()).toByteArray(),
              QByteArray(R"({"updatedAt":809956800,"courseCount":1,"meetings":[]})"));
}
