// Rereading an edited list only where it changed, against parsing the edited text whole.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "sync/sync_list_reading.h"

namespace {

// Elements with commas, brackets, quotes and escapes inside strings, nesting and blanks.
const QStringList kElements = {
    QStringLiteral("1"),          QStringLiteral("-2.5e3"),
    QStringLiteral("\"a\""),      QStringLiteral("\"é, ] } \\\" [\""),
    QStringLiteral("true"),       QStringLiteral("null"),
    QStringLiteral("[]"),         QStringLiteral("{ }"),
    QStringLiteral("\"\\u0041\""), QStringLiteral("{\"id\":\"x,\",\"t\":[1,{\"u\":[]}]}"),
    QStringLiteral("12"),         QStringLiteral("\"😀\""),
};
const QStringList kBlanks = {QString(), QStringLiteral(" "), QStringLiteral("\n  "), QStringLiteral("\t")};
// What a careless edit may leave: nothing JSON takes here, or more than it takes.
const QStringList kDebris = {QStringLiteral(","),  QStringLiteral(",,"), QStringLiteral("]"),  QStringLiteral("["),
                             QStringLiteral("\""), QStringLiteral("x"),  QStringLiteral("\u00A0"), QStringLiteral("1 2"),
                             QStringLiteral("}"),  QStringLiteral(" ")};

QString pick(QRandomGenerator& random, const QStringList& list)
{
    return list[random.bounded(int(list.size()))];
}

QString listText(QRandomGenerator& random, const QStringList& elements)
{
    QString text = pick(random, kBlanks) + u'[';
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (i)
            text += pick(random, kBlanks) + u',';
        text += pick(random, kBlanks) + elements[i];
    }
    return text + pick(random, kBlanks) + u']' + pick(random, kBlanks);
}

}  // namespace

TEST(SyncListReading, AnEditedListReadsAsParsingItWholeReadsIt)
{
    QRandomGenerator random(43);
    int reread = 0;
    int valid = 0;
    for (int round = 0; round < 4000; ++round) {
        QStringList elements;
        for (int n = random.bounded(6); n > 0; --n)
            elements << pick(random, kElements);
        const QString before = listText(random, elements);
        const auto parsed = SyncJSON::parse(before.toUtf8());
        const auto spans = SyncListReading::elementSpans(before);
        ASSERT_TRUE(parsed && spans) << qPrintable(before);
        ASSERT_EQ(spans->size(), parsed->toArray().size()) << qPrintable(before);

        // Most edits change, add or remove one element in place, as the planner does; the others
        // replace any stretch of the text with anything.
        QString after = before;
        const int k = spans->isEmpty() ? -1 : random.bounded(int(spans->size()));
        const auto [start, length] = k < 0 ? std::pair<qsizetype, qsizetype>(before.indexOf(u'[') + 1, 0) : (*spans)[k];
        switch (random.bounded(4)) {
        case 0:
            after.replace(start, length, pick(random, kElements));
            break;
        case 1:
            after.insert(start + length, (k < 0 ? QString() : QStringLiteral(",")) + pick(random, kBlanks)
                                             + pick(random, kElements));
            break;
        case 2:
            if (k >= 0) {
                // With the comma before it, or after it for the first.
                const qsizetype from = k > 0 ? (*spans)[k - 1].first + (*spans)[k - 1].second : start;
                const qsizetype to = k > 0 || spans->size() == 1 ? start + length : (*spans)[1].first;
                after.remove(from, to - from);
            }
            break;
        default: {
            const int at = random.bounded(int(before.size()) + 1);
            const int cut = random.bounded(int(before.size()) - at + 1);
            after = before.left(at) + pick(random, random.bounded(2) ? kDebris : kElements) + before.mid(at + cut);
        }
        }
        SCOPED_TRACE(qPrintable(before + QStringLiteral("  ->  ") + after));
        const auto whole = SyncJSON::parse(after.toUtf8());
        valid += whole.has_value();
        const auto reading = SyncListReading::reread(before, {*parsed, *spans}, after);
        if (!reading)
            continue;
        ++reread;
        // Taken only where parsing the whole text takes it, and read the same.
        ASSERT_TRUE(whole.has_value());
        EXPECT_EQ(reading->value, *whole);
        EXPECT_EQ(reading->spans, SyncListReading::elementSpans(after));
    }
    // Most valid edits are reread rather than parsed whole.
    EXPECT_GT(reread, valid * 3 / 4);
}
