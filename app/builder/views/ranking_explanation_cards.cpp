/*
 * Builds two cards from nested box layouts, plus the header row of a numbered step. The setup card
 * hands one set of settings to the row functions of the explanation logic and wraps each result in
 * a summary row; the formula card holds fixed text and reads no settings. Everything is laid out
 * once in the constructors and nothing here updates it afterwards, so changed settings need a new
 * card. Colours are passed on as functions rather than as values.
 */
#include "builder/views/ranking_explanation_cards.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "kit/themed_widgets.h"
#include "catalog/app_theme.h"
#include "platform/ui/colors.h"

using platform::FontWeight;

namespace {

// The style hint lets Qt pick another fixed-width family where the named one is not installed. The
// size is set in whole pixels, so 11 means 11 pixels whatever the screen's dots per inch.
QFont monospacedBold(double points)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(qRound(points));
    font.setWeight(QFont::Bold);
    return font;
}

}  // namespace

// The row is returned without a parent. The caller has to add it to a widget's layout, as the
// formula card does; only then do the badges and the label get a parent widget that deletes them.
QLayout* makeStepHeader(int number, const QString& symbol, const QString& title)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(11);
    row->addWidget(new NumberBadge(number), 0, Qt::AlignVCenter);
    row->addWidget(new SymbolBadge(symbol, 16, &AppPalette::accent, QSize(22, 22)), 0, Qt::AlignVCenter);
    auto* label = new ThemedLabel(title, roundedTextFont(17, FontWeight::Bold), &AppPalette::ink, true);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(label, 1, Qt::AlignVCenter);
    return row;
}

// Copies the values and builds the labels from them once. In the setup card only the time row
// brings a detail text; in the other two the title stands alone.
WeightSummaryRow::WeightSummaryRow(const WeightSummaryValues& values, QWidget* parent)
    : QWidget(parent), m_values(values)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(11);
    row->addWidget(new SymbolBadge(values.icon, 13, &AppPalette::accent, QSize(34, 34), SymbolBadge::Shape::Circle,
                                   [] { return platform::withOpacity(AppPalette::accent(), 0.1); }),
                   0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new ThemedLabel(values.title, roundedTextFont(13, FontWeight::Bold), &AppPalette::ink, true);
    title->setObjectName(QStringLiteral("weightTitle"));
    texts->addWidget(title);
    if (values.detail) {
        auto* detail = new ThemedLabel(*values.detail, roundedTextFont(10, FontWeight::Medium),
                                       &AppPalette::secondaryInk, true);
        detail->setObjectName(QStringLiteral("weightDetail"));
        texts->addWidget(detail);
    }
    row->addLayout(texts, 1);

    auto* figures = new QVBoxLayout;
    figures->setSpacing(1);
    // Share and weight are different figures: 60, 40 and 50 add up to 150, so the first row shows
    // 40.0% above "weight 60".
    auto* share = new ThemedLabel(shareText(values.effectiveShare), roundedTextFont(13, FontWeight::Bold),
                                  &AppPalette::accent);
    share->setObjectName(QStringLiteral("weightShare"));
    share->setAlignment(Qt::AlignRight);
    auto* weight = new ThemedLabel(weightText(values.rawWeight), roundedTextFont(9, FontWeight::Semibold),
                                   &AppPalette::secondaryInk);
    weight->setObjectName(QStringLiteral("weightRaw"));
    weight->setAlignment(Qt::AlignRight);
    figures->addWidget(share, 0, Qt::AlignRight);
    figures->addWidget(weight, 0, Qt::AlignRight);
    row->addLayout(figures);

    setAccessibleName(values.title);
    // Reuses the label texts, so a screen reader gets the same rounded figures that are on screen,
    // such as "40.0%, weight 60".
    setAccessibleDescription(share->text() + QStringLiteral(", ") + weight->text());
}

// Reads the fields only during construction and keeps no reference to them. Widgets created here
// without a parent are adopted by the card when they are added to its layouts.
CurrentSetupCard::CurrentSetupCard(const AlgorithmExplanationFields& fields, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("currentSetupCard"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(13);

    auto* header = new QHBoxLayout;
    header->addWidget(new SymbolBadge(QStringLiteral("slider.horizontal.3"), 11, &AppPalette::secondaryInk, QSize(14, 14)),
                      0, Qt::AlignVCenter);
    header->addWidget(new ThemedLabel(tr("YOUR CURRENT SETUP"), roundedTextFont(11, FontWeight::Bold, 1.1),
                                      &AppPalette::secondaryInk),
                      0, Qt::AlignVCenter);
    header->addStretch(1);
    const bool on = fields.rankingEnabled;
    // Only this badge follows the ranking switch; with ranking off, the rows below still show
    // their weights and shares.
    auto* badge = new CapsuleBadge(rankingBadgeText(on), on ? ColorFn(&AppPalette::green) : ColorFn(&AppPalette::secondaryInk));
    badge->setObjectName(QStringLiteral("rankingBadge"));
    header->addWidget(badge, 0, Qt::AlignVCenter);
    stack->addLayout(header);

    // The three rows divide by the same active sum, so with finite weights their shares add up to
    // 100% apart from rounding, or are all 0 when that sum is 0.
    auto* balance = new WeightSummaryRow(balanceRow(fields));
    balance->setObjectName(QStringLiteral("balanceRow"));
    auto* professor = new WeightSummaryRow(professorRow(fields));
    professor->setObjectName(QStringLiteral("professorRow"));
    auto* time = new WeightSummaryRow(timeRow(fields));
    time->setObjectName(QStringLiteral("timeRow"));
    stack->addWidget(balance);
    stack->addWidget(professor);
    stack->addWidget(time);
    stack->addWidget(new Rule(&AppPalette::softTint));

    auto* lowRating = new QVBoxLayout;
    lowRating->setSpacing(5);
    auto* threshold = new ThemedLabel(thresholdText(fields.lowRatingThreshold), roundedTextFont(12, FontWeight::Bold),
                                      &AppPalette::ink, true);
    threshold->setObjectName(QStringLiteral("thresholdText"));
    auto* switches = new ThemedLabel(
        lowRatingSwitchesText(fields.penalizesLowRatedProfessors, fields.highlightsLowRatedProfessors),
        roundedTextFont(10, FontWeight::Medium), &AppPalette::secondaryInk, true);
    switches->setObjectName(QStringLiteral("switchesText"));
    lowRating->addWidget(threshold);
    lowRating->addWidget(switches);
    stack->addLayout(lowRating);

    // The note is not created at all when it does not apply, so a lookup by its object name can
    // find nothing.
    if (showsZeroWeightsNote(fields)) {
        auto* note = new ThemedLabel(
            tr("All active weights are zero, so combined scores tie and stable fallback ordering is used."),
            roundedTextFont(11, FontWeight::Medium), &AppPalette::accent, true);
        note->setObjectName(QStringLiteral("zeroWeightsNote"));
        stack->addWidget(note);
    }
}

// The step number and the texts are constants, so a change to the scoring or to the order of the
// steps must be carried over here by hand.
FormulaCard::FormulaCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("formulaCard"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(13);
    stack->addLayout(makeStepHeader(5, QStringLiteral("function"), tr("Combine the scores")));
    stack->addWidget(new ThemedLabel(
        tr("Each score is multiplied by its weight. The result is divided by the sum of active weights:"),
        roundedTextFont(13, FontWeight::Medium), &AppPalette::secondaryInk, true));

    auto* box = new RoundedPanel(14, &AppPalette::softTint);
    auto* formula = new QVBoxLayout(box);
    formula->setContentsMargins(13, 13, 13, 13);
    formula->setSpacing(6);
    formula->addWidget(new ThemedLabel(tr("balance \u00d7 weight + professor \u00d7 weight + time \u00d7 weight"),
                                       monospacedBold(11), &AppPalette::ink, true));
    // Serves as the fraction bar: the weighted scores stand above it, the sum of the weights
    // below.
    formula->addWidget(new Rule([] { return platform::withOpacity(AppPalette::secondaryInk(), 0.45); }));
    formula->addWidget(new ThemedLabel(tr("balance weight + professor weight + active time weight"), monospacedBold(11),
                                       &AppPalette::ink, true));
    stack->addWidget(box);

    // The figures come from the sum 60 + 40 + 50 = 150: 60 / 150 is 0.4, 40 / 150 about 0.267 and
    // 50 / 150 about 0.333.
    stack->addWidget(new ThemedLabel(
        tr("Weights do not need to total 100%. For example, 60 / 40 / 50 becomes 40% balance, 26.7% professor "
           "rating, and 33.3% time preference after normalization."),
        roundedTextFont(12, FontWeight::Medium), &AppPalette::secondaryInk, true));
    // By this rule a combined score of 0.8 drops to 0.2. The 25% is part of the translated
    // sentence, not a value read from the settings.
    stack->addWidget(new ThemedLabel(
        tr("If the strong low-rating penalty is enabled, an affected schedule keeps only 25% of this combined score. "
           "Highlighting is visual only and does not change ranking."),
        roundedTextFont(12, FontWeight::Bold), &AppPalette::accent, true));
}
