// Reading the stored snapshot: exact types or nothing, and the two fixed snapshots.
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "platform/foundation/clock.h"
#include "platform/widgetkit/class_progress_snapshot.h"
#include "support/hostile_files.h"
#include "widget/class_progress_provider.h"
#include "widget_fixtures.h"

using namespace tamberwidget;
using namespace widgettest;

namespace {

// Compact output ends with the closing brace, so chopping bytes off its end leaves an unclosed
// object.
QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The readable base that the cases below spoil one field at a time. Its one meeting runs from
// minute 600 to 675, that is 10:00 to 11:15, and the course count is 1 to match.
QJsonObject oneMeetingSnapshot()
{
    return snapshotJson({meetingJson("CPSC 035", "Data Structures", "Room 1", 2, 600, 675, ny(2026, 8, 24),
                                     ny(2026, 12, 11), "blue")},
                        1);
}

}  // namespace

TEST(WidgetSnapshot, DecodesOnlyExactShapes)
{
    struct Case {
        const char* name;
        std::function<void(QJsonObject&)> change;
        bool readable;
    };
    // Qt's JSON containers hand out copies, so the changed meeting has to be put back into the
    // array and the array back into the object. An undefined value means that the key is taken
    // out.
    auto firstMeeting = [](QJsonObject& o, const char* key, const QJsonValue& v) {
        QJsonArray a = o["meetings"].toArray();
        QJsonObject m = a[0].toObject();
        if (v.isUndefined())
            m.remove(key);
        else
            m[key] = v;
        a[0] = m;
        o["meetings"] = a;
    };
    // Unknown keys are let through, while a missing key, a null or a value of another JSON type
    // makes the whole snapshot unreadable, even when it sits inside a single meeting.
    const Case cases[] = {
        {"as written", [](QJsonObject&) {}, true},
        {"unknown top-level key", [](QJsonObject& o) { o["extra"] = "x"; }, true},
        {"unknown meeting key", [&](QJsonObject& o) { firstMeeting(o, "room", "x"); }, true},
        {"no courseCount", [](QJsonObject& o) { o.remove("courseCount"); }, false},
        {"courseCount null", [](QJsonObject& o) { o["courseCount"] = QJsonValue::Null; }, false},
        {"courseCount as text", [](QJsonObject& o) { o["courseCount"] = "1"; }, false},
        {"courseCount with a fraction", [](QJsonObject& o) { o["courseCount"] = 1.5; }, false},
        {"meetings not a list", [](QJsonObject& o) { o["meetings"] = QJsonObject(); }, false},
        {"ISO activeStart", [&](QJsonObject& o) { firstMeeting(o, "activeStart", "2026-08-24T00:00:00Z"); }, false},
        {"missing accent", [&](QJsonObject& o) { firstMeeting(o, "accent", QJsonValue::Undefined); }, false},
        {"weekday as text", [&](QJsonObject& o) { firstMeeting(o, "weekday", "2"); }, false},
        {"meeting not an object", [](QJsonObject& o) { o["meetings"] = QJsonArray{1}; }, false},
    };
    for (const Case& c : cases) {
        // A fresh object per row keeps one row's change from reaching the next.
        QJsonObject o = oneMeetingSnapshot();
        c.change(o);
        EXPECT_EQ(decodeWidgetSnapshot(compact(o)).has_value(), c.readable) << c.name;
    }
    EXPECT_FALSE(decodeWidgetSnapshot("not json").has_value());
    EXPECT_FALSE(decodeWidgetSnapshot(compact(oneMeetingSnapshot()).chopped(3)).has_value());
    // These brackets balance, but the outermost value is an array where an object is needed.
    EXPECT_FALSE(decodeWidgetSnapshot(QByteArray(100, '[') + QByteArray(100, ']')).has_value());
    EXPECT_FALSE(decodeWidgetSnapshot(QByteArray(kMaximumSnapshotBytes + 1, ' ')).has_value());
}

// Decoding checks types, not sense: weekday 9 and an end at 100 before a start at 600 come back
// unchanged. Instants are the exception and are pulled into range.
TEST(WidgetSnapshot, KeepsOddValuesAndClampsInstantsBeyondRange)
{
    // A count of 2 beside an empty list is kept, so courseCount is read from its own key and not
    // worked out from the meetings.
    QJsonObject o = snapshotJson({}, 2);
    auto s = decodeWidgetSnapshot(compact(o));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->courseCount, 2);
    EXPECT_TRUE(s->meetings.isEmpty());

    o = oneMeetingSnapshot();
    QJsonArray a = o["meetings"].toArray();
    QJsonObject m = a[0].toObject();
    // 1e300 is a finite double that JSON can carry, yet far beyond a 64-bit integer, so it has to
    // be limited before it is converted.
    m["activeStart"] = -1e300;
    m["activeEnd"] = 1e300;
    m["weekday"] = 9;
    m["endMinutes"] = 100;
    a[0] = m;
    o["meetings"] = a;
    s = decodeWidgetSnapshot(compact(o));
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->meetings[0].activeStart.isValid());
    EXPECT_TRUE(s->meetings[0].activeEnd.isValid());
    // The extreme years show that a value is moved to the near end of the range, not replaced by
    // some default instant.
    EXPECT_LT(s->meetings[0].activeStart.date().year(), -1000000);
    EXPECT_GT(s->meetings[0].activeEnd.date().year(), 1000000);
    EXPECT_EQ(s->meetings[0].weekday, 9);
    EXPECT_EQ(s->meetings[0].endMinutes, 100);
}

TEST(WidgetSnapshot, EmptyIsMadeOnceAndPreviewFollowsTheClock)
{
    const QDateTime first = WidgetScheduleSnapshot::empty().updatedAt;
    QDateTime fromThread;
    QThread* t = QThread::create([&] { fromThread = WidgetScheduleSnapshot::empty().updatedAt; });
    t->start();
    // The wait must come before fromThread is read: it guarantees that the thread has finished
    // writing it, and that the thread may be deleted.
    t->wait();
    delete t;
    EXPECT_EQ(first, fromThread);
    EXPECT_EQ(WidgetScheduleSnapshot::empty().courseCount, 0);

    struct Case {
        int h, m, start, end;
    };
    // The expected start is 18 minutes before the clock and the end 75 minutes after the start,
    // both held within the day. At 10:30, minute 630, that gives 612 to 687; at 0:10 the start
    // would be -8 and becomes 0; at 23:30 the end would be 1467 and becomes 1439.
    for (const Case c : {Case{0, 10, 0, 75}, Case{23, 30, 1392, 1439}, Case{10, 30, 612, 687}, Case{11, 30, 672, 747}}) {
        const WidgetScheduleSnapshot p = WidgetScheduleSnapshot::preview(ny(2026, 12, 14, c.h, c.m));
        ASSERT_EQ(p.meetings.size(), 1);
        EXPECT_EQ(p.courseCount, 1);
        EXPECT_EQ(p.meetings[0].startMinutes, c.start) << c.h << ":" << c.m;
        EXPECT_EQ(p.meetings[0].endMinutes, c.end);
        EXPECT_EQ(p.meetings[0].weekday, 2);  // a Monday
        EXPECT_EQ(p.meetings[0].accent, "blue");
    }
}

TEST(WidgetSnapshot, LoadsDataFromTheSuiteFileAndNothingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("suite.ini");
    platform::FixedClock clock(ny(2026, 12, 7, 10, 30));
    // One provider is kept through all the stores below, so every load has to read the file again
    // for the results to change.
    ClassProgressProvider provider(clock, path);
    EXPECT_EQ(provider.loadSnapshot().courseCount, 0) << "no file";

    auto store = [&](const QVariant& v) {
        // The writer lives only inside the lambda and syncs, so the file is complete before the
        // provider opens it.
        QSettings s(path, QSettings::IniFormat);
        s.setValue(kSnapshotKey, v);
        s.sync();
    };
    store(fixtureWeekBytes());
    EXPECT_EQ(provider.loadSnapshot().courseCount, 4);
    EXPECT_EQ(provider.loadSnapshot().meetings.size(), 7);

    store(QString::fromUtf8(fixtureWeekBytes()));  // text, not data
    EXPECT_EQ(provider.loadSnapshot().courseCount, 0);
    // Well-formed JSON in the right variant type, but without courseCount and meetings, so it
    // falls back to the empty snapshot like a missing file.
    store(QByteArray("{\"updatedAt\":1}"));
    EXPECT_EQ(provider.loadSnapshot().courseCount, 0);
}

// The suite file is handed to the settings reader only when it is a regular file within the
// limit; anything else is the empty snapshot, at once.
TEST(WidgetSnapshot, ReadsTheSuiteOnlyFromARegularFileWithinTheLimit)
{
    platform::FixedClock clock(ny(2026, 12, 7, 10, 30));
    testsupport::expectEveryHostileFileHandled({"the widget snapshot", platform::widgetkit::kMaximumSuiteFileBytes, false,
                                                false,
                                                [&](const QString& path) {
                                                    // A new provider is made for each path. The
                                                    // comparison can be exact because empty() gives the
                                                    // same updatedAt on every call.
                                                    EXPECT_EQ(ClassProgressProvider(clock, path).loadSnapshot(),
                                                              WidgetScheduleSnapshot::empty());
                                                }},
                                               QStringLiteral("suite.ini"));
}
