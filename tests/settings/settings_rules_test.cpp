// The pure rules of the reminders, blocked-times and appearance pages.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/foundation/uuid.h"
#include "settings/model/appearance_settings.h"
#include "settings/model/blocked_times.h"
#include "settings/model/reminder_settings.h"
#include "support/fixtures.h"

namespace {

namespace Reminders = ReminderSettings;
namespace B = BlockedTimes;

// leadIndex gives a position in leadChoices, counted from 0, so 15 gives 2 and 60 gives 6. A
// number that is not on the menu gives nullopt, so the menu shows no choice at all rather than a
// nearby one.
TEST(ReminderRules, LeadMenuOffersSevenChoicesAndChoosesNothingForOthers)
{
    EXPECT_EQ(Reminders::leadChoices(), (QList<int>{5, 10, 15, 20, 30, 45, 60}));
    EXPECT_EQ(Reminders::leadLabel(15), "15 minutes before");
    EXPECT_EQ(Reminders::leadIndex(15), 2);
    EXPECT_EQ(Reminders::leadIndex(60), 6);
    // 25 lies between two choices and is not rounded to 20 or 30. The last value needs more than
    // 32 bits, so the lookup is also tried with a number that an int cannot hold.
    for (const qint64 odd : {qint64(25), qint64(0), qint64(-5), qint64(1) << 40})
        EXPECT_EQ(Reminders::leadIndex(odd), std::nullopt) << odd;
}

// Covers both directions: stored hour and minute to the picker's QDateTime, and the picker's QTime
// back to the pair that is written.
TEST(ReminderRules, SummaryTimeShownAndWritten)
{
    const QTimeZone ny = testsupport::newYork();
    const QDateTime now = testsupport::nyTime(2026, 9, 9, 10, 17);
    EXPECT_EQ(Reminders::summaryPickerTime(9, 0, now, ny), testsupport::nyTime(2026, 9, 9, 9, 0));
    EXPECT_EQ(Reminders::summaryPickerTime(23, 59, now, ny).time(), QTime(23, 59));
    // Values no clock can show leave the picker on the current time.
    for (const auto& [hour, minute] : {std::pair<qint64, qint64>{30, 0}, {-1, 0}, {9, 60}, {9, -3}})
        EXPECT_EQ(Reminders::summaryPickerTime(hour, minute, now, ny), now) << hour << ":" << minute;
    // 2:30 does not exist on the spring-forward day; the next existing time is shown.
    const QDateTime springDay = testsupport::nyTime(2026, 3, 8, 12, 0);
    // On 8 March 2026 New York clocks jump from 2:00 to 3:00, so 2:30 gives 3:00 and not 3:30. The
    // result is converted to New York time before its clock time is read, so the check does not
    // depend on the zone the returned value carries.
    EXPECT_EQ(Reminders::summaryPickerTime(2, 30, springDay, ny).toTimeZone(ny).time(), QTime(3, 0));

    EXPECT_EQ(Reminders::summaryTimeWrite(QTime(18, 45)), (Reminders::SummaryTimeWrite{18, 45}));
    // A null QTime has no usable hour or minute (both read as -1), so the write falls back to 9:00
    // instead of storing them.
    EXPECT_EQ(Reminders::summaryTimeWrite(QTime()), (Reminders::SummaryTimeWrite{9, 0}));
}

TEST(ReminderRules, DemoMessagesAreTheFixedTexts)
{
    EXPECT_EQ(Reminders::demoResultMessage(true),
              "A sample notification will appear in about one second. It does not change your reminder settings.");
    EXPECT_EQ(Reminders::demoResultMessage(false), "Notifications are disabled for TamberPlan. Enable them in the iPhone "
                                           "Settings app to try the demonstration.");
}

// Builds a record for weekday 2 only, with times in minutes after midnight. Tests tell records
// apart by identifier and start, so the other fields stay the same.
TimeExclusion range(const QUuid& id, int start, int end)
{
    TimeExclusion e;
    e.id = id;
    e.weekdays = {2};
    e.startMinutes = start;
    e.endMinutes = end;
    return e;
}

TEST(BlockedTimeRules, NewRecordIsNoonToOneEveryDayWithoutLabel)
{
    const TimeExclusion added = B::newBlockedTime();
    const QList<TimeExclusion> list = B::adding({}, added);
    // The record is checked in its encoded form because only there can a missing label key be told
    // from an empty label.
    const QJsonArray stored = QJsonDocument::fromJson(TimeExclusion::encode(list).toUtf8()).array();
    ASSERT_EQ(stored.size(), 1);
    const QJsonObject record = stored[0].toObject();
    EXPECT_FALSE(record.contains("label"));
    // Times are stored as minutes after midnight: 12 * 60 = 720 is noon and 13 * 60 = 780 is one
    // o'clock.
    EXPECT_EQ(record["startMinutes"].toInt(), 720);
    EXPECT_EQ(record["endMinutes"].toInt(), 780);
    EXPECT_EQ(record["weekdays"].toArray().size(), 7);
    const QString id = record["id"].toString();
    // QUuid writes its hex digits in lower case, so the encoder has to convert them. The
    // identifier must still parse back afterwards.
    EXPECT_EQ(id, id.toUpper());
    EXPECT_TRUE(platform::parseUuid(id).has_value());
    // Two presses: two records, same times, different identifiers, in order.
    const QList<TimeExclusion> twice = B::adding(list, B::newBlockedTime());
    EXPECT_NE(twice[0].id, twice[1].id);
    EXPECT_EQ(twice[1].startMinutes, 720);
    EXPECT_EQ(B::countText(0), "0");
    EXPECT_EQ(B::countText(1234, QLocale(QLocale::German)), "1.234");
}

TEST(BlockedTimeRules, EditsAndDeletesFindTheirRecordByIdentifier)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), dup = QUuid::createUuid();
    const QList<TimeExclusion> list{range(a, 60, 120), range(dup, 200, 300), range(b, 400, 500), range(dup, 600, 700)};
    const QList<B::RowKey> keys = B::rowKeys(list);
    // A RowKey is the identifier plus how many earlier records share it. The two dup records at
    // positions 1 and 3 therefore get 0 and 1, while a and b, being unique, get 0 wherever they
    // stand.
    EXPECT_EQ(keys, (QList<B::RowKey>{{a, 0}, {dup, 0}, {b, 0}, {dup, 1}}));

    // The list changed under the row for b (a record before it went): the edit still lands on b.
    const QList<TimeExclusion> shifted = B::removing(list, a);
    // The replacement carries a fresh identifier on purpose: the result must keep b's own, so that
    // the row's key still finds the record after the edit. With a gone the list is dup, b, dup,
    // which puts b at position 1.
    const auto edited = B::replacing(shifted, {b, 0}, range(QUuid::createUuid(), 410, 520));
    ASSERT_TRUE(edited.has_value());
    EXPECT_EQ(edited->at(1).id, b);
    EXPECT_EQ(edited->at(1).startMinutes, 410);
    EXPECT_EQ(edited->at(0), shifted[0]);
    // The second record of a shared identifier is edited as itself.
    const auto second = B::replacing(list, {dup, 1}, range(dup, 610, 710));
    // Key {dup, 1} leads to position 3. The first dup at position 1 has to stay equal to the
    // original, or an edit would land on the wrong twin.
    EXPECT_EQ(second->at(1), list[1]);
    EXPECT_EQ(second->at(3).startMinutes, 610);
    // An edit whose record has gone is dropped; reading it finds nothing.
    EXPECT_EQ(B::replacing(shifted, {a, 0}, range(a, 1, 2)), std::nullopt);
    EXPECT_EQ(B::find(shifted, {a, 0}), std::nullopt);
    EXPECT_EQ(B::find(list, {dup, 1})->startMinutes, 600);

    // Deleting removes every record with the identifier; deleting the last leaves "[]".
    EXPECT_EQ(B::removing(list, dup), (QList<TimeExclusion>{list[0], list[2]}));
    EXPECT_EQ(TimeExclusion::encode(B::removing({list[0]}, a)), "[]");
}

TEST(AppearanceRules, RowsSamplesAndMarks)
{
    EXPECT_EQ(AppearanceSettings::themeTitle(AppTheme::classic), "TamberPlan");
    EXPECT_EQ(AppearanceSettings::themeDescription(AppTheme::forest), "Leaf green with a soft natural background");
    EXPECT_EQ(AppearanceSettings::markSymbol(true), "checkmark.circle.fill");
    EXPECT_EQ(AppearanceSettings::markSymbol(false), "circle");
    EXPECT_EQ(AppearanceSettings::darkModeSymbol(true), "moon.stars.fill");
    EXPECT_EQ(AppearanceSettings::darkModeSymbol(false), "sun.max.fill");
    // A row's sample is its own theme in the current mode, whichever theme is chosen.
    for (const bool dark : {false, true}) {
        // The three colours come in a fixed order: accent, supporting, canvas. The supporting
        // colour takes no dark flag, so it is the same in both modes.
        const auto colors = AppearanceSettings::sampleColors(AppTheme::lavender, dark);
        EXPECT_EQ(colors[0], themeAccent(AppTheme::lavender, dark));
        EXPECT_EQ(colors[1], themeSupporting(AppTheme::lavender));
        EXPECT_EQ(colors[2], themeCanvas(AppTheme::lavender, dark));
    }
    // Guards the loop above: if both canvases were equal, it could not show that the mode reaches
    // the third colour.
    EXPECT_NE(themeCanvas(AppTheme::lavender, false), themeCanvas(AppTheme::lavender, true));
    const auto offsets = AppearanceSettings::sampleCircleOffsets();
    EXPECT_EQ(offsets, (std::array<double, 3>{0, 17, 34}));
    // The circles start 17 apart, and the last one's start plus the diameter must equal the frame
    // width, so the third circle ends exactly at the frame's edge. Change the offsets, diameter
    // and width together.
    EXPECT_EQ(offsets[2] + AppearanceSettings::kSampleDiameter, AppearanceSettings::kSampleFrameWidth);
}

}  // namespace
