// The one-pass reader of canonical documents against Qt's reader: whatever it accepts must read
// exactly as Qt reads it (every string unit, every number to the bit, every tick), and what it
// is unsure of it must leave to Qt's reader.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "sync/model/sync_document.h"
#include "sync/model/sync_document_reader.h"
#include "sync_fixtures.h"

using namespace synctest;

namespace {

// Bit for bit: the sign of a zero and the kind of every value count.
bool same(const SyncJSON& a, const SyncJSON& b)
{
    // Settled first, because the switch goes by the kind of a alone and reads b through the same
    // accessor; a number against a text of the same digits is a difference.
    if (a.kind() != b.kind())
        return false;
    // Arrays and objects recurse, so one differing value at any depth makes the whole comparison
    // false.
    switch (a.kind()) {
    case SyncJSON::Kind::number:
        // Equality alone holds for 0.0 and -0.0, so the sign bit is compared as well: a reader
        // that turned -0.0 into 0 would fail here.
        return a.toNumber() == b.toNumber() && std::signbit(a.toNumber()) == std::signbit(b.toNumber());
    case SyncJSON::Kind::string:
        return a.toString() == b.toString();
    case SyncJSON::Kind::array:
        // The sizes must be compared before std::equal, which gets no end for the second range and
        // would read past b's last element if b were shorter.
        return a.toArray().size() == b.toArray().size()
               && std::equal(a.toArray().begin(), a.toArray().end(), b.toArray().begin(), same);
    case SyncJSON::Kind::object:
        // Entries are compared in step, the first of a with the first of b, so a key that differs
        // at one position is enough to fail; the size check keeps the walk inside b.
        return a.toObject().size() == b.toObject().size()
               && std::equal(a.toObject().begin(), a.toObject().end(), b.toObject().begin(),
                             [](const auto& x, const auto& y) { return x.first == y.first && same(x.second, y.second); });
    default:
        // The kinds left over carry no number, text or nested value, so plain equality is already
        // exact for them.
        return a == b;
    }
}

// Gives a number only where Qt holds the value as a 64-bit integer. A missing member, a text or a
// value that Qt keeps as a double gives nullopt, which compares unequal to every tick and version.
std::optional<qint64> integerOf(const QJsonValue& value)
{
    const QVariant variant = value.toVariant();
    return variant.typeId() == QMetaType::LongLong ? std::optional(variant.toLongLong()) : std::nullopt;
}

// Requires exactly the two members, so a stamp with an extra one does not pass. The isString check
// matters for an empty device name: toString gives an empty text for a number or a missing member
// too, and that would look like a match.
bool sameStamp(const SyncStamp& stamp, const QJsonValue& json)
{
    const QJsonObject object = json.toObject();
    return object.size() == 2 && object.value(QStringLiteral("device")).toString() == stamp.device
           && object.value(QStringLiteral("device")).isString()
           && integerOf(object.value(QStringLiteral("tick"))) == stamp.tick;
}

// Where the document that the one-pass reader made differs from Qt's reading of the same text;
// empty when they agree.
QString difference(const SyncDocument& read, const QByteArray& text)
{
    // Qt's reading is the reference, so a text that Qt refuses is a difference in itself: the
    // one-pass reader must not accept more than Qt does.
    QJsonParseError error{};
    const QJsonDocument qt = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("Qt's reader refuses the text: ") + error.errorString();
    const QJsonObject root = qt.object();
    // A root that is not an object becomes an empty one here, and its size of 0 is reported as a
    // difference like that of any other wrong root.
    if (root.size() != 2 || integerOf(root.value(QStringLiteral("formatVersion"))) != read.formatVersion)
        return QStringLiteral("root");
    const QJsonObject records = root.value(QStringLiteral("records")).toObject();
    // With equal counts, finding each record of the one side on the other is enough below; no
    // second walk over Qt's records is needed to notice one that was left out.
    if (qsizetype(read.records.size()) != records.size())
        return QStringLiteral("record count");
    // A key that Qt does not have gives an empty object, whose missing stamps then fail the first
    // comparison.
    for (const auto& [key, record] : read.records) {
        const QJsonObject json = records.value(key).toObject();
        const QJsonValue deleted = json.value(QStringLiteral("deleted"));
        // The size check catches members that the reader passed over: created, modified and fields
        // make 3, and a deletion makes 4. A "deleted" of null is not undefined, so it counts as
        // present here.
        if (!sameStamp(record.created, json.value(QStringLiteral("created")))
            || !sameStamp(record.modified, json.value(QStringLiteral("modified")))
            || record.deleted.has_value() != !deleted.isUndefined()
            || (record.deleted && !sameStamp(*record.deleted, deleted)) || json.size() != 3 + (record.deleted ? 1 : 0))
            return QStringLiteral("stamps of ") + key;
        const QJsonObject fields = json.value(QStringLiteral("fields")).toObject();
        // The same reasoning as for the records: equal counts, then a lookup by name, prove that
        // the two sets of fields are the same.
        if (qsizetype(record.fields.size()) != fields.size())
            return QStringLiteral("field count of ") + key;
        for (const auto& [name, field] : record.fields) {
            const QJsonObject fieldJson = fields.value(name).toObject();
            const QJsonValue value = fieldJson.value(QStringLiteral("value"));
            // The equality reads as a disagreement: has_value and isUndefined are opposites when
            // both readers agree. A field with a value needs the member, a cleared one must lack
            // it, and a null member counts as a value.
            if (!sameStamp(field.stamp, fieldJson.value(QStringLiteral("stamp")))
                || field.value.has_value() == value.isUndefined())
                return QStringLiteral("field ") + name + QStringLiteral(" of ") + key;
            // Qt's value is converted to SyncJSON first, so that both sides go through the strict
            // comparison and both can be printed in the same form.
            if (field.value && !same(*field.value, SyncJSON::fromQJsonValue(value)))
                return QStringLiteral("value of ") + name + QStringLiteral(": ") + synctest::text(*field.value)
                       + QStringLiteral(" against ") + synctest::text(SyncJSON::fromQJsonValue(value));
        }
    }
    return {};
}

QByteArray documentWith(const QByteArray& value)
{
    // Members stand in sorted order without blanks, as the writer puts them, so the inserted value
    // is the only thing that can depart from the canonical form. The value is pasted in as raw
    // JSON text and need not be valid.
    return R"({"formatVersion":1,"records":{"todoTags/items/abcdef00-0000-4000-8000-000000000001":{"created":)"
           R"({"device":"A","tick":5},"fields":{"id":{"stamp":{"device":"A","tick":5},"value":)"
           + value + R"(}},"modified":{"device":"A","tick":5}}}})";
}

}  // namespace

// Documents that the writer makes from values of every kind are read in one pass, and read as
// Qt reads them: the fast path is taken for what devices write, and it agrees.
TEST(SyncDocumentReader, ReadsWhatTheWriterWritesAsQtReadsIt)
{
    // The two lone surrogates and the delete character are appended as single units, since a
    // literal cannot hold half a pair.
    const QString text = QStringLiteral("Plain, \"quoted\", back\\slash, /, tab\t, line\n, \x01\x1f, é, 漢字, 😀, ")
                         + QChar(0xD800) + QStringLiteral(" lone ") + QChar(0xDFFF) + QChar(0x7F);
    SyncJSON::Object values;
    values[QStringLiteral("text")] = SyncJSON::string(text);
    SyncJSON::Array numbers;
    // The extremes are the smallest subnormal, 4.9e-324, and the largest finite double.
    // 9007199254740993.0 lies one past 2^53 and is already 9007199254740992 as a double, so it is
    // that neighbour that has to survive.
    for (const double n : {0.0, 1.0, -1.0, 0.1, -2.5, 1e-300, 4.9e-324, 1.7976931348623157e308, 9007199254740993.0,
                           123456789012345678.0, 3.0e15, 810000000.123, -1e21})
        numbers.append(SyncJSON::number(n));
    values[QStringLiteral("numbers")] = SyncJSON::array(numbers);
    // The last two keys tell the orders apart: U+FFFD comes before the emoji by code point, but
    // after it by UTF-16 unit, as the emoji starts with 0xD83D. The object and the text that are
    // empty cover values with nothing between their delimiters.
    values[QStringLiteral("nested")] = SyncJSON::object(
        {{QStringLiteral("b"), SyncJSON::boolean(false)},
         {QStringLiteral("a"), SyncJSON::array({SyncJSON::boolean(true), SyncJSON::object({})})},
         {QStringLiteral("😀"), SyncJSON::string({})},
         {QString(QChar(0xFFFD)), SyncJSON::number(2)}});
    SyncDocument document;
    SyncJSON::Object roots;
    // The values travel in a member named "extra" of an ordinary tag, next to the id that makes
    // the tag a record of its own.
    roots[QStringLiteral("todoTags")] = SyncJSON::array(
        {SyncJSON::object({{QStringLiteral("id"), SyncJSON::string(uuid(1))},
                           {QStringLiteral("name"), SyncJSON::string(text)},
                           {QStringLiteral("extra"), SyncJSON::object(values)}})});
    roots[QStringLiteral("todoItems")] = SyncJSON::array(
        {SyncJSON::object({{QStringLiteral("id"), SyncJSON::string(uuid(2))},
                           {QStringLiteral("title"), SyncJSON::string(QStringLiteral("Read"))}})});
    ASSERT_TRUE(document.capture(roots, QStringLiteral("Device é 😀"), false, atMillis(1'765'000'000'000)).ok());
    // A deletion stamps a record's "deleted".
    roots[QStringLiteral("todoItems")] = SyncJSON::array({});
    // The second capture comes one millisecond later and from another device, so the document
    // holds stamps of two devices.
    ASSERT_TRUE(document.capture(roots, QStringLiteral("B"), false, atMillis(1'765'000'000'001)).ok());

    const QByteArray bytes = document.encoded().value();
    const auto read = sync_reader::readCanonical(bytes);
    // Without this check the test could pass while the fast path was never taken, because decode
    // also succeeds through Qt's reader.
    ASSERT_TRUE(read.has_value()) << bytes.constData();
    EXPECT_EQ(difference(*read, bytes), QString());
    EXPECT_EQ(*read, document);
    EXPECT_EQ(SyncDocument::decode(bytes, SyncDocument::kMaximumRemoteBytes).value(), document);
}

// Texts that differ from the writer's form in one place: each is either left to Qt's reader or
// read exactly as Qt reads it.
TEST(SyncDocumentReader, LeavesWhatItIsUnsureOfToQtsReader)
{
    // The nesting cases count the brackets around the value: the root, the records, the record,
    // its fields and the field make 5 levels. With 59 lists that is 64, which is still read; with
    // 60 it is 65, which is not.
    const struct {
        const char* name;
        QByteArray text;
        bool taken;  // whether the one-pass reader is expected to read it
    } cases[] = {
        {"escapes of every kind", documentWith(R"("\" \\ \/ \b \f \n \r \t \u00e9 \u00E9 \u0000 \ud83d\ude00")"), true},
        {"lone surrogates", documentWith(R"("\ud800 \udfff x\udc00")"), true},
        {"raw delete character", documentWith("\"a\x7f\""), true},
        {"integers", documentWith("[0,-0,7,-12,9007199254740993,9223372036854775807,-9223372036854775808]"), true},
        {"fractions and exponents", documentWith("[0.5,-2.25,1E2,1e-2,2.5e+3,4.9e-324,1.7976931348623157e308]"), true},
        {"negative zero with a fraction", documentWith("-0.0"), false},
        {"zero with an exponent", documentWith("0e5"), false},
        {"integer beyond 64 bits", documentWith("9223372036854775808"), false},
        {"number out of range", documentWith("1e400"), false},
        {"leading zero", documentWith("01"), false},
        {"null value", documentWith("null"), false},
        {"null in a list", documentWith("[1,null]"), false},
        {"keys out of order", documentWith(R"({"b":1,"a":2})"), false},
        {"a key twice", documentWith(R"({"a":1,"a":2})"), false},
        {"whitespace", documentWith(R"([1, 2])"), false},
        {"raw control character", documentWith("\"a\tb\""), false},
        // Long texts, read a block of bytes at a time: what ends a block's plain bytes is at
        // either end of a block and within one.
        {"long text, escapes and UTF-8 across blocks",
         documentWith("\"" + QByteArray(15, 'a') + R"(\")" + QByteArray(16, 'b') + "\xc3\xa9" + QByteArray(31, 'c')
                      + R"(\\)" + QByteArray(40, 'd') + "\xf0\x9f\x98\x80\""),
         true},
        {"long text, raw control character in a later block",
         documentWith("\"" + QByteArray(33, 'a') + "\x1f" + QByteArray(20, 'b') + "\""), false},
        {"long text, raw control character last in a block",
         documentWith("\"" + QByteArray(14, 'a') + "\n" + QByteArray(20, 'b') + "\""), false},
        {"long text, escape cut by the quote after 16",
         documentWith("\"" + QByteArray(16, 'a') + R"(\)" + "\"" + QByteArray(20, 'b')), false},
        {"unknown escape", documentWith(R"("\x41")"), false},
        {"short unicode escape", documentWith(R"("\u12")"), false},
        {"overlong UTF-8", documentWith("\"\xc0\xaf\""), false},
        {"encoded surrogate", documentWith("\"\xed\xa0\x80\""), false},
        {"noncharacter", documentWith("\"\xef\xbf\xbe\""), false},
        {"beyond U+10FFFF", documentWith("\"\xf4\x90\x80\x80\""), false},
        {"cut UTF-8", documentWith("\"\xe6\xbc\""), false},
        {"text after the document", documentWith("1") + " ", false},
        {"extra member", QByteArray(documentWith("1")).replace(R"("value":1)", R"("value":1,"x":2)"), false},
        {"nesting at the limit of outside JSON", documentWith(QByteArray(59, '[') + "1" + QByteArray(59, ']')), true},
        {"nesting past it", documentWith(QByteArray(60, '[') + "1" + QByteArray(60, ']')), false},
        {"tick with a fraction", QByteArray(documentWith("1")).replace(R"("tick":5},"fields")", R"("tick":5.0},"fields")"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reader is called directly and not through decode, since only its own answer shows
        // whether it took the text or left it.
        const auto read = sync_reader::readCanonical(c.text);
        EXPECT_EQ(read.has_value(), c.taken);
        // An empty answer is a correct one and leaves nothing to compare; a text that was taken
        // must agree with Qt in full, even if the expectation above failed.
        if (read) {
            EXPECT_EQ(difference(*read, c.text), QString());
        }
    }
    // What the one-pass reader leaves is still refused where the nesting check refuses it.
    EXPECT_EQ(SyncDocument::decode(documentWith(QByteArray(60, '[') + "1" + QByteArray(60, ']')), 1 << 20).failure().kind(),
              SyncFailure::Case::invalidData);
}
