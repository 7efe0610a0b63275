/*
 * Checks the sync document from its JSON values up to whole documents: the canonical text, the
 * reading and refusing of bytes, captures of planner roots, merges and the comparison of roots
 * with records. Small helpers build record texts by hand, because the writer could not produce the
 * malformed ones that decode must refuse. Other tests build documents by capturing roots at set
 * times, encode them and decode the bytes again. The tests of SyncRecordTexts pass one such object
 * through a series of calls, each of which works on what the earlier ones left in it, so the order
 * of those calls is part of what is tested. There the same call without the kept texts serves as
 * the reference.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <limits>

#include "sync/model/sync_document.h"
#include "sync/model/sync_schema.h"
#include "sync_fixtures.h"

using namespace synctest;

namespace {

// Takes any tick, also a negative one or one above the accepted range, since the refusal cases
// need stamps that no capture would make.
QString stamp(qint64 tick, const char* device = "A")
{
    return QStringLiteral("{\"device\":\"%1\",\"tick\":%2}").arg(QLatin1StringView(device)).arg(tick);
}

// A document holding one record under `key` with the given fields JSON.
QByteArray oneRecord(const QString& key, const QString& fields, qint64 modified = 5, qint64 created = 1,
                     const QString& extra = {})
{
    // The five texts go in through a single arg call, so a percent sign inside one of them is not
    // taken for a placeholder. The key is not escaped. Whatever is passed as extra lands inside
    // the record after its fields and therefore has to start with a comma.
    return QStringLiteral("{\"formatVersion\":1,\"records\":{\"%1\":{\"created\":%2,\"modified\":%3,\"fields\":%4%5}}}")
        .arg(key, stamp(created), stamp(modified), fields, extra)
        .toUtf8();
}

// The default tick of 1 stays below the modified tick of 5 that oneRecord uses by default; a field
// later than its record would be refused for that reason instead of the one under test.
QString idField(const QString& id, qint64 tick = 1)
{
    return QStringLiteral("{\"id\":{\"stamp\":%1,\"value\":\"%2\"}}").arg(stamp(tick), id);
}

// Should decode accept the data, the expectation here fails and the answer is the message kind,
// which no caller asks for, so the caller's own comparison fails too.
SyncFailure::Case failureOf(const QByteArray& data, qint64 maximum = SyncDocument::kMaximumRemoteBytes)
{
    const auto result = SyncDocument::decode(data, maximum);
    // Only the first 200 bytes are printed, as some callers pass about 900000.
    EXPECT_FALSE(result.ok()) << data.left(200).constData();
    return result.ok() ? SyncFailure::Case::message : result.failure().kind();
}

}  // namespace

TEST(SyncFailureTest, UserTextsAreTheFixedOnesAndPayloadsCarryTheirOwn)
{
    // The limit named in this text, 900 KB, goes with the 900000 bytes that the size cap test
    // below works with.
    EXPECT_EQ(SyncFailure::tooLarge().errorDescription(),
              QString::fromUtf8("Sync history exceeds this version\u2019s 900 KB limit. Local changes are safe. You "
                                "can export a task backup from To-dos & export."));
    EXPECT_TRUE(SyncFailure::credentials().errorDescription().contains(QLatin1StringView("token's expiry")));
    EXPECT_EQ(SyncFailure::invalidData().errorDescription(),
              QStringLiteral("The sync file is invalid. Local data has been kept."));
    EXPECT_EQ(SyncFailure::retryLater(QStringLiteral("Wait."), 30).errorDescription(), QStringLiteral("Wait."));
    // Equality covers the payload and not only the kind: the same text with 30 and with 31 makes
    // two different failures.
    EXPECT_EQ(SyncFailure::retryLater(QStringLiteral("Wait."), 30), SyncFailure::retryLater(QStringLiteral("Wait."), 30));
    EXPECT_FALSE(SyncFailure::retryLater(QStringLiteral("Wait."), 30) == SyncFailure::retryLater(QStringLiteral("Wait."), 31));
    // For these kinds it is enough that the user gets some text; the wording is left open.
    for (auto f : {SyncFailure::invalidData(), SyncFailure::newerFormat(), SyncFailure::conflict(),
                   SyncFailure::privateRepositoryRequired(), SyncFailure::configuration(), SyncFailure::accountChanged()})
        EXPECT_FALSE(f.errorDescription().isEmpty());
}

TEST(SyncJsonTest, CanonicalTextIsCompactSortedByCodePointAndRoundTrips)
{
    struct Case {
        SyncJSON value;
        QString expected;
    };
    // U+1F600 is the pair 0xD83D 0xDE00 in UTF-16. Its first unit is smaller than 0xFF61 although
    // its code point is larger, which is what separates the two sort orders.
    const QString astral = QString::fromUcs4(U"\U0001F600");
    const QString highBmp = QString(QChar(0xFF61));
    // Each row is checked in both directions, so -0.0, written as 0, must still compare equal when
    // read back; that works because equality of doubles ignores the sign of a zero.
    const Case cases[] = {
        {json(R"({"b":1,"a":{"d":[true,null],"c":"x"}})"), QStringLiteral(R"({"a":{"c":"x","d":[true,null]},"b":1})")},
        {SyncJSON::number(3), QStringLiteral("3")},
        {SyncJSON::number(540.0), QStringLiteral("540")},
        {SyncJSON::number(-0.0), QStringLiteral("0")},
        {SyncJSON::number(1e15), QStringLiteral("1000000000000000")},
        {SyncJSON::number(0.1), QStringLiteral("0.1")},
        {SyncJSON::number(1e300), QStringLiteral("1e+300")},
        {SyncJSON::string(QStringLiteral("a\"b\\c/\n\x01")), QStringLiteral(R"("a\"b\\c\/\n\u0001")")},
        // Code-point order puts U+FF61 before U+1F600; UTF-16 order would not.
        {SyncJSON::object({{astral, SyncJSON::number(1)}, {highBmp, SyncJSON::number(2)}}),
         QStringLiteral("{\"%1\":2,\"%2\":1}").arg(highBmp, astral)},
        // A lone surrogate has no UTF-8 form: it is escaped so that it survives the bytes.
        {SyncJSON::string(QString(QChar(0xD800)) + u'x'), QStringLiteral(R"("\ud800x")")},
        // Qt's reader drops a U+FEFF written raw at the start of a string: escaped there only.
        {SyncJSON::object({{QString(QChar(0xFEFF)), SyncJSON::string(QString(QChar(0xFEFF)) + u'a' + QChar(0xFEFF))}}),
         QStringLiteral("{\"\\ufeff\":\"\\ufeffa\uFEFF\"}")},
    };
    for (const Case& c : cases) {
        const auto written = c.value.jsonString();
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(*written, c.expected);
        // Several cases are bare numbers or texts. The brackets make each a JSON text with a list
        // at its root, and value(0) takes the element out again.
        const auto reread = SyncJSON::parse(QByteArray("[") + written->toUtf8() + "]");
        ASSERT_TRUE(reread.has_value()) << written->toStdString();
        EXPECT_EQ(reread->toArray().value(0), c.value) << written->toStdString();
    }
    // JSON has no form for NaN or infinity, so there is no text at all, and one such number deep
    // inside a list is enough to lose the text of the whole value.
    EXPECT_FALSE(SyncJSON::number(std::nan("")).jsonString().has_value());
    EXPECT_FALSE(SyncJSON::array({SyncJSON::number(INFINITY)}).jsonString().has_value());
    // Comparing UTF-16 units would give the opposite sign here. The second check fixes the order
    // of a text and a longer one that starts with it: the shorter comes first.
    EXPECT_LT(compareCodePoints(highBmp, astral), 0);
    EXPECT_LT(compareCodePoints(QStringLiteral("ab"), QStringLiteral("abc")), 0);
}

// The coordinator takes a text it has just written back as the value it wrote, without parsing
// it again: reading canonical text must give an equal value for every finite number and text.
TEST(SyncJsonTest, CanonicalTextOfRandomValuesReadsBackEqual)
{
    // The fixed seed gives the same values in every run, so a failing round can be repeated.
    QRandomGenerator rng(3217);
    // The set mixes characters that need an escape with ones that do not. The halves 0xD83D and
    // 0xDE00 are drawn separately, so a text may hold a whole pair, a lone half or the two in the
    // wrong order.
    const char16_t alphabet[] = {u'a', u'Z', u'0', u' ', u'"', u'\\', u'/', u'\n', u'\t', 0x01, 0x1F, 0x7F,
                                 0xE9, 0x2013, 0xFF61, 0xD83D, 0xDE00, 0xFFFD};
    for (int round = 0; round < 2000; ++round) {
        double number = 0;
        // Random bits reach every exponent, from subnormals to the largest doubles, which a random
        // number from a range would hardly do. Patterns that mean NaN or infinity are drawn again,
        // since those cannot be written.
        do {
            const quint64 bits = rng.generate64();
            std::memcpy(&number, &bits, sizeof number);
        } while (!std::isfinite(number));
        // Shifting by 11 leaves 53 bits, which a double holds exactly, so this one is a large
        // whole number; its sign changes with each round. The others are amounts in hundredths and
        // numbers close to zero.
        const double numbers[] = {number, double(qint64(rng.generate64() >> 11)) * (round % 2 ? 1 : -1),
                                  double(rng.bounded(100000)) / 100.0, rng.generateDouble() * 1e-300};
        QString text;
        // Between 0 and 11 units are added, so the empty text comes up too.
        for (int n = int(rng.bounded(12)); n > 0; --n)
            text += QChar(alphabet[rng.bounded(int(std::size(alphabet)))]);
        SyncJSON::Array elements;
        for (double value : numbers)
            elements.append(SyncJSON::number(value));
        elements.append(SyncJSON::string(text));
        // The text is used as a key and as a list element, so both places have to escape it in a
        // way that reads back.
        const SyncJSON value = SyncJSON::array({SyncJSON::object({{text, SyncJSON::array(elements)}})});
        const auto written = value.jsonString();
        ASSERT_TRUE(written.has_value());
        const auto reread = SyncJSON::parse(written->toUtf8());
        ASSERT_TRUE(reread.has_value()) << written->toStdString();
        ASSERT_EQ(*reread, value) << written->toStdString();
        // Equal values must also give the same text again; comparing the values alone would miss a
        // text that changes at every writing.
        ASSERT_EQ(reread->jsonString(), written);
    }
}

TEST(SyncJsonTest, ParseRefusesNestingPastTheLimitAndNonJson)
{
    // 64 nested lists are read and 65 are not, so the limit itself still counts as allowed.
    EXPECT_FALSE(SyncJSON::parse(QByteArray(65, '[') + QByteArray(65, ']')).has_value());
    EXPECT_TRUE(SyncJSON::parse(QByteArray(64, '[') + QByteArray(64, ']')).has_value());
    EXPECT_FALSE(SyncJSON::parse("{\"a\":").has_value());
}

TEST(SyncDocumentTest, EncodedIsSortedCompactAndReadsBack)
{
    // The parts are put in against the sorted order, "value" before "cleared" and z before a, so
    // the expected text shows that the order does not depend on how the document was built.
    SyncDocument document;
    SyncRecord record;
    record.created = {1, QStringLiteral("B")};
    record.modified = {7, QStringLiteral("B")};
    // The deletion at tick 9 is later than the modification at tick 7. A record keeps both stamps
    // along with its fields, and decode accepts that.
    record.deleted = SyncStamp{9, QStringLiteral("A")};
    record.fields.emplace(QStringLiteral("value"), SyncField{json(R"({"z":1,"a":[1.5]})"), {3, QStringLiteral("B")}});
    // A field without a value stands for a cleared one. It keeps its stamp and is written without
    // a "value" member, which differs from a field that holds null.
    record.fields.emplace(QStringLiteral("cleared"), SyncField{std::nullopt, {7, QStringLiteral("B")}});
    document.records.emplace(QStringLiteral("savedSchedule"), record);
    const auto bytes = document.encoded();
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(bytes.value(),
              QByteArray(R"({"formatVersion":1,"records":{"savedSchedule":{"created":{"device":"B","tick":1},)"
                         R"("deleted":{"device":"A","tick":9},"fields":{"cleared":{"stamp":{"device":"B","tick":7}},)"
                         R"("value":{"stamp":{"device":"B","tick":3},"value":{"a":[1.5],"z":1}}},)"
                         R"("modified":{"device":"B","tick":7}}}})"));
    const auto back = SyncDocument::decode(bytes.value(), SyncDocument::kMaximumRemoteBytes);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), document);

    // The number sits inside a field of a copy, so the failure has to come up from the value
    // through the record to the document, as a failure with a text of its own.
    SyncDocument infinite = document;
    infinite.records.at(QStringLiteral("savedSchedule")).fields.at(QStringLiteral("value")).value = SyncJSON::number(NAN);
    ASSERT_FALSE(infinite.encoded().ok());
    EXPECT_EQ(infinite.encoded().failure().kind(), SyncFailure::Case::message);
}

// A device keeps the texts of the records it last wrote (and their list elements) and reuses
// them for unchanged ones: the result is the same text, and the same snapshot, as made from the
// whole document, through captures, merges, deletions, promotions and a write that fails on a
// number that is not finite.
TEST(SyncDocumentTest, EncodedWithKeptRecordTextsIsTheSameText)
{
    // One set of kept texts serves every call below. What a call leaves in it is the starting
    // point of the next, so moving or dropping a call changes what is tested.
    SyncRecordTexts texts;
    SyncDocument local;
    SyncDocument other;
    // The plain calls without the texts give the expected result. A failed ASSERT leaves only this
    // lambda, and the test goes on with the next step.
    const auto same = [&](const SyncDocument& document) {
        // The snapshot goes first, as the write-back takes it: the encoding after it must still
        // see every changed record.
        ASSERT_EQ(document.snapshot(texts), document.snapshot());
        const auto whole = document.encodedUncapped();
        const auto reused = document.encodedUncapped(texts);
        // Both ways must also agree on failure: for the broken document below neither gives bytes,
        // and there is no text to compare.
        ASSERT_EQ(whole.ok(), reused.ok());
        if (whole) {
            ASSERT_EQ(reused.value().toStdString(), whole.value().toStdString());
        }
    };
    // The escapes stand in a raw string, so they reach the JSON parser as written and become é, a
    // slash and an emoji there. The writer chooses its own form for them.
    const QString tasks = QStringLiteral(R"({"todoItems":[{"id":"%1","title":"A \u00e9 \/ \ud83d\ude00"},{"id":"%2","title":"B"}],"savedSchedule":{"choices":[]}})")
                              .arg(uuid(1), uuid(2));
    ASSERT_TRUE(local.capture(roots(qPrintable(tasks)), QStringLiteral("A"), true, atMillis(1000)));
    same(local);
    same(local);  // everything reused
    // The promotion follows two rounds that have filled the kept texts with the baseline's
    // records, so a text that no longer fits its record would show in the next round.
    ASSERT_TRUE(local.promoteBaseline(QStringLiteral("A"), atMillis(2000)));
    same(local);
    // Task 1 is renamed, task 2 is gone and task 3 is new, so kept, changed, deleted and added
    // list elements all meet the same kept texts.
    const QString edited = QStringLiteral(R"({"todoItems":[{"id":"%1","title":"A2"},{"id":"%3","title":"C"}]})")
                               .arg(uuid(1), uuid(3));
    ASSERT_TRUE(local.capture(roots(qPrintable(edited)), QStringLiteral("A"), false, atMillis(3000)));
    same(local);
    // The other device captures the original tasks at 2500, between the promotion and the edit on
    // this device, so the merge has to combine two different histories of the same records.
    ASSERT_TRUE(other.capture(roots(qPrintable(tasks)), QStringLiteral("B"), false, atMillis(2500)));
    const auto merged = local.merged(other);
    ASSERT_TRUE(merged);
    same(merged.value());
    // Going back to the local document right after the merged one means that the kept texts now
    // come from another document; they may be reused only where the records really are the same.
    same(local);
    // An empty document has no record to reuse or to keep, and the local one after it must still
    // come out whole.
    SyncDocument empty;
    same(empty);
    same(local);
    SyncDocument broken = local;
    // The first field of the first record gets a number that cannot be written, so the write stops
    // while the kept texts are in use. The round after it shows that the failed write left nothing
    // wrong in them.
    broken.records.begin()->second.fields.begin()->second.value = SyncJSON::number(INFINITY);
    same(broken);
    same(local);
}

TEST(SyncDocumentTest, SizeCapAcceptsExactlyTheLimitBothWays)
{
    SyncDocument document;
    SyncRecord record;
    record.fields.emplace(QStringLiteral("value"), SyncField{SyncJSON::string(QString()), {}});
    document.records.emplace(QStringLiteral("savedSchedule"), record);
    // The size with an empty text is the fixed part. Each x then adds exactly one byte, as it
    // needs no escape, so the filler length sets the total to the byte.
    const qint64 bare = document.encoded().value().size();
    auto& value = document.records.at(QStringLiteral("savedSchedule")).fields.at(QStringLiteral("value")).value;

    // The filler is 900000 minus the bare size, which makes the document exactly as large as the
    // limit; that must pass when writing and when reading.
    value = SyncJSON::string(QString(int(900000 - bare), u'x'));
    const auto exact = document.encoded();
    ASSERT_TRUE(exact.ok());
    EXPECT_EQ(exact.value().size(), 900000);
    EXPECT_TRUE(SyncDocument::decode(exact.value(), 900000).ok());

    // One more byte is over the limit, and the writer reports the size as the cause instead of
    // giving a text.
    value = SyncJSON::string(QString(int(900001 - bare), u'x'));
    ASSERT_FALSE(document.encoded().ok());
    EXPECT_EQ(document.encoded().failure().kind(), SyncFailure::Case::tooLarge);
    // The writer without the cap provides the 900001 bytes that encoded refuses to give, so that
    // the reader can be tested with a text whose only fault is its size.
    const QByteArray over = document.encodedUncapped().value();
    EXPECT_EQ(failureOf(over, 900000), SyncFailure::Case::tooLarge);
    // Size is checked before parsing: 900001 bytes of garbage are too large, 900000 invalid.
    EXPECT_EQ(failureOf(QByteArray(900001, '['), 900000), SyncFailure::Case::tooLarge);
    // With one byte less the size check lets the same garbage through, and it fails in parsing
    // instead.
    EXPECT_EQ(failureOf(QByteArray(900000, '['), 900000), SyncFailure::Case::invalidData);
    // The limit belongs to the call and not to the format: the oversized text is read once the
    // caller allows more.
    EXPECT_TRUE(SyncDocument::decode(over, std::numeric_limits<qint64>::max()).ok());
}

TEST(SyncDocumentTest, DecodeRefusesBadShapesKeysAndTicks)
{
    // The identifier in a record key is in lower case, while the id in the fields may be in either
    // case; the refused and accepted cases below use both forms.
    const QString lower = uuid(7).toLower();
    const QString tagKey = QStringLiteral("todoTags/items/") + lower;
    // This is two below the largest 64-bit value, 9223372036854775807. A tick of ...805 is
    // accepted below and one of ...806 is refused.
    const QString maxTick = QStringLiteral("9223372036854775805");
    // The identifier with its first letter in full width: it lowers to a letter outside ASCII.
    QString wide = uuid(7);
    // Finds the first letter of the identifier. The replacement needs uuid(7) to contain one of A
    // to F, as indexOf would give -1 otherwise.
    const qsizetype letter = wide.indexOf(QRegularExpression(QStringLiteral("[A-F]")));
    // 0xFF21 is the full-width A, so the offset keeps the letter: a C, for example, becomes
    // 0xFF23. Lowering it gives another full-width letter, never the ASCII one that the key holds.
    wide[letter] = QChar(char16_t(0xFF21 + (wide[letter].unicode() - u'A')));
    struct Case {
        const char* name;
        QByteArray data;
        SyncFailure::Case expected;
    };
    // Rows made with oneRecord depart from a valid record in the point they name. The tick rows
    // sit next to the bound: created at 6 against modified at 5, and a field stamped 6 in a record
    // modified at 5. Both versions other than 1, also the lower 0, are reported as a newer format,
    // but a version written as 1.0 is invalid data.
    const Case cases[] = {
        {"not JSON", "{nope", SyncFailure::Case::invalidData},
        {"no records", R"({"formatVersion":1})", SyncFailure::Case::invalidData},
        {"top level array", "[]", SyncFailure::Case::invalidData},
        {"version 2", R"({"formatVersion":2,"records":{}})", SyncFailure::Case::newerFormat},
        {"version 0", R"({"formatVersion":0,"records":{}})", SyncFailure::Case::newerFormat},
        {"version as fraction", R"({"formatVersion":1.0,"records":{}})", SyncFailure::Case::invalidData},
        {"schedule with a second part", oneRecord(QStringLiteral("savedSchedule/x"), "{}"), SyncFailure::Case::invalidData},
        {"list root with only items", oneRecord(QStringLiteral("todoTags/items"), "{}"), SyncFailure::Case::invalidData},
        {"list root without items", oneRecord(QStringLiteral("todoTags/things/") + lower, idField(uuid(7))),
         SyncFailure::Case::invalidData},
        {"unknown root", oneRecord(QStringLiteral("notes"), "{}"), SyncFailure::Case::invalidData},
        {"four parts", oneRecord(tagKey + QStringLiteral("/x"), idField(uuid(7))), SyncFailure::Case::invalidData},
        {"gradebook alone", oneRecord(QStringLiteral("cs35Gradebook"), "{}"), SyncFailure::Case::invalidData},
        {"gradebook unknown member", oneRecord(QStringLiteral("cs35Gradebook/notes/x"), "{}"), SyncFailure::Case::invalidData},
        {"upper-case identifier part", oneRecord(QStringLiteral("todoTags/items/") + uuid(7), idField(uuid(7))),
         SyncFailure::Case::invalidData},
        {"identifier not a UUID", oneRecord(QStringLiteral("todoTags/items/abc"), idField(QStringLiteral("abc"))),
         SyncFailure::Case::invalidData},
        {"id of another element", oneRecord(tagKey, idField(uuid(8))), SyncFailure::Case::invalidData},
        {"id with a full-width letter", oneRecord(tagKey, idField(wide)), SyncFailure::Case::invalidData},
        {"id with a blank after it", oneRecord(tagKey, idField(uuid(7) + u' ')), SyncFailure::Case::invalidData},
        {"id missing", oneRecord(tagKey, "{}"), SyncFailure::Case::invalidData},
        {"id cleared", oneRecord(tagKey, QStringLiteral("{\"id\":{\"stamp\":%1}}").arg(stamp(1))),
         SyncFailure::Case::invalidData},
        {"id a number", oneRecord(tagKey, QStringLiteral("{\"id\":{\"stamp\":%1,\"value\":7}}").arg(stamp(1))),
         SyncFailure::Case::invalidData},
        {"grade list entry without id", oneRecord(QStringLiteral("cs35Gradebook/labScores/") + lower, "{}"),
         SyncFailure::Case::invalidData},
        {"modified past the largest tick", oneRecord(QStringLiteral("savedSchedule"), "{}", 9223372036854775806LL),
         SyncFailure::Case::invalidData},
        {"negative created", oneRecord(QStringLiteral("savedSchedule"), "{}", 5, -1), SyncFailure::Case::invalidData},
        {"created after modified", oneRecord(QStringLiteral("savedSchedule"), "{}", 5, 6), SyncFailure::Case::invalidData},
        {"negative deletion",
         oneRecord(QStringLiteral("savedSchedule"), "{}", 5, 1, QStringLiteral(",\"deleted\":%1").arg(stamp(-1))),
         SyncFailure::Case::invalidData},
        {"field later than record",
         oneRecord(QStringLiteral("savedSchedule"), QStringLiteral("{\"value\":{\"stamp\":%1}}").arg(stamp(6))),
         SyncFailure::Case::invalidData},
        {"tick written as a fraction",
         QStringLiteral(R"({"formatVersion":1,"records":{"savedSchedule":{"created":{"device":"A","tick":1.0},)"
                        R"("modified":{"device":"A","tick":1},"fields":{}}}})")
             .toUtf8(),
         SyncFailure::Case::invalidData},
        {"tick as text",
         QStringLiteral(R"({"formatVersion":1,"records":{"savedSchedule":{"created":{"device":"A","tick":"1"},)"
                        R"("modified":{"device":"A","tick":1},"fields":{}}}})")
             .toUtf8(),
         SyncFailure::Case::invalidData},
        {"tick past 64 bits",
         QStringLiteral(R"({"formatVersion":1,"records":{"savedSchedule":{"created":{"device":"A","tick":1},)"
                        R"("modified":{"device":"A","tick":9223372036854775808},"fields":{}}}})")
             .toUtf8(),
         SyncFailure::Case::invalidData},
        {"field not an object", oneRecord(QStringLiteral("savedSchedule"), "{\"value\":3}"), SyncFailure::Case::invalidData},
        {"deep nesting", QByteArray(R"({"formatVersion":1,"records":{},"x":)") + QByteArray(100000, '['),
         SyncFailure::Case::invalidData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The kind is compared and not just the refusal, since a newer format and a damaged file
        // give the user different messages.
        EXPECT_EQ(failureOf(c.data), c.expected);
    }

    struct Valid {
        const char* name;
        QByteArray data;
    };
    // These are the near neighbours of refused rows: an upper-case id under a lower-case key,
    // entries of a grade map, which need no id while those of a grade list do, and a deletion at
    // 99 in a record modified at 5, as a deletion may be later than the modification.
    const Valid valid[] = {
        {"lower part, upper id", oneRecord(tagKey, idField(uuid(7)))},
        {"lower part, lower id", oneRecord(tagKey, idField(lower))},
        {"grade map entry needs no id", oneRecord(QStringLiteral("math27Gradebook/assessmentScores/final"), "{}")},
        {"any gradebook with any grade list", oneRecord(QStringLiteral("philosophy001TGradebook/labScores/") + lower,
                                                        idField(uuid(7)))},
        {"gradebook meta", oneRecord(QStringLiteral("econ001Gradebook/meta"), "{}")},
        {"baseline ticks", oneRecord(QStringLiteral("savedSchedule"), "{}", 0, 0)},
        {"largest tick",
         QStringLiteral(R"({"formatVersion":1,"records":{"savedSchedule":{"created":{"device":"A","tick":%1},)"
                        R"("modified":{"device":"A","tick":%1},"deleted":{"device":"A","tick":%1},"fields":{}}}})")
             .arg(maxTick)
             .toUtf8()},
        {"deletion after modification",
         oneRecord(QStringLiteral("savedSchedule"), "{}", 5, 1, QStringLiteral(",\"deleted\":%1").arg(stamp(99)))},
        {"unknown members ignored", R"({"formatVersion":1,"records":{},"extra":[1,2]})"},
    };
    for (const Valid& v : valid) {
        SCOPED_TRACE(v.name);
        EXPECT_TRUE(SyncDocument::decode(v.data, SyncDocument::kMaximumRemoteBytes).ok());
    }
}

// A field holding null is written as "value": null and a cleared one without "value": each reads
// back as it was written, so planner data holding null is not recorded again at every capture.
TEST(SyncDocumentTest, NullValuesAndClearedFieldsReadBackAsWritten)
{
    // The one stamp fills every %1. The "deleted" member is null on purpose: it has to read as no
    // deletion, unlike a field's null, which is a value.
    const QByteArray data = QStringLiteral(
                                R"({"formatVersion":1,"records":{"savedSchedule":{"created":%1,"modified":%1,)"
                                R"("deleted":null,"fields":{"a":{"stamp":%1,"value":null},"b":{"stamp":%1},)"
                                R"("c":{"stamp":%1,"value":[null,{"n":null}]}}}}})")
                                .arg(stamp(1))
                                .toUtf8();
    const auto document = SyncDocument::decode(data, SyncDocument::kMaximumRemoteBytes);
    ASSERT_TRUE(document.ok());
    const SyncRecord& record = document.value().records.at(QStringLiteral("savedSchedule"));
    EXPECT_FALSE(record.deleted.has_value());
    // The expected side is an optional that holds null. An empty optional would mean a cleared
    // field, which is what the next line expects for the field without the member.
    EXPECT_EQ(record.fields.at(QStringLiteral("a")).value, std::optional<SyncJSON>(SyncJSON::null()));
    EXPECT_FALSE(record.fields.at(QStringLiteral("b")).value.has_value());
    EXPECT_EQ(text(*record.fields.at(QStringLiteral("c")).value), QStringLiteral(R"([null,{"n":null}])"));
    // The record has three fields but only two values: the null and the list count, the cleared
    // field does not.
    EXPECT_EQ(record.values().size(), 2u);
    // Writing and reading once more shows that the writer keeps the difference between null and
    // cleared, which the hand-made text alone could not show.
    const auto again = SyncDocument::decode(document.value().encoded().value(), SyncDocument::kMaximumRemoteBytes);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), document.value());

    // Roots with null where the planner can hold it: a whole root, a list element's member and a
    // grade-map entry. Once recorded and read back, the same roots change nothing.
    const QString withNulls
        = QStringLiteral(R"({"savedSchedule":null,"todoItems":[{"id":"%1","title":"A","dueDate":null}],)"
                         R"("cs35Gradebook":{"standardStates":{"3":null},"targetLetter":null}})")
              .arg(uuid(1));
    // Recording the nulls has to work the same for a baseline capture and for an ordinary one.
    for (const bool baseline : {true, false}) {
        SyncDocument captured;
        ASSERT_TRUE(captured.capture(roots(qPrintable(withNulls)), QStringLiteral("A"), baseline, atMillis(1000)));
        // The comparison below runs on the document that was read back, not on the captured one,
        // because a null lost in the bytes would only show there.
        const auto reread = SyncDocument::decode(captured.encoded().value(), SyncDocument::kMaximumRemoteBytes);
        ASSERT_TRUE(reread.ok());
        EXPECT_EQ(reread.value(), captured);
        const auto changes = reread.value().changesFrom(roots(qPrintable(withNulls)));
        ASSERT_TRUE(changes.ok());
        // Any key listed here would be recorded as an edit at each capture although the user
        // changed nothing; the message prints those keys.
        EXPECT_TRUE(changes.value().isEmpty()) << changes.value().changedKeys.join(u' ').toStdString();
        const SyncJSON::Object snapshot = reread.value().snapshot();
        const SyncJSON::Object wanted = roots(qPrintable(withNulls));
        for (const char* key : {"savedSchedule", "todoItems"}) {
            // The texts are compared instead of the values, so a failure prints readable JSON.
            EXPECT_EQ(text(snapshot.at(QLatin1StringView(key))).toStdString(),
                      text(wanted.at(QLatin1StringView(key))).toStdString());
        }
    }
}

TEST(SyncSchemaTest, PartsUnescapeInOrderAndKeepEmptyParts)
{
    struct Case {
        QString key;
        QStringList parts;
    };
    // "~01" shows why the order matters: undoing ~1 before ~0 gives "~1", while the reverse order
    // would first make "~1" and then turn that into a slash. The empty key has one empty part, not
    // none, and "~2x" stays as it is because it is no escape.
    const Case cases[] = {
        {QStringLiteral("a~1b/c~0d"), {QStringLiteral("a/b"), QStringLiteral("c~d")}},
        {QStringLiteral("~01"), {QStringLiteral("~1")}},
        {QString(), {QString()}},
        {QStringLiteral("a//b"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("~2x"), {QStringLiteral("~2x")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SyncSchema::parts(c.key), c.parts) << c.key.toStdString();
    }
    // Parts that contain a slash, a tilde, something that looks like an escape, or nothing at all
    // must survive being joined and split again; an unescaped slash would give one part too many.
    const QStringList odd{QStringLiteral("a/~b"), QStringLiteral("~1"), QString()};
    EXPECT_EQ(SyncSchema::parts(SyncSchema::key(odd)), odd);
}

// A copy read with the records of another copy at hand takes those whose text it holds byte for
// byte (sharing their fields), reads the others, and is the same document either way.
TEST(SyncDocumentTest, DecodeTakesKnownRecordsOnlyWhereTheTextIsTheSame)
{
    // The three tasks and the schedule give four records to take from.
    const QString tasks = QStringLiteral(R"({"todoItems":[{"id":"%1","title":"A \u00e9 \ud83d\ude00"},)"
                                         R"({"id":"%2","title":"B"},{"id":"%3","title":"C"}],"savedSchedule":{"choices":[]}})")
                              .arg(uuid(1), uuid(2), uuid(3));
    SyncDocument local;
    ASSERT_TRUE(local.capture(roots(qPrintable(tasks)), QStringLiteral("A"), false, atMillis(1000)));
    SyncRecordTexts texts;
    // Encoding is what fills the kept texts; only after it can known() offer a text for every
    // record, which the size check confirms.
    ASSERT_TRUE(local.encodedUncapped(texts));
    const auto known = texts.known();
    ASSERT_EQ(known->size(), qsizetype(local.records.size()));

    // Another device renames one task, removes one and adds one.
    SyncDocument remote = local;
    const QString edited = QStringLiteral(R"({"todoItems":[{"id":"%1","title":"A \u00e9 \ud83d\ude00"},)"
                                          R"({"id":"%2","title":"B2"},{"id":"%4","title":"D"}],"savedSchedule":{"choices":[]}})")
                               .arg(uuid(1), uuid(2), uuid(4));
    // The capture runs on a copy of the local document, so the records it does not touch stay
    // equal to the local ones and have the same text.
    ASSERT_TRUE(remote.capture(roots(qPrintable(edited)), QStringLiteral("B"), false, atMillis(2000)));
    const QByteArray canonical = remote.encoded().value();
    // The same document laid out otherwise is read by Qt's reader, which takes nothing known.
    QByteArray spaced = canonical;
    // Blanks are added only between a key and the object after it, so the content is unchanged
    // while the bytes no longer match the canonical form.
    spaced.replace("\":{", "\": {");

    for (const QByteArray& bytes : {canonical, spaced}) {
        // Reading without the known records gives the reference: the shortcut may change how a
        // record is obtained, but never what it holds.
        const auto plain = SyncDocument::decode(bytes, SyncDocument::kMaximumRemoteBytes);
        const auto read = SyncDocument::decode(bytes, SyncDocument::kMaximumRemoteBytes, known.get());
        ASSERT_TRUE(plain.ok());
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read.value(), plain.value());
        EXPECT_EQ(read.value().encoded().value().toStdString(), canonical.toStdString());
        // Of the five records in the remote document two can be taken, the schedule and task 1.
        // Task 2 has a new title, task 3 is still there but carries a deletion, and task 4 is
        // unknown to the local copy.
        int taken = 0;
        for (const auto& [key, record] : read.value().records) {
            const auto mine = local.records.find(key);
            // The end check has to come before the comparison, which reads through the iterator;
            // the added task has no local record.
            const bool same = bytes == canonical && mine != local.records.end() && mine->second == record;
            // Both directions are tested: an unchanged record must share its fields with the local
            // one, and any other must not. Where there is no local record, an empty set of fields
            // stands in for it.
            EXPECT_EQ(record.fields.sharesWith(mine == local.records.end() ? SyncFields() : mine->second.fields), same)
                << key.toStdString();
            taken += same;
        }
        // The schedule and the task left as it was; not the renamed, removed or added ones.
        EXPECT_EQ(taken, bytes == canonical ? 2 : 0);
    }

    // A record cut short where a known one goes on is no record: the text is refused as before.
    QByteArray cut = canonical;
    // The quoted name takes 15 bytes and the colon one, so cutting after 20 leaves four bytes of
    // the record. That beginning is the same as the known record's, and the reader must not
    // complete the rest from there.
    cut.truncate(cut.indexOf("\"savedSchedule\"") + 20);
    EXPECT_FALSE(SyncDocument::decode(cut, SyncDocument::kMaximumRemoteBytes, known.get()).ok());
}

// Comparing roots against a document with the record texts at hand remembers which unchanged
// elements hold their records' fields; the answer is the plain comparison's, every time, also
// for records changed since and for an element that does not hold its record's fields.
TEST(SyncDocumentTest, ChangesFromWithRecordTextsAnswersAsWithout)
{
    const QString tasks = QStringLiteral(R"({"todoItems":[{"id":"%1","title":"A"},{"id":"%2","title":"B"},)"
                                         R"({"id":"%3","title":"C"}]})")
                              .arg(uuid(1), uuid(2), uuid(3));
    SyncDocument document;
    ASSERT_TRUE(document.capture(roots(qPrintable(tasks)), QStringLiteral("A"), false, atMillis(1000)));
    // A field that the snapshot's element cannot hold (a pack that is not an object is dropped).
    SyncRecord& third = document.records.at(QStringLiteral("todoItems/items/") + uuid(3).toLower());
    // The field takes the record's own modified stamp, so it is not later than its record.
    third.fields.insert_or_assign(QStringLiteral("_completion"), SyncField{SyncJSON::number(5), third.modified});

    SyncRecordTexts texts;
    // The snapshot is taken once and then compared with every document below. It comes before the
    // encoding, and both work on the same kept texts.
    const SyncJSON::Object snapshot = document.snapshot(texts);
    ASSERT_TRUE(document.encodedUncapped(texts));

    SyncDocument renamed = document;
    const QString edited = QStringLiteral(R"({"todoItems":[{"id":"%1","title":"A"},{"id":"%2","title":"B2"}]})")
                               .arg(uuid(1), uuid(2));
    // Task 2 gets another title and task 3 is missing, so this copy differs from the snapshot in
    // records whose texts were kept from the first document.
    ASSERT_TRUE(renamed.capture(roots(qPrintable(edited)), QStringLiteral("A"), false, atMillis(2000)));

    // Puts the changed keys before the bar and the removed ones after it, so that one comparison
    // covers both lists, and a failed comparison gives a text that no list of keys would give.
    const auto keys = [](const SyncResult<SyncDocument::CapturedChanges>& changes) {
        return changes ? changes.value().changedKeys.join(u' ') + u'|' + changes.value().removedKeys.join(u' ')
                       : QStringLiteral("failed");
    };
    // The repeated document uses what the first pass remembered. The renamed one must not be
    // answered from it where its records differ, and the last pass shows that the renamed one left
    // nothing wrong behind.
    for (const SyncDocument* against : {&document, &document, &renamed, &document}) {
        const QString plain = keys(against->changesFrom(snapshot));
        EXPECT_EQ(keys(against->changesFrom(snapshot, &texts)).toStdString(), plain.toStdString());
    }
    // Task 3 counts as changed because its record holds the number 5 that the snapshot's element
    // lacks. Nothing follows the bar, as no record is missing from the snapshot.
    EXPECT_EQ(keys(document.changesFrom(snapshot)), QStringLiteral("todoItems/items/") + uuid(3).toLower() + u'|');
}
