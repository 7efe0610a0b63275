// Task titles wrapped from the advances of their words take the height a wrapping label gives them.
#include <QFontMetrics>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include "kit/themed_widgets.h"
#include "platform/foundation/text.h"
#include "todos/views/todo_task_list.h"

namespace {

QStringList titleCorpus()
{
    // Words of every shape: short and long, capitals, digits, punctuation that joins or ends a
    // word, letters that overhang their advance (f, j, y), and one too long for a narrow line.
    static const QStringList words = {
        "a", "I", "of", "to", "the", "and", "read", "Write", "chapter", "response", "questions", "discussion",
        "LAB", "CPSC", "035", "12", "2026", "pre-lab", "e.g.", "don't", "(draft)", "notes,", "end.", "Why?", "now!",
        "fjord", "jiffy", "off", "Typography", "AVATAR", "WAVY", "x/y", "50%", "#3", "A&B", "\"quoted\"", "semi;colon",
        "internationalization", "Supercalifragilisticexpialidocious"};
    QRandomGenerator random(2026);
    QStringList titles = {QStringLiteral("Read chapter 12 of the course reader and write a one-page response that answers "
                                         "the discussion questions at the end of the chapter, then post it"),
                          QStringLiteral("Übung 3: Résumé für Ελληνικά und 日本語 before the seminar on Thursday afternoon"),
                          QStringLiteral("Two  spaces  between  words  here and there in a long enough title"),
                          QStringLiteral(" Leading and trailing spaces around a title that wraps over lines "),
                          QStringLiteral("Tabs\tinside a title that is long enough to wrap over a few lines of text")};
    for (int i = 0; i < 300; ++i) {
        QStringList picked;
        const int count = 2 + int(random.bounded(24));
        for (int w = 0; w < count; ++w)
            picked.append(words[int(random.bounded(words.size()))]);
        titles.append(picked.join(u' '));
    }
    return titles;
}

}  // namespace

TEST(TodoTitleWrap, AdvancesAndWordByWordHeightsMatchTheLabelLayoutAtEveryWidth)
{
    const QFontMetrics metrics(roundedTextFont(15, platform::FontWeight::Semibold));
    const QFontMetricsF exact(roundedTextFont(15, platform::FontWeight::Semibold));
    int byWords = 0;
    int total = 0;
    for (const QString& title : titleCorpus()) {
        ASSERT_EQ(todoTitleAdvance(title), exact.horizontalAdvance(title)) << title.toStdString();
        for (int width = 30; width <= 720; width += 7) {
            bool fast = false;
            const int height = todoWrappedTitleHeight(title, width, &fast);
            const int expected = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, title).height();
            ASSERT_EQ(height, expected) << title.toStdString() << " at " << width << (fast ? " (by words)" : "");
            byWords += fast ? 1 : 0;
            ++total;
        }
    }
    // Titles with break points inside words (hyphens, slashes) or other letters are laid out in
    // full; the plain ones, most of the rest, by their words.
    EXPECT_GT(byWords, total / 3);
}

TEST(TodoTitleWrap, PlainTitlesAreMostlyWrappedByTheirWords)
{
    const QString title = QStringLiteral("Read chapter 7 of the course reader and write a one-page response that answers the "
                                         "discussion questions at the end of the chapter then post it");
    int byWords = 0;
    for (int width = 200; width < 700; ++width) {
        bool fast = false;
        todoWrappedTitleHeight(title, width, &fast);
        byWords += fast ? 1 : 0;
    }
    EXPECT_GT(byWords, 400);
}

namespace {

// Titles that are not plain ASCII, of every kind a row may be given: the words of real planners in
// several scripts, marks that combine or join, right-to-left text, breaks and tabs, and words too
// long for a line.
QStringList mixedTitles()
{
    static const QStringList words = {"read", "chapter", "Übung", "résumé", "problem", "set", "Ελληνικά", "日本語",
                                      "draft", "lab", "report", "review", "Straße", "naïve", "ﬁnal", "Ωμέγα"};
    QStringList titles = {
        QStringLiteral("日本語の宿題を木曜日までに終わらせて先生に提出する。そのあとで復習のノートをまとめる"),
        QStringLiteral("Ελληνικά: διάβασε το κεφάλαιο τρία και γράψε μια σύντομη περίληψη για την Πέμπτη"),
        QStringLiteral("Übung"),
        QStringLiteral("日本語"),
        QStringLiteral("Lab report 📝 due 🎓 after the 👩‍🔬 session 🇩🇪 and 👍🏽 review"),
        QStringLiteral("Combining marks: e\u0301te\u0301 cafe\u0301 Z\u0335a\u0336l\u0337g\u0338o nai\u0308ve and more words"),
        QStringLiteral("שיעורי בית בעברית לפני יום חמישי"),
        QStringLiteral("Read عن الدرس الثالث before Thursday"),
        QStringLiteral("Mixed \u202Eembedded\u202C direction"),
        QStringLiteral("First line\nsecond line of the same title"),
        QStringLiteral("Tabs\tbetween\twords of a non-plain title – Übung"),
        QStringLiteral("Donaudampfschifffahrtsgesellschaftskapitänsmützenübergabezeremonie"),
        QStringLiteral("https://example.org/übungen/kapitel-drei/aufgaben?seite=zwölf&teil=zwei"),
        QStringLiteral("日本語日本語日本語日本語日本語日本語日本語日本語日本語日本語日本語日本語日本語日本語"),
        QStringLiteral("Soft\u00ADhyphen\u00ADated Übungs\u00ADaufgabe that wraps over some lines"),
        QStringLiteral(" Übung with spaces at its ends "),
        QStringLiteral("Zero\u200Bwidth\u200Bspaces\u200Bin\u200Ba\u200Blong\u200BÜbung\u200Btitle"),
        QStringLiteral("Non\u00A0breaking\u00A0spaces\u00A0in\u00A0a\u00A0long\u00A0Übung\u00A0title that wraps"),
        QStringLiteral("Ligatures ﬁ ﬂ office fluffy — “quoted” …ellipsis Übung"),
    };
    // Made the way the heavy planner's random fixture makes its titles, from other draws.
    QRandomGenerator random(4401);
    for (int i = 0; i < 150; ++i) {
        QStringList picked;
        for (int w = 1 + int(random.bounded(18)); w > 0; --w)
            picked.append(words[int(random.bounded(words.size()))]);
        titles.append(picked.join(u' '));
    }
    return titles;
}

}  // namespace

// A row's title height, whether the title is measured for the first time at a width or its
// measures from other widths are reused, is the one the font's own metrics give: one line when
// the rounded advance fits, else the word-wrapped height. Widths run across the whole range and
// round the exact fit, where one pixel decides.
TEST(TodoTitleWrap, TitleHeightsMatchTheFontMetricsForTitlesOfEveryScript)
{
    const QFont font = roundedTextFont(15, platform::FontWeight::Semibold);
    const QFontMetrics metrics(font);
    const QFontMetricsF exact(font);
    const int oneLine = metrics.boundingRect(QRect(0, 0, 10000, 10000), Qt::TextWordWrap, QStringLiteral("X")).height();
    for (const QString& title : mixedTitles()) {
        const double advance = exact.horizontalAdvance(title);
        const auto expected = [&](int width) {
            if (!title.contains(u'\n') && qRound(advance) <= width)
                return oneLine;
            return metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, title).height();
        };
        std::vector<int> widths;
        for (int width = 30; width <= 720; width += 23)
            widths.push_back(width);
        for (int edge = -2; edge <= 2; ++edge)
            widths.push_back(std::max(1, qRound(advance) + edge));
        // Widths in an order that makes remembered measures matter: wide, narrow, then the edges.
        std::vector<int> order = widths;
        std::reverse(order.begin(), order.end());
        for (int width : widths)
            ASSERT_EQ(todoTitleHeight(title, width, false), expected(width)) << title.toStdString() << " at " << width;
        for (int width : order)
            ASSERT_EQ(todoTitleHeight(title, width), expected(width)) << title.toStdString() << " at " << width << " (kept)";
    }
}

// Titles measured ahead, in as many short turns as it takes, give the heights of titles measured
// when a row first needs them.
TEST(TodoTitleWrap, TitlesMeasuredAheadGiveTheSameHeights)
{
    QList<TodoItem> items;
    for (const QString& title : mixedTitles() + QStringList{QStringLiteral("Übung 3 ab-\ngeben"), QString()}) {
        TodoItem item;
        item.title = title + QStringLiteral(" (ahead)");
        items.append(item);
    }
    qsizetype at = 0;
    int turns = 0;
    while (at < items.size()) {
        const qsizetype next = measureTodoTitlesAhead(items, at, turns % 2);
        ASSERT_GT(next, at);
        at = next;
        ASSERT_LT(++turns, 100000);
    }
    EXPECT_EQ(measureTodoTitlesAhead(items, items.size(), 5), items.size());
    for (const TodoItem& item : items)
        for (int width : {24, 90, 161, 300, 521, 720})
            ASSERT_EQ(todoTitleHeight(item.title, width), todoTitleHeight(item.title, width, false))
                << item.title.toStdString() << " at " << width;
}

// Measured ahead at a list's width, the open tasks' rows find their titles' heights and sort keys
// made: at every lines width a row of that list may have (with and without "+1 day") they are the
// ones a title measured afresh gets, and the keys collate as keys made afresh.
TEST(TodoTitleWrap, OpenTasksMeasuredAheadAtAListWidthGiveTheSameHeightsAndKeys)
{
    QList<TodoItem> items;
    int n = 0;
    for (const QString& title : mixedTitles()) {
        TodoItem item;
        item.title = title + QStringLiteral(" (ahead at a width)");
        item.isCompleted = n % 5 == 4;
        if (n++ % 2 == 0)
            item.dueDate = QDateTime(QDate(2026, 9, 10), QTime(0, 0));
        items.append(item);
    }
    constexpr int kListWidth = 520;
    for (qsizetype at = 0; at < items.size();)
        at = measureTodoTitlesAhead(items, at, 1, kListWidth);
    for (const TodoItem& item : items) {
        for (int width = kListWidth - 300; width <= kListWidth - 100; ++width)
            ASSERT_EQ(todoTitleHeight(item.title, width), todoTitleHeight(item.title, width, false))
                << item.title.toStdString() << " at " << width;
        ASSERT_EQ(todoTitleSortKey(item.title).compare(platform::localizedSortKey(item.title)), 0) << item.title.toStdString();
    }
}
