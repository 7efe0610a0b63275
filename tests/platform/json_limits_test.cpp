/*
 * Checks that the JSON nesting limit counts brackets correctly, and that sort keys order texts
 * just as the direct comparison does.
 */
#include <gtest/gtest.h>

#include "platform/foundation/json_limits.h"
#include "platform/foundation/text.h"

TEST(JsonLimitsTest, CountsNestingOutsideStringsOnly)
{
    EXPECT_TRUE(platform::jsonNestingWithin("[[1]]", 2));
    EXPECT_FALSE(platform::jsonNestingWithin("[[[1]]]", 2));
    // Objects count as levels too: array, object, array makes three, over the limit of two.
    EXPECT_FALSE(platform::jsonNestingWithin("[{\"a\":[1]}]", 2));
    // Brackets in strings, escaped quotes included, are text.
    EXPECT_TRUE(platform::jsonNestingWithin(R"(["[[[", "\"[[[", "\\"])", 1));
    // With no limit given, 64 levels pass and 65 fail, even unclosed.
    EXPECT_TRUE(platform::jsonNestingWithin(QByteArray(64, '[') + QByteArray(64, ']')));
    EXPECT_FALSE(platform::jsonNestingWithin(QByteArray(65, '[')));
}

TEST(LocalizedSortKeyTest, OrdersLikeTheComparison)
{
    const QStringList texts = {"Lab 10", "lab 2", "Banana", "apple", "CPSC 9", "CPSC 10", ""};
    for (const QString& a : texts) {
        for (const QString& b : texts) {
            const int byKey = platform::localizedSortKey(a).compare(platform::localizedSortKey(b));
            const int byCompare = platform::localizedStandardCompare(a, b);
            // Only the signs must agree, not the magnitudes; with the next check, a tie in one
            // must be a tie in the other.
            EXPECT_EQ(byKey < 0, byCompare < 0) << a.toStdString() << " / " << b.toStdString();
            EXPECT_EQ(byKey > 0, byCompare > 0) << a.toStdString() << " / " << b.toStdString();
        }
    }
}
