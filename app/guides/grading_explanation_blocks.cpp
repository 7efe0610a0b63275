/*
 * Builds the guide's widgets from plain texts, from single labels up to whole cards. The larger
 * blocks are put together from the smaller ones: the cards start from explanationCardStyle(), and
 * the weights card adds a heading, rows and dividers to its column. Most blocks also pass
 * makeReadingStop() one joined string, so that a row of several labels has a single text. Inner
 * widgets are parented to their block and go with it; a block made without a parent belongs to the
 * caller until it is placed.
 */
#include "guides/grading_explanation_blocks.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "grades/model/grade_page_rules.h"
#include "guides/grading_explanation_content.h"
#include "kit/reading_stop.h"

using platform::FontWeight;

// The one place where guide cards are created, so a change of frame here reaches the hero, the
// titled cards and the weights card.
GradeCard* explanationCardStyle(int spacing, QWidget* parent)
{
    return new GradeCard(spacing, parent);
}

QWidget* explanationHero(SupportedGradeCourse course, const QString& title, const QString& detail, QWidget* parent)
{
    GradeCard* card = explanationCardStyle(0, parent);
    card->setObjectName(QStringLiteral("explanationHero"));
    QWidget* heading = courseHeadingView(course, gradeCourseCode(course), title, detail, card);
    // Joins the pieces as "code, title. detail" and attaches the result to the heading, not to the
    // card around it.
    makeReadingStop(heading, gradeCourseCode(course) + QStringLiteral(", ") + title + QStringLiteral(". ") + detail);
    card->stack()->addWidget(heading);
    return card;
}

GradeCard* explanationCard(const QString& title, const QString& icon, QWidget* parent)
{
    GradeCard* card = explanationCardStyle(12, parent);
    card->setObjectName(QStringLiteral("explanationCard"));
    QWidget* heading = symbolLabel(
        icon, title, roundedTextFont(11, FontWeight::Bold, 1), &AppPalette::accent, true, card);
    heading->setObjectName(QStringLiteral("explanationCardTitle"));
    makeReadingStop(heading, title);
    card->stack()->addWidget(heading);
    return card;
}

QWidget* explanationPoint(const QString& number, const QString& title, const QString& detail, QWidget* parent)
{
    auto* point = new QWidget(parent);
    point->setObjectName(QStringLiteral("explanationPoint"));
    auto* row = new QHBoxLayout(point);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Aligned to the top so that the number stays beside the title when the detail wraps over
    // several lines.
    row->addWidget(new NumberBadge(number, 28, 12, &prominentFill, point), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new ThemedLabel(title, roundedTextFont(13, FontWeight::Bold), &AppPalette::ink, true, point));
    texts->addWidget(new ThemedLabel(
        detail, roundedTextFont(11, FontWeight::Medium), &AppPalette::secondaryInk, true, point));
    row->addLayout(texts, 1);
    makeReadingStop(point, number + QStringLiteral(". ") + title + QStringLiteral(". ") + detail);
    return point;
}

QWidget* weightRow(const QString& title, const QString& weight, const QString& detail, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("weightRow"));
    makeReadingStop(box, title + QStringLiteral(", ") + weight + QStringLiteral(". ") + detail);
    auto* row = new QHBoxLayout(box);
    // The rows bring their own vertical space, since the weights card stacks them with a spacing
    // of 0: 9 points on each side of a divider.
    row->setContentsMargins(0, 9, 0, 9);
    row->setSpacing(12);
    // The stretch of 1 gives the text all spare width, which pushes the weight to the trailing
    // edge.
    row->addWidget(weightRowText(title, detail, box), 1);
    auto* value = new ThemedLabel(weight, roundedTextFont(15, FontWeight::Bold), &AppPalette::accent, false, box);
    value->setObjectName(QStringLiteral("weight"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(value, 0, Qt::AlignVCenter);
    return box;
}

QWidget* weightDivider(QWidget* parent)
{
    QWidget* line = gradeDivider(parent);
    // Replaces any name the shared divider came with, so that the guide's rules can be found by
    // their own.
    line->setObjectName(QStringLiteral("weightDivider"));
    return line;
}

QWidget* courseWeightsCard(const QList<ExplanationWeightRow>& rows, QWidget* parent)
{
    GradeCard* card = explanationCardStyle(0, parent);
    card->setObjectName(QStringLiteral("courseWeightsCard"));
    // A free function has no tr() of its own, so the context is named by hand. Translations are
    // looked up by context and source text together; changing either one loses the match.
    ThemedLabel* heading = gradeCaption(QCoreApplication::translate("GradingExplanationView", "COURSE WEIGHTS"), 1.1, card);
    heading->setObjectName(QStringLiteral("courseWeightsHeading"));
    // The card's column has no spacing, so the gap below the heading has to come from the label's
    // own bottom margin.
    heading->setContentsMargins(0, 0, 0, 12);
    makeReadingStop(heading, heading->text());
    card->stack()->addWidget(heading);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Placing the divider before each row but the first leaves none at either end: three rows
        // get two, and an empty list leaves just the heading.
        if (i > 0)
            card->stack()->addWidget(weightDivider(card));
        card->stack()->addWidget(weightRow(rows[i].title, rows[i].weight, rows[i].detail, card));
    }
    return card;
}

QWidget* gradeBandRow(const QString& letter, const QString& range, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("gradeBandRow"));
    // The letter and its range are joined with a comma into one text for the whole row.
    makeReadingStop(box, letter + QStringLiteral(", ") + range);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8); // so every range starts at the same place, 28 + 8 points in
    auto* letterLabel
        = new ThemedLabel(letter, roundedTextFont(15, FontWeight::Bold), &AppPalette::ink, false, box);
    letterLabel->setObjectName(QStringLiteral("bandLetter"));
    letterLabel->setFixedWidth(28);
    row->addWidget(letterLabel);
    auto* rangeLabel = new ThemedLabel(
        range, roundedTextFont(12, FontWeight::Medium), &AppPalette::secondaryInk, true, box);
    rangeLabel->setObjectName(QStringLiteral("bandRange"));
    row->addWidget(rangeLabel, 1);
    return box;
}

QWidget* tableHeading(const QString& text, std::optional<int> width, Qt::Alignment alignment, QWidget* parent)
{
    auto* label = new ThemedLabel(
        text, roundedTextFont(8, FontWeight::Bold, 0.6), &AppPalette::secondaryInk, false, parent);
    label->setObjectName(QStringLiteral("tableHeading"));
    label->setAlignment(alignment);
    // Tests whether a width was given, not its value, so a width of 0 still counts as fixed.
    // Without one the label expands into the space its row has left.
    if (width)
        label->setFixedWidth(*width);
    else
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

ThemedLabel* explanationBody(const QString& text, QWidget* parent)
{
    auto* label = new ThemedLabel(text, roundedTextFont(13, FontWeight::Medium), &AppPalette::ink, true, parent);
    label->setObjectName(QStringLiteral("explanationBody"));
    makeReadingStop(label, text);
    return label;
}

ThemedLabel* explanationFootnote(const QString& text, QWidget* parent)
{
    auto* label = new ThemedLabel(
        text, roundedTextFont(11, FontWeight::Medium), &AppPalette::secondaryInk, true, parent);
    label->setObjectName(QStringLiteral("explanationFootnote"));
    makeReadingStop(label, text);
    return label;
}

QWidget* disclaimer(const QString& text, QWidget* parent)
{
    auto* box = new RoundedPanel(16, &AppPalette::softTint, parent);
    box->setObjectName(QStringLiteral("explanationDisclaimer"));
    // The panel carries the text as its accessible name, and the label inside is made the reading
    // stop with the same text.
    box->setAccessibleName(text);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(14, 14, 14, 14);
    QWidget* label = symbolLabel(QStringLiteral("info.circle.fill"), text, roundedTextFont(10, FontWeight::Medium),
        &AppPalette::secondaryInk, true, box);
    makeReadingStop(label, text);
    inner->addWidget(label);
    return box;
}
