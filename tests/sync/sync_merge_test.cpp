#include <gtest/gtest.h>

#include "sync/model/sync_document.h"
#include "sync/model/sync_schema.h"
#include "sync_fixtures.h"

using namespace synctest;

namespace {

const QString kMergeDevice = QStringLiteral("device-A");

QString taskKey(int n)
{
    return SyncSchema::key({QStringLiteral("todoItems"), QStringLiteral("items"), uuid(n).toLower()});
}

SyncJSON::Object tasks(const QString& listJson)
{
    return json(QStringLiteral("{\"todoItems\":%1}").arg(listJson).toUtf8().constData()).toObject();
}

QString task(int n, const char* title, const char* extra = "")
{
    return QStringLiteral("{\"id\":\"%1\",\"title\":\"%2\"%3}").arg(uuid(n), QLatin1StringView(title), QLatin1StringView(extra));
}

bool capture(SyncDocument& document, const SyncJSON::Object& values, qint64 ms, bool baseline = false)
{
    const auto result = document.capture(values, kMergeDevice, baseline, atMillis(ms));
    EXPECT_TRUE(result.ok());
    return result.ok() && result.value();
}

SyncField field(const char* value, qint64 tick, const char* device)
{
    return SyncField{value ? std::optional<SyncJSON>(json(value)) : std::nullopt, {tick, QString::fromLatin1(device)}};
}

SyncRecord recordWith(const SyncField& f)
{
    SyncRecord record;
    record.created = {0, QStringLiteral("A")};
    record.modified = f.stamp;
    record.fields.emplace(QStringLiteral("value"), f);
    return record;
}

}  // namespace

TEST(SyncCaptureTest, OneStampPerCaptureAndNoTickWithoutChange)
{
    SyncDocument document;
    EXPECT_EQ(document.latestTick(), 0);
    ASSERT_TRUE(capture(document, tasks("[" + task(1, "a") + "," + task(2, "b") + "]"), 1000));
    EXPECT_FALSE(capture(document, tasks("[" + task(1, "a") + "," + task(2, "b") + "]"), 5000));
    EXPECT_EQ(document.latestTick(), 1000);

    // One new task and one edit: both under the same stamp; the clock behind gives latest + 1.
    ASSERT_TRUE(capture(document, tasks("[" + task(1, "a2") + "," + task(2, "b") + "," + task(3, "c") + "]"), 10));
    const SyncRecord& edited = document.records.at(taskKey(1));
    const SyncRecord& added = document.records.at(taskKey(3));
    const SyncStamp expected{1001, kMergeDevice};
    EXPECT_EQ(edited.modified, expected);
    EXPECT_EQ(edited.fields.at(QStringLiteral("title")).stamp, expected);
    EXPECT_EQ(edited.fields.at(QStringLiteral("id")).stamp.tick, 1000);
    EXPECT_EQ(added.created, expected);
    EXPECT_EQ(added.modified, expected);
    for (const auto& [name, f] : added.fields)
        EXPECT_EQ(f.stamp, expected) << name.toStdString();
    EXPECT_EQ(document.records.at(taskKey(2)).modified.tick, 1000);
}

TEST(SyncCaptureTest, RemovalTombstonesAndRevivalRestampsOnlyChangedFields)
{
    SyncDocument document;
    const QString full = task(1, "a", R"(,"courseID":"X","startMinutes":5)");
    ASSERT_TRUE(capture(document, tasks("[" + full + "]"), 1000));

    ASSERT_TRUE(capture(document, tasks("[]"), 2000));
    const SyncRecord tomb = document.records.at(taskKey(1));
    EXPECT_EQ(tomb.deleted, (SyncStamp{2000, kMergeDevice}));
    EXPECT_EQ(tomb.modified.tick, 1000);
    EXPECT_FALSE(tomb.isLive());
    EXPECT_EQ(tomb.values().size(), 4u);
    EXPECT_FALSE(capture(document, tasks("[]"), 3000));
    EXPECT_FALSE(document.snapshot().at(QStringLiteral("todoItems")).toArray().size());

    // Restored unchanged: live again, no field restamped.
    ASSERT_TRUE(capture(document, tasks("[" + full + "]"), 4000));
    const SyncRecord& back = document.records.at(taskKey(1));
    EXPECT_TRUE(back.isLive());
    EXPECT_EQ(back.modified.tick, 4000);
    for (const auto& [name, f] : back.fields)
        EXPECT_EQ(f.stamp.tick, 1000) << name.toStdString();

    // A removed member leaves its field without a value, stamped; the JSON form has no "value".
    ASSERT_TRUE(capture(document, tasks("[" + task(1, "a", R"(,"startMinutes":5)") + "]"), 5000));
    const SyncField& cleared = document.records.at(taskKey(1)).fields.at(QStringLiteral("courseID"));
    EXPECT_EQ(cleared, (SyncField{std::nullopt, {5000, kMergeDevice}}));
    EXPECT_EQ(document.records.at(taskKey(1)).fields.at(QStringLiteral("title")).stamp.tick, 1000);
    EXPECT_TRUE(document.encoded().value().contains(R"("courseID":{"stamp":{"device":"device-A","tick":5000}})"));
}

TEST(SyncCaptureTest, BaselineCaptureStampsTickZero)
{
    SyncDocument document;
    ASSERT_TRUE(capture(document, tasks("[" + task(1, "a") + "]"), 99999, true));
    const SyncRecord& record = document.records.at(taskKey(1));
    EXPECT_EQ(record.created, (SyncStamp{0, kMergeDevice}));
    EXPECT_EQ(record.modified, record.created);
    EXPECT_EQ(record.fields.at(QStringLiteral("title")).stamp.tick, 0);
    EXPECT_EQ(document.latestTick(), 0);
}

TEST(SyncCaptureTest, FailuresLeaveTheDocumentAsItWas)
{
    SyncDocument document;
    ASSERT_TRUE(capture(document, tasks("[" + task(1, "a") + "]"), 1000));
    const SyncDocument before = document;
    const auto duplicate = document.capture(tasks("[" + task(1, "a") + "," + task(1, "b") + "]"), kMergeDevice, false, atMillis(2000));
    ASSERT_FALSE(duplicate.ok());
    EXPECT_EQ(duplicate.failure().kind(), SyncFailure::Case::invalidData);
    EXPECT_EQ(document, before);

    // At the top of the tick range: the next stamp would be unreadable, so nothing is written,
    // while a capture without change still succeeds. The clock itself past the range fails too.
    for (const qint64 latest : {SyncDocument::kMaximumTick, SyncDocument::kMaximumTick + 1}) {
        SyncDocument high = before;
        high.records.at(taskKey(1)).modified.tick = latest;
        const SyncDocument highBefore = high;
        const auto result = high.capture(tasks("[" + task(1, "changed") + "]"), kMergeDevice, false, atMillis(3000));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure().kind(), SyncFailure::Case::invalidData);
        EXPECT_EQ(high, highBefore);
        const auto unchanged = high.capture(tasks("[" + task(1, "a") + "]"), kMergeDevice, false, atMillis(3000));
        ASSERT_TRUE(unchanged.ok());
        EXPECT_FALSE(unchanged.value());
    }
    SyncDocument justBelow = before;
    justBelow.records.at(taskKey(1)).modified.tick = SyncDocument::kMaximumTick - 1;
    ASSERT_TRUE(capture(justBelow, tasks("[" + task(1, "changed") + "]"), 3000));
    EXPECT_EQ(justBelow.latestTick(), SyncDocument::kMaximumTick);
    EXPECT_TRUE(SyncDocument::decode(justBelow.encoded().value(), SyncDocument::kMaximumRemoteBytes).ok());
}

TEST(SyncMergeTest, FieldWinnerIsTheSameInBothDirections)
{
    struct Case {
        const char* name;
        SyncField a;
        SyncField b;
        SyncField winner;
    };
    const Case cases[] = {
        {"later tick", field("1", 5, "A"), field("2", 4, "Z"), field("1", 5, "A")},
        {"greater device", field("1", 5, "B"), field("2", 5, "A"), field("1", 5, "B")},
        {"cleared wins on equal stamps", field(nullptr, 5, "A"), field("2", 5, "A"), field(nullptr, 5, "A")},
        {"greater canonical text", field(R"({"b":1,"a":2})", 5, "A"), field(R"({"a":10})", 5, "A"),
         field(R"({"a":2,"b":1})", 5, "A")},
        {"text by code point", field("\"\xF0\x9F\x98\x80\"", 5, "A"), field("\"\xEF\xBD\xA1\"", 5, "A"),
         field("\"\xF0\x9F\x98\x80\"", 5, "A")},
        {"device by code point", field("1", 5, "\xF0\x9F\x98\x80"), field("2", 5, "\xEF\xBD\xA1"),
         field("1", 5, "\xF0\x9F\x98\x80")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SyncRecord ab = recordWith(c.a).merged(recordWith(c.b));
        const SyncRecord ba = recordWith(c.b).merged(recordWith(c.a));
        EXPECT_EQ(ab.fields.at(QStringLiteral("value")), c.winner);
        EXPECT_EQ(ba.fields.at(QStringLiteral("value")), c.winner);
        EXPECT_EQ(ab, ba);
    }
}

TEST(SyncMergeTest, DeletionAndEditOrderDecideLiveness)
{
    SyncRecord base = recordWith(field("1", 10, "A"));
    SyncRecord deleted = base;
    deleted.deleted = SyncStamp{20, QStringLiteral("B")};
    SyncRecord editedBefore = base;
    editedBefore.fields.at(QStringLiteral("value")) = field("2", 15, "C");
    editedBefore.modified = {15, QStringLiteral("C")};
    SyncRecord editedAfter = editedBefore;
    editedAfter.fields.at(QStringLiteral("value")) = field("3", 25, "C");
    editedAfter.modified = {25, QStringLiteral("C")};

    EXPECT_FALSE(deleted.merged(editedBefore).isLive());
    EXPECT_FALSE(editedBefore.merged(deleted).isLive());
    EXPECT_TRUE(deleted.merged(editedAfter).isLive());
    EXPECT_TRUE(editedAfter.merged(deleted).isLive());
    EXPECT_EQ(editedAfter.merged(deleted).deleted, deleted.deleted);
}

TEST(SyncMergeTest, DocumentsMergeByKeyAndRefuseOtherFormats)
{
    SyncDocument local;
    SyncDocument remote;
    ASSERT_TRUE(capture(local, tasks("[" + task(1, "a") + "]"), 1000));
    ASSERT_TRUE(remote.capture(tasks("[" + task(2, "b") + "]"), QStringLiteral("B"), false, atMillis(2000)).value());
    const auto merged = local.merged(remote);
    ASSERT_TRUE(merged.ok());
    EXPECT_EQ(merged.value().records.at(taskKey(1)), local.records.at(taskKey(1)));
    EXPECT_EQ(merged.value().records.at(taskKey(2)), remote.records.at(taskKey(2)));
    EXPECT_EQ(merged.value().merged(merged.value()).value(), merged.value());

    remote.formatVersion = 2;
    ASSERT_FALSE(local.merged(remote).ok());
    EXPECT_EQ(local.merged(remote).failure().kind(), SyncFailure::Case::newerFormat);
    EXPECT_EQ(remote.merged(local).failure().kind(), SyncFailure::Case::newerFormat);
}

TEST(SyncMergeTest, PromotionRestampsLiveBaselineFieldsOnce)
{
    SyncDocument document;
    SyncRecord live;
    live.created = live.modified = {0, QStringLiteral("Z")};
    live.fields.emplace(QStringLiteral("a"), field("1", 0, "Z"));
    live.fields.emplace(QStringLiteral("b"), field(nullptr, 0, "Z"));
    live.fields.emplace(QStringLiteral("c"), field("3", 0, "Z"));
    live.fields.at(QStringLiteral("c")).stamp.tick = 0;
    SyncRecord later = live;
    later.fields.at(QStringLiteral("c")) = field("3", 50, "Y");
    later.modified = {50, QStringLiteral("Y")};
    SyncRecord tomb = live;
    tomb.deleted = SyncStamp{60, QStringLiteral("Y")};
    document.records.emplace(QStringLiteral("savedSchedule"), later);
    document.records.emplace(QStringLiteral("cs35Gradebook/meta"), tomb);

    const SyncDocument before = document;
    ASSERT_TRUE(document.promoteBaseline(kMergeDevice, atMillis(10)).ok());
    const SyncStamp stamp{61, kMergeDevice};
    const SyncRecord& promoted = document.records.at(QStringLiteral("savedSchedule"));
    EXPECT_EQ(promoted.fields.at(QStringLiteral("a")), (SyncField{json("1"), stamp}));
    EXPECT_EQ(promoted.fields.at(QStringLiteral("b")), (SyncField{std::nullopt, stamp}));
    EXPECT_EQ(promoted.fields.at(QStringLiteral("c")).stamp.tick, 50);
    EXPECT_EQ(promoted.modified, stamp);
    EXPECT_EQ(promoted.created, live.created);
    EXPECT_EQ(document.records.at(QStringLiteral("cs35Gradebook/meta")), tomb);

    // Nothing left to promote: untouched, even at the top of the tick range.
    SyncDocument again = document;
    again.records.at(QStringLiteral("cs35Gradebook/meta")).deleted->tick = SyncDocument::kMaximumTick + 1;
    const SyncDocument againBefore = again;
    EXPECT_TRUE(again.promoteBaseline(kMergeDevice, atMillis(10)).ok());
    EXPECT_EQ(again, againBefore);

    SyncDocument high = before;
    high.records.at(QStringLiteral("cs35Gradebook/meta")).deleted->tick = SyncDocument::kMaximumTick;
    const SyncDocument highBefore = high;
    const auto refused = high.promoteBaseline(kMergeDevice, atMillis(10));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().kind(), SyncFailure::Case::invalidData);
    EXPECT_EQ(high, highBefore);
}

// Copies of a document share their records' fields: every way of changing a copy (capture,
// merge, promotion, direct edits) must leave the original as it was.
TEST(SyncMergeTest, ChangingACopyLeavesTheOriginalAsItWas)
{
    SyncDocument original;
    ASSERT_TRUE(capture(original, tasks("[" + task(1, "a", R"(,"notes":"n")") + "," + task(2, "b") + "]"), 0, true));
    const QByteArray before = original.encodedUncapped().value();
    const auto unchanged = [&] { EXPECT_EQ(original.encodedUncapped().value(), before); };

    SyncDocument captured = original;
    ASSERT_TRUE(capture(captured, tasks("[" + task(1, "a2") + "," + task(3, "c") + "]"), 1000));
    EXPECT_FALSE(captured == original);
    unchanged();

    SyncDocument promoted = original;
    ASSERT_TRUE(promoted.promoteBaseline(kMergeDevice, atMillis(2000)).ok());
    EXPECT_EQ(promoted.records.at(taskKey(2)).fields.at(QStringLiteral("title")).stamp.tick, 2000);
    unchanged();

    const auto merged = original.merged(captured);
    ASSERT_TRUE(merged.ok());
    EXPECT_EQ(merged.value().records.at(taskKey(1)).fields.at(QStringLiteral("title")).value, SyncJSON::string(QStringLiteral("a2")));
    const auto mergedBack = captured.merged(original);
    ASSERT_TRUE(mergedBack.ok());
    EXPECT_EQ(mergedBack.value(), merged.value());
    unchanged();

    SyncDocument edited = original;
    SyncRecord& record = edited.records.at(taskKey(1));
    record.fields.at(QStringLiteral("title")) = field(R"("x")", 5, "B");
    record.fields.emplace(QStringLiteral("extra"), field("1", 5, "B"));
    for (auto& [name, f] : edited.records.at(taskKey(2)).fields)
        f.stamp.tick = 7;
    EXPECT_FALSE(edited.records.at(taskKey(1)) == original.records.at(taskKey(1)));
    EXPECT_FALSE(edited.records.at(taskKey(2)) == original.records.at(taskKey(2)));
    unchanged();

    // Copies that were not changed stay equal, to each other and to a copy read back from text.
    const SyncDocument copy = original;
    EXPECT_EQ(copy, original);
    EXPECT_EQ(SyncDocument::decode(before, SyncDocument::kMaximumRemoteBytes).value(), original);
}
