/*
 * Checks how application data, a map of named JSON roots, is split into keyed records and put
 * together again. Where the record layout matters, a test calls the schema functions directly;
 * where the round trip matters, it captures roots into a document and takes a snapshot. List
 * elements become one record each, a gradebook becomes a meta record plus records for its scores
 * and map entries, and the schedule stays whole. Many comparisons use serialised text, so the
 * order of members is part of the expectation. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "sync/model/sync_document.h"
#include "sync/model/sync_schema.h"
#include "sync_fixtures.h"

using namespace synctest;

namespace {

// A failure is reported with EXPECT because ASSERT cannot be used in a function that returns a
// value. The empty map returned then makes the caller's checks on size or content fail as well.
SyncMap<SyncJSON::Object> flat(const char* rootsText)
{
    const auto result = SyncSchema::flatten(roots(rootsText));
    EXPECT_TRUE(result.ok()) << rootsText;
    return result.ok() ? result.value() : SyncMap<SyncJSON::Object>{};
}

// Captures into a new document as an ordinary edit, not as baseline data, so the values are
// stamped as fresh writes of the given device.
SyncDocument captured(const SyncJSON::Object& values, const QString& device = QStringLiteral("A"), qint64 ms = 1000)
{
    SyncDocument document;
    EXPECT_TRUE(document.capture(values, device, false, atMillis(ms)).ok());
    return document;
}

}  // namespace

TEST(SyncSchemaTest, TasksArePackedKeyedByLowerCaseIdAndComeBackWhole)
{
    const char* planner = R"({
        "todoItems":[{"id":"0000000A-0000-4000-8000-00000000000B","title":"Read","isCompleted":false,
                      "startMinutes":60,"endMinutes":90,"tags":["x"]}],
        "todoTags":[{"id":"00000000-0000-4000-8000-000000000001","name":"Lab","color":"blue"}],
        "classTimeExclusions":[{"id":"00000000-0000-4000-8000-000000000002","weekdays":[2],"startMinutes":0,"endMinutes":60}]
    })";
    const SyncJSON::Object values = roots(planner);
    const auto records = flat(planner);
    // One record per element: the lists themselves have none.
    ASSERT_EQ(records.size(), 3u);
    // Only the key is in lower case; the id field keeps its spelling. Start and end time share one
    // field and therefore one stamp, so a merge takes both from the same write and cannot combine
    // one device's start with another's end.
    EXPECT_EQ(text(records.at(QStringLiteral("todoItems/items/0000000a-0000-4000-8000-00000000000b"))),
              QStringLiteral(R"({"_completion":{"isCompleted":false},"_time":{"endMinutes":90,"startMinutes":60},)"
                             R"("id":"0000000A-0000-4000-8000-00000000000B","tags":["x"],"title":"Read"})"));
    // A blocked time has a time pack but no completion pack.
    EXPECT_EQ(text(records.at(QStringLiteral("classTimeExclusions/items/00000000-0000-4000-8000-000000000002"))),
              QStringLiteral(R"({"_time":{"endMinutes":60,"startMinutes":0},"id":"00000000-0000-4000-8000-000000000002",)"
                             R"("weekdays":[2]})"));
    EXPECT_EQ(text(records.at(QStringLiteral("todoTags/items/00000000-0000-4000-8000-000000000001"))),
              QStringLiteral(R"({"color":"blue","id":"00000000-0000-4000-8000-000000000001","name":"Lab"})"));

    // The snapshot gives every element back whole, with the pack fields opened.
    const SyncJSON::Object snapshot = captured(values).snapshot();
    // Equality with the input shows that no helper field such as _time is left behind and that the
    // original case of the identifier returns.
    for (const char* root : {"todoItems", "todoTags", "classTimeExclusions"})
        EXPECT_EQ(snapshot.at(QString::fromLatin1(root)), values.at(QString::fromLatin1(root))) << root;
    // A schedule that was never captured is left out instead of appearing as an empty value.
    EXPECT_FALSE(snapshot.contains(QStringLiteral("savedSchedule")));
}

TEST(SyncSchemaTest, PacksHoldOnlyThePresentMembers)
{
    // The element's own _time of "old" gives way to the pack built from endMinutes, so a stray
    // member cannot pose as a pack.
    const auto fields = SyncSchema::packed(json(R"({"endMinutes":5,"title":"t","_time":"old"})").toObject(),
                                           QStringLiteral("todoItems"));
    EXPECT_EQ(text(fields), QStringLiteral(R"({"_time":{"endMinutes":5},"title":"t"})"));
    // Without a time or completion member no pack is made, not even an empty one.
    EXPECT_EQ(text(SyncSchema::packed(json(R"({"title":"t"})").toObject(), QStringLiteral("todoItems"))),
              QStringLiteral(R"({"title":"t"})"));
    // Tags have no packs, so the same member name stays a plain field there.
    EXPECT_EQ(text(SyncSchema::packed(json(R"({"startMinutes":1})").toObject(), QStringLiteral("todoTags"))),
              QStringLiteral(R"({"startMinutes":1})"));
    // Unpacking opens objects and drops a pack of any other type, whatever the root.
    EXPECT_EQ(text(SyncSchema::unpacked(json(R"({"_time":{"startMinutes":1,"x":2},"x":1,"_completion":3})").toObject())),
              QStringLiteral(R"({"startMinutes":1,"x":2})"));
}

// Flattening packs each list element exactly as SyncSchema::packed does, for every root with
// packs and without, members that sort before, between and after the packs included, and an
// element's own member under a pack's name.
TEST(SyncSchemaTest, FlattenedElementsAreThePackedElements)
{
    // In the fourth element A sorts before the underscore of the pack names, the lower-case
    // members after it and ~ last. This catches a pack being inserted at the wrong place in the
    // sorted members.
    const char* elements[] = {
        R"({"title":"t"})",
        R"({"endMinutes":5,"title":"t","_time":"old"})",
        R"({"_time":"old","title":"t"})",
        R"({"A":1,"completedAt":2,"endMinutes":3,"isCompleted":true,"startMinutes":4,"tags":[],"z":{"x":1},"~":null})",
        R"({"_completion":7,"isCompleted":false,"startMinutes":0})",
    };
    for (const char* root : {"todoItems", "todoTags", "classTimeExclusions"}) {
        for (const char* element : elements) {
            SyncJSON::Object members = json(element).toObject();
            // Flattening refuses elements without an identifier, so one is added here, and the
            // expected fields are packed from the same members.
            members[QStringLiteral("id")] = SyncJSON::string(uuid(7));
            SyncJSON::Object values;
            values[QString::fromLatin1(root)] = SyncJSON::array({SyncJSON::object(members)});
            const auto flat = SyncSchema::flatten(values);
            ASSERT_TRUE(flat.ok()) << root << " " << element;
            ASSERT_EQ(flat.value().size(), 1u);
            EXPECT_EQ(text(flat.value().begin()->second), text(SyncSchema::packed(members, QString::fromLatin1(root))))
                << root << " " << element;
        }
    }
}

// A capture compares list elements with records without packing them first: the answer is the
// one that comparing the packed element with the record's fields that hold a value gives, for
// every pair of these elements as element and as record, with cleared fields and packs that
// are no object or hold one member more.
TEST(SyncSchemaTest, ElementsCompareWithRecordsAsTheirPackedFieldsDo)
{
    QList<SyncJSON::Object> elements;
    for (const char* text : {
             R"({"title":"t"})",
             R"({"title":"u"})",
             R"({"endMinutes":5,"title":"t","_time":"old"})",
             R"({"_time":"old","title":"t"})",
             R"({"_time":{"endMinutes":5},"title":"t"})",
             R"({"endMinutes":5,"title":"t"})",
             R"({"endMinutes":5,"startMinutes":1,"title":"t"})",
             R"({"A":1,"completedAt":2,"endMinutes":3,"isCompleted":true,"startMinutes":4,"tags":[],"z":{"x":1},"~":null})",
             R"({"_completion":7,"isCompleted":false,"startMinutes":0})",
             R"({"_completion":{"isCompleted":false},"_time":{"startMinutes":0}})",
             R"({"_completion":{"isCompleted":false,"x":1},"_time":{"startMinutes":0}})",
             R"({})",
         })
        elements.append(json(text).toObject());
    // One stamp serves for all fields, since the comparison is about values only.
    const SyncStamp stamp{1, QStringLiteral("A")};
    for (const char* rootName : {"todoItems", "todoTags", "classTimeExclusions"}) {
        const QString root = QString::fromLatin1(rootName);
        for (const SyncJSON::Object& element : elements) {
            const SyncJSON::Object packed = SyncSchema::packed(element, root);
            for (const SyncJSON::Object& other : elements) {
                // The unpacked form holds endMinutes as a field of its own. That must differ from
                // a task with the same end time, which has it inside _time, yet be equal for a
                // tag, which has no packs.
                for (const bool asPacked : {true, false}) {
                    // The record holds the other element's fields (packed or as they stand), and
                    // fields that were cleared.
                    SyncMap<SyncField> fields;
                    for (const auto& [name, value] : asPacked ? SyncSchema::packed(other, root) : other)
                        fields.emplace(name, SyncField{value, stamp});
                    // emplace does not overwrite, so a record that already has _time keeps its
                    // value and the others get a cleared one. Cleared fields must count as absent
                    // in the comparison.
                    for (const char* cleared : {"_time", "m", "zz"})
                        fields.emplace(QString::fromLatin1(cleared), SyncField{std::nullopt, stamp});
                    SyncJSON::Object valued;
                    // Builds the reference answer the slow way, by collecting the fields that have
                    // a value and comparing them with the packed element.
                    for (const auto& [name, field] : fields)
                        if (field.value)
                            valued.emplace(name, *field.value);
                    // The flat record only points to the element and the root name, so both must
                    // outlive it; here they belong to the enclosing loops.
                    const SyncFlatRecord flat{{}, &element, &root};
                    EXPECT_EQ(flat.holdsValues(fields), valued == packed)
                        << rootName << " " << qPrintable(text(element)) << " / " << qPrintable(text(valued));
                    // The fields built on demand must be the packed ones, whatever the record
                    // held.
                    EXPECT_EQ(flat.materialized(), packed);
                }
            }
        }
    }
}

TEST(SyncSchemaTest, FlattenRefusesElementsWithoutAUsableUniqueIdentifier)
{
    // The two tags differ only in the case of one letter, 0000000A and 0000000a, and so would
    // claim the same record key. The last entry shows that scores inside a gradebook follow the
    // same rule as the top-level lists.
    const char* bad[] = {
        R"({"todoItems":[{"title":"no id"}]})",
        R"({"todoItems":[{"id":7,"title":"numeric"}]})",
        R"({"todoItems":[{"id":"not-a-uuid"}]})",
        R"({"todoItems":[3]})",
        R"({"todoItems":[{}]})",
        R"({"todoTags":[{"id":"0000000A-0000-4000-8000-000000000001"},{"id":"0000000a-0000-4000-8000-000000000001"}]})",
        R"({"cs35Gradebook":{"labScores":[{"name":"no id","percentage":90}]}})",
    };
    for (const char* text : bad) {
        const auto result = SyncSchema::flatten(roots(text));
        ASSERT_FALSE(result.ok()) << text;
        EXPECT_EQ(result.failure().kind(), SyncFailure::Case::invalidData) << text;
    }
    // Wrong types at root or member level are empty, not failures; the same id under two lists is fine.
    EXPECT_TRUE(flat(R"({"todoItems":{"id":"x"},"todoTags":"x","cs35Gradebook":[1],"savedSchedule":7})").size() == 1);
    // The root's name is part of the key, so one identifier in two lists gives two records.
    EXPECT_EQ(flat(R"({"todoItems":[{"id":"00000000-0000-4000-8000-000000000001"}],
                       "todoTags":[{"id":"00000000-0000-4000-8000-000000000001"}]})")
                  .size(),
              2u);
}

TEST(SyncSchemaTest, GradebooksSplitIntoMetaListsAndMapsAndRebuildWithEveryMember)
{
    const auto records = flat(R"({"cs35Gradebook":{"targetLetter":"B","_exists":false,"homeworkScores":"bad",
        "labScores":[{"id":"00000000-0000-4000-8000-000000000003","name":"L1","percentage":80}],
        "standardStates":{"a/b":"working","c":"qualified"},"assessmentScores":[1]}})");
    // The gradebook's own _exists of false is replaced: the marker says that the gradebook is
    // there, even if it has no other plain member.
    EXPECT_EQ(text(records.at(QStringLiteral("cs35Gradebook/meta"))),
              QStringLiteral(R"({"_exists":true,"targetLetter":"B"})"));
    // The slash in the name becomes ~1, as it would otherwise read as another level of the key.
    EXPECT_TRUE(records.contains(QStringLiteral("cs35Gradebook/standardStates/a~1b")));
    EXPECT_EQ(text(records.at(QStringLiteral("cs35Gradebook/standardStates/c"))), QStringLiteral(R"({"value":"qualified"})"));
    // The four are the meta record, the score L1 and the two states. The string under
    // homeworkScores and the array under assessmentScores have the wrong type and yield no record.
    EXPECT_EQ(records.size(), 4u);

    SyncDocument document = captured(roots(R"({"cs35Gradebook":{"targetLetter":"B",
        "labScores":[{"id":"00000000-0000-4000-8000-000000000003","name":"L1","percentage":80}],
        "standardStates":{"a/b":"working","c":"qualified"}},
        "math27Gradebook":{"participationPercentage":90}})"));
    // Lists and maps missing from the input come back empty, and _exists is left out of the
    // result.
    EXPECT_EQ(text(document.snapshot().at(QStringLiteral("cs35Gradebook"))),
              QStringLiteral(R"({"assessmentScores":{},"homeworkScores":[],)"
                             R"("labScores":[{"id":"00000000-0000-4000-8000-000000000003","name":"L1","percentage":80}],)"
                             R"("problemSetScores":[],"standardStates":{"a\/b":"working","c":"qualified"},"targetLetter":"B"})"));

    // A cleared map value drops its key; a gradebook whose records are all deleted disappears,
    // while the list roots stay as empty arrays.
    SyncRecord& c = document.records.at(QStringLiteral("cs35Gradebook/standardStates/c"));
    // The field keeps its stamp and loses only its value, as after a write that cleared it; the
    // record itself stays in the document.
    c.fields.at(QStringLiteral("value")).value.reset();
    EXPECT_EQ(text(document.snapshot().at(QStringLiteral("cs35Gradebook")).toObject().at(QStringLiteral("standardStates"))),
              QStringLiteral(R"({"a\/b":"working"})"));
    // Capturing roots without cs35Gradebook is what deletes its records; the stamped time is later
    // than the first capture's.
    ASSERT_TRUE(document.capture(roots(R"({"math27Gradebook":{"participationPercentage":90}})"), QStringLiteral("A"),
                                 false, atMillis(2000))
                    .ok());
    const SyncJSON::Object snapshot = document.snapshot();
    EXPECT_FALSE(snapshot.contains(QStringLiteral("cs35Gradebook")));
    EXPECT_TRUE(snapshot.contains(QStringLiteral("math27Gradebook")));
    // No task was ever captured here, so the empty list comes from the snapshot itself.
    EXPECT_EQ(text(snapshot.at(QStringLiteral("todoItems"))), QStringLiteral("[]"));
    EXPECT_EQ(text(snapshot.at(QStringLiteral("classTimeExclusions"))), QStringLiteral("[]"));
}

TEST(SyncSchemaTest, SnapshotOrdersItemsByCreationThenDeviceThenKey)
{
    SyncDocument document;
    // Writes records straight into the document, because a capture would choose the creation
    // stamps itself and the test needs exact ticks and devices.
    auto item = [&](int n, qint64 tick, const char* device) {
        const QString id = uuid(n);
        SyncRecord record;
        record.created = record.modified = {tick, QString::fromLatin1(device)};
        record.fields.emplace(QStringLiteral("id"), SyncField{SyncJSON::string(id), record.created});
        document.records.emplace(SyncSchema::key({QStringLiteral("todoTags"), QStringLiteral("items"), id.toLower()}),
                                 record);
    };
    item(1, 5, "A");
    item(2, 0, "Z");
    item(3, 5, "B");
    item(4, 3, "C");
    item(6, 5, "A");
    // Item 5 is added after item 6 with the same stamp, so their order in the result has to come
    // from the key and not from insertion.
    item(5, 5, "A");
    QStringList order;
    const SyncJSON::Object snapshot = document.snapshot();
    for (const SyncJSON& element : snapshot.at(QStringLiteral("todoTags")).toArray())
        order.append(element.toObject().at(QStringLiteral("id")).toString().right(1));
    // Tick 0 puts 2 first and tick 3 puts 4 next. The other four share tick 5: device A comes
    // before B, and within A the keys give 1, 5, 6, which leaves 3 at the end.
    EXPECT_EQ(order, (QStringList{"2", "4", "1", "5", "6", "3"}));
}

TEST(SyncSchemaTest, ScheduleIsOneOpaqueValue)
{
    const SyncJSON::Object values = roots(R"({"savedSchedule":{"choices":[{"courseID":"A|B","optionID":"1"}]}})");
    SyncDocument document = captured(values);
    // The choices inside are not split up, so when two devices change the schedule at once, one
    // whole schedule wins and the two are not mixed.
    EXPECT_EQ(document.records.size(), 1u);
    EXPECT_EQ(document.snapshot().at(QStringLiteral("savedSchedule")), values.at(QStringLiteral("savedSchedule")));
}
