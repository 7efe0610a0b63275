/*
 * Checks how blocked times travel between stored JSON text and lists, and how storing one treats
 * text it cannot read. Reading has two stages: a wrong shape or type anywhere rejects the whole
 * text, while a readable entry with values out of range is dropped on its own. decodeStrict stops
 * after the first stage and reports failure as an empty optional; decode also applies the second
 * and gives an empty list on failure. Writing applies no range check, so an entry can be written
 * that the next decode drops.
 */
#include <gtest/gtest.h>

#include "catalog/time_exclusion.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/uuid.h"
#include "support/fixtures.h"

namespace {

// The same identifier as the first default sleep period. Tests that build several elements give
// them all this id, so they also rely on decode keeping entries that share one.
const char* const kID = "AF682C4A-A0F3-4F86-BFD4-C07028F08000";

// One stored element with the given members after "id".
QString element(const char* members)
{
    // The members text goes in after a comma, so it must be non-empty and carry no leading comma
    // of its own, or the result is not valid JSON.
    return QStringLiteral("{\"id\":\"%1\",%2}").arg(QString::fromLatin1(kID), QString::fromUtf8(members));
}

}  // namespace

TEST(TimeExclusionTest, ReadsTextWrittenByOtherDevices)
{
    // As another device writes it: weekdays in no particular order, keys in declaration order.
    const QString stored = QStringLiteral(
        R"([{"id":"AF682C4A-A0F3-4F86-BFD4-C07028F08000","label":"Sleep","weekdays":[3,1,7,2,6,4,5],"startMinutes":0,"endMinutes":480},)"
        R"({"id":"0b9c3f4e-1d2a-4c5b-8e7f-9a0b1c2d3e4f","weekdays":[2,4],"startMinutes":1020,"endMinutes":1140}])");
    const auto list = TimeExclusion::decode(stored);
    ASSERT_EQ(list.size(), 2);
    // Equal although the stored weekdays are shuffled, because they are held as a set.
    EXPECT_EQ(list[0], TimeExclusion::defaultSleepPeriods()[0]);
    // Lower-case hex digits are accepted on reading, and the identifier's text form is upper case.
    EXPECT_EQ(platform::uuidText(list[1].id), QStringLiteral("0B9C3F4E-1D2A-4C5B-8E7F-9A0B1C2D3E4F"));
    EXPECT_EQ(list[1].label, std::nullopt);
    EXPECT_EQ(list[1].weekdays, (QSet<int>{2, 4}));
}

TEST(TimeExclusionTest, WholeTextFailures)
{
    // Except for "[]", these fail on shape or type, not on range: a missing member, a fractional
    // weekday or minute, a number as text, a whole number too large for 64 bits, or an identifier
    // in braces.
    const QString cases[] = {
        QString(),
        QStringLiteral("[]"),
        QStringLiteral("{}"),
        QStringLiteral("null"),
        QStringLiteral("[{"),
        // One bad element empties the whole list, the good one beside it included.
        u'[' + element(R"("weekdays":[1],"startMinutes":0,"endMinutes":60)") + u',' +
            element(R"("startMinutes":0,"endMinutes":60)") + u']',
        u'[' + element(R"("label":5,"weekdays":[1],"startMinutes":0,"endMinutes":60)") + u']',
        u'[' + element(R"("weekdays":[1.5],"startMinutes":0,"endMinutes":60)") + u']',
        u'[' + element(R"("weekdays":[1],"startMinutes":"0","endMinutes":60)") + u']',
        u'[' + element(R"("weekdays":[1],"startMinutes":0.5,"endMinutes":60)") + u']',
        u'[' + element(R"("weekdays":[1],"startMinutes":0,"endMinutes":1e20)") + u']',
        QStringLiteral(R"([{"id":"not-a-uuid","weekdays":[1],"startMinutes":0,"endMinutes":60}])"),
        QStringLiteral(R"([{"id":"{AF682C4A-A0F3-4F86-BFD4-C07028F08000}","weekdays":[1],"startMinutes":0,"endMinutes":60}])"),
    };
    for (const QString& text : cases)
        EXPECT_TRUE(TimeExclusion::decode(text).isEmpty()) << text.toStdString();
    // decode gives an empty list both for a failure and for a stored empty list; only decodeStrict
    // tells them apart. Index 5 is the good element beside the one without weekdays.
    EXPECT_FALSE(TimeExclusion::decodeStrict(cases[5]).has_value());
    EXPECT_TRUE(TimeExclusion::decodeStrict(QStringLiteral("[]")).has_value());
}

TEST(TimeExclusionTest, ValidityDropsOnlyTheBrokenEntries)
{
    // An entry is kept when it has at least one weekday, all from 1 to 7, and 0 <= start < end <=
    // 1440. So 1439 to 1440 is the last minute of the day and stays, while 600 to 600 is empty and
    // goes. The range must be judged before narrowing to 32 bits: 4294967298 would wrap to weekday
    // 2 and -4294967296 to minute 0, both of which would pass.
    const struct {
        const char* members;
        bool kept;
    } cases[] = {
        {R"("weekdays":[],"startMinutes":0,"endMinutes":60)", false},
        {R"("weekdays":[0,2],"startMinutes":0,"endMinutes":60)", false},
        {R"("weekdays":[8],"startMinutes":0,"endMinutes":60)", false},
        {R"("weekdays":[7,7],"startMinutes":0,"endMinutes":60)", true},
        {R"("weekdays":[1],"startMinutes":0,"endMinutes":1440)", true},
        {R"("weekdays":[1],"startMinutes":1439,"endMinutes":1440)", true},
        {R"("weekdays":[1],"startMinutes":1440,"endMinutes":1441)", false},
        {R"("weekdays":[1],"startMinutes":-5,"endMinutes":60)", false},
        {R"("weekdays":[1],"startMinutes":600,"endMinutes":600)", false},
        {R"("weekdays":[1],"startMinutes":600,"endMinutes":1441)", false},
        {R"("weekdays":[1],"startMinutes":1200,"endMinutes":60)", false},
        {R"("label":null,"weekdays":[1],"startMinutes":0,"endMinutes":60,"colour":"red")", true},
        // Past the int range but whole: dropped as out of range, not an unreadable list.
        {R"("weekdays":[4294967298],"startMinutes":0,"endMinutes":60)", false},
        {R"("weekdays":[1],"startMinutes":0,"endMinutes":1e10)", false},
        {R"("weekdays":[1],"startMinutes":-4294967296,"endMinutes":60)", false},
        // The largest 64-bit integer still reads as a whole number; only its entry goes.
        {R"("weekdays":[1],"startMinutes":0,"endMinutes":9223372036854775807)", false},
        {R"("weekdays":[9223372036854775807],"startMinutes":0,"endMinutes":60)", false},
    };
    for (const auto& c : cases) {
        // Each case sits between two valid entries, which must survive either way.
        const QString valid = element(R"("label":"Job","weekdays":[3],"startMinutes":600,"endMinutes":700)");
        const QString text = u'[' + valid + u',' + element(c.members) + u',' + valid + u']';
        const auto list = TimeExclusion::decode(text);
        EXPECT_EQ(list.size(), c.kept ? 3 : 2) << c.members;
        EXPECT_EQ(list.first().label, QStringLiteral("Job"));
        // The strict count stays 3 even for a dropped entry, which shows that the text was
        // readable and only the range check removed it.
        EXPECT_EQ(TimeExclusion::decodeStrict(text)->size(), 3);  // sync compares the two
    }
    // A repeated weekday is no error; the set folds 7,7 into a single 7.
    const auto twice = TimeExclusion::decode(u'[' + element(R"("weekdays":[7,7],"startMinutes":0,"endMinutes":60)") + u']');
    EXPECT_EQ(twice.first().weekdays, QSet<int>{7});
}

TEST(TimeExclusionTest, WriterShapeAndRoundTrip)
{
    EXPECT_EQ(TimeExclusion::encode({}), QStringLiteral("[]"));

    // Start 900 lies after end 800, so this entry is invalid on purpose. The expected text also
    // shows that weekdays are written in ascending order and that an absent label leaves out its
    // key instead of writing null.
    const TimeExclusion noLabel{*platform::parseUuid(QStringLiteral("0b9c3f4e-1d2a-4c5b-8e7f-9a0b1c2d3e4f")),
                                std::nullopt, {5, 2}, 900, 800};
    const QString text = TimeExclusion::encode({noLabel});
    EXPECT_EQ(text, QStringLiteral(R"([{"id":"0B9C3F4E-1D2A-4C5B-8E7F-9A0B1C2D3E4F","weekdays":[2,5],"startMinutes":900,"endMinutes":800}])"));
    // Written unvalidated, dropped at the next read.
    EXPECT_TRUE(TimeExclusion::decode(text).isEmpty());

    QList<TimeExclusion> list = TimeExclusion::defaultSleepPeriods();
    list.append(TimeExclusion{QUuid::createUuid(), QStringLiteral("Practice / \"Track\""), {2, 4, 6}, 960, 1080});
    list.append(TimeExclusion{QUuid::createUuid(), QString(), {1}, 0, 30});  // empty label is a label
    list.append(list[0]);                                                   // same id twice: both kept
    const auto back = TimeExclusion::decode(TimeExclusion::encode(list));
    EXPECT_EQ(back, list);
    // Index 3 follows the two defaults and the practice entry. Comparing with QString() alone
    // would not show what the next line does: the label is present but empty, not absent.
    EXPECT_EQ(back[3].label, QString());
    EXPECT_NE(back[3].label, std::nullopt);
}

TEST(TimeExclusionTest, DefaultSleepPeriodsAreFixed)
{
    const auto first = TimeExclusion::defaultSleepPeriods();
    // Two calls must agree on identifiers too, since equality includes them; an id created at each
    // call would fail here.
    EXPECT_EQ(first, TimeExclusion::defaultSleepPeriods());
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(platform::uuidText(first[0].id), QStringLiteral("AF682C4A-A0F3-4F86-BFD4-C07028F08000"));
    EXPECT_EQ(platform::uuidText(first[1].id), QStringLiteral("AF682C4A-A0F3-4F86-BFD4-C07028F22000"));
    // 1320 to 1440 is 22:00 to midnight. A single entry cannot cross midnight because its end must
    // be greater than its start, so the night's other part, 0 to 480, is the first entry.
    EXPECT_EQ(first[1].startMinutes, 1320);
    EXPECT_EQ(first[1].endMinutes, 1440);
    EXPECT_TRUE(first[0].isValid() && first[1].isValid());
    // The first 96 characters cover the id, the label and the sorted weekdays, and stop inside the
    // startMinutes key.
    EXPECT_EQ(TimeExclusion::encode(first).left(96),
              QStringLiteral(R"([{"id":"AF682C4A-A0F3-4F86-BFD4-C07028F08000","label":"Sleep","weekdays":[1,2,3,4,5,6,7],"startM)"));

    // Equality and hashing: identity counts, weekday order does not.
    TimeExclusion other = first[0];
    other.id = QUuid::createUuid();
    EXPECT_NE(other, first[0]);
    TimeExclusion reordered = first[0];
    reordered.weekdays = {7, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(reordered, first[0]);
    // Equal values must hash alike, so the hash may not depend on the order in which weekdays were
    // inserted.
    EXPECT_EQ(qHash(reordered), qHash(first[0]));
}

TEST(TimeExclusionTest, StoreKeepsUnreadableText)
{
    testsupport::TempDefaults temp;
    auto& store = temp.store();
    const QString key = QStringLiteral("classTimeExclusions");
    // Weekdays given as text instead of a list make the element, and with it the whole stored
    // value, unreadable.
    const QString unreadable = u'[' + element(R"("weekdays":"Mon","startMinutes":0,"endMinutes":60)") + u']';
    store.set(key, unreadable);
    // Replaces the value under the key and moves what was there to the separate unreadable key, so
    // a list this code cannot read is not lost by the write.
    TimeExclusion::store(store, key, TimeExclusion::defaultSleepPeriods());
    EXPECT_EQ(TimeExclusion::decode(store.string(key)), TimeExclusion::defaultSleepPeriods());
    EXPECT_EQ(store.string(platform::UserDefaults::unreadableKey(key)), unreadable);

    // Readable text is replaced without a copy.
    TimeExclusion::store(store, key, {});
    EXPECT_EQ(store.string(key), QStringLiteral("[]"));
    // The value just replaced was the readable default list, so the earlier copy must still be
    // there, not overwritten by it.
    EXPECT_EQ(store.string(platform::UserDefaults::unreadableKey(key)), unreadable);
}
