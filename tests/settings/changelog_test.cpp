/*
 * Checks the built-in change records and the header texts, markers and connectors derived from
 * them. The table test fixes counts, numbers and date forms exactly, so adding a record means
 * updating its figures and the commit numbers expected in the header test.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "settings/model/changelog.h"

namespace {

TEST(Changelog, BuiltInTableIsNewestFirstWithUniqueNumbersAndWellFormedRows)
{
    const QList<ChangelogChange>& changes = Changelog::builtInChanges();
    ASSERT_EQ(changes.size(), 39);
    EXPECT_EQ(changes.first().commitNumber, 72);
    EXPECT_EQ(changes.first().hash, "CURRENT");
    const QRegularExpression hash("^[0-9a-f]{7}$");
    const QRegularExpression shortDate("^[A-Z][a-z]{2} \\d{1,2}, 2026$");
    const QRegularExpression longDate("^[A-Z][a-z]{2} \\d{1,2}, 2026 at \\d{1,2}:\\d{2} (AM|PM)$");
    QSet<QString> hashes;
    // Starts at 1 because the first record carries "CURRENT" in place of a hash.
    for (qsizetype i = 1; i < changes.size(); ++i) {
        const ChangelogChange& c = changes[i];
        // The first record is 72 and the next is 70, so 71 is skipped; from there the numbers fall
        // by one, down to 71 - 38 = 33.
        EXPECT_EQ(c.commitNumber, 71 - i) << i;
        EXPECT_TRUE(hash.match(c.hash).hasMatch()) << c.hash.toStdString();
        hashes.insert(c.hash);
        // Records 1 to 7 give only the day, and those from 8 on also the time.
        EXPECT_TRUE((i < 8 ? shortDate : longDate).match(c.date).hasMatch()) << c.date.toStdString();
        EXPECT_FALSE(c.detail.isEmpty());
    }
    // The 39 records less the first, so no hash occurs twice.
    EXPECT_EQ(hashes.size(), 38);
    EXPECT_EQ(changes.last().commitNumber, 33);
    // The typographic apostrophe, and the en dash below, would be lost if the texts were read in
    // the wrong encoding.
    EXPECT_TRUE(changes.first().detail.contains(QChar(0x2019)));
    EXPECT_TRUE(changes[1].detail.contains(QChar(0x2013)));
}

TEST(Changelog, HeaderTextsFallBackOnMissingOrNonTextValues)
{
    const QVariantMap full = {{"CFBundleShortVersionString", "2.4"}, {"CFBundleVersion", "118"}};
    EXPECT_EQ(Changelog::versionTitle(full), "TamberPlan 2.4");
    EXPECT_EQ(Changelog::buildLine(full, Changelog::builtInChanges()), QStringLiteral("BUILD 118 \u2022 COMMIT #72"));
    EXPECT_EQ(Changelog::versionTitle({}), "TamberPlan 1.0");
    EXPECT_EQ(Changelog::buildLine({}, Changelog::builtInChanges()), QStringLiteral("BUILD 1 \u2022 COMMIT #72"));
    // Integers, not text: they are ignored and not converted, so the defaults 1.0 and 1 appear.
    const QVariantMap numbers = {{"CFBundleShortVersionString", 3}, {"CFBundleVersion", 7}};
    EXPECT_EQ(Changelog::versionTitle(numbers), "TamberPlan 1.0");
    // With no records at all the commit number falls back to 65.
    EXPECT_EQ(Changelog::buildLine(numbers, {}), QStringLiteral("BUILD 1 \u2022 COMMIT #65"));
    // The first record as stored, not the largest number.
    const QList<ChangelogChange> unsorted = {{5, "aaaaaaa", "", "", ""}, {9, "bbbbbbb", "", "", ""}};
    EXPECT_EQ(Changelog::buildLine({}, unsorted), QStringLiteral("BUILD 1 \u2022 COMMIT #5"));
}

TEST(Changelog, MarkersAndConnectors)
{
    EXPECT_TRUE(Changelog::isMarkerFilled(0));
    EXPECT_FALSE(Changelog::isMarkerFilled(1));
    EXPECT_FALSE(Changelog::hasConnector(0, 1));  // one record: no connector
    // With 39 records the last index is 38: record 37 still has one below to connect to, and 38
    // has none.
    EXPECT_TRUE(Changelog::hasConnector(37, 39));
    EXPECT_FALSE(Changelog::hasConnector(38, 39));
}

}  // namespace
