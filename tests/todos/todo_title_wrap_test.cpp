// Task titles wrapped from the advances of their words take the height a wrapping label gives them.
#include <QFontMetrics>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include "kit/themed_widgets.h"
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
