// The four course sections of the grading guide. Every text is the section's own; only the
// CS35 table reads its rows from the catalog the tracker uses.
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "grades/model/cs35_grading_catalog.h"
#include "guides/grading_explanation_blocks.h"
#include "guides/grading_explanation_content.h"
#include "guides/grading_explanation_view.h"
#include "kit/reading_stop.h"
#include "platform/ui/link_opener.h"

using platform::FontWeight;

namespace {

// Makes the named, margin-free column that holds one course section and hands its layout back
// through `stack`, which must not be null. The column belongs to `parent`; with a null parent the
// caller owns it. Each block is created as a child of this column, so deleting the column, as
// showSection does when the course changes, removes the whole section.
QWidget* sectionColumn(const char* name, QWidget* parent, QVBoxLayout** stack)
{
    auto* column = new QWidget(parent);
    column->setObjectName(QString::fromLatin1(name));
    *stack = new QVBoxLayout(column);
    (*stack)->setContentsMargins(0, 0, 0, 0);
    (*stack)->setSpacing(16);
    return column;
}

// A text card: its title, a body paragraph and a footnote.
QWidget* textCard(const QString& title, const QString& icon, const QString& body, const QString& footnote,
    QWidget* parent)
{
    // The paragraph and footnote are children of the card, not of `parent`, so they live and die
    // with it. The order of the two addWidget calls is the order on screen.
    GradeCard* card = explanationCard(title, icon, parent);
    card->stack()->addWidget(explanationBody(body, card));
    card->stack()->addWidget(explanationFootnote(footnote, card));
    return card;
}

// Builds a card with one row per band, in list order. The return type is a plain QWidget, so a
// caller that wants to add more below the bands passes `cardOut` to get the same card with its
// stack() available. Ownership does not change: the card still belongs to `parent`.
QWidget* letterScaleCard(
    const QString& title, const QList<ExplanationGradeBand>& bands, QWidget* parent, GradeCard** cardOut = nullptr)
{
    GradeCard* card = explanationCard(title, QStringLiteral("textformat.abc"), parent);
    card->setObjectName(QStringLiteral("letterScaleCard"));
    for (const ExplanationGradeBand& band : bands)
        card->stack()->addWidget(gradeBandRow(band.letter, band.range, card));
    // `cardOut` is optional and null by default, as in the Econ and Phil sections; only the Math
    // 27 section asks for the card.
    if (cardOut)
        *cardOut = card;
    return card;
}

// The CS35 table's columns: letter, QQ, STAR, then the lab minimum taking the rest.
constexpr int kLetterColumn = 52;
// The heading row and the data rows both use these widths and the same spacing, which is what
// lines the columns up. The first three columns and the three gaps take 52 + 44 + 52 + 3 * 8 = 172
// pixels, and the lab column gets what remains of the card's inner width.
constexpr int kQQColumn = 44;
constexpr int kStarColumn = 52;
constexpr int kTableSpacing = 8;

// Builds one table line from four cells, used for the threshold rows and the no-credit row alike.
// `padding` should keep zero left and right margins, because the header has none and any side
// margin would shift the cells away from their headings.
QWidget* gradeTableRow(const QStringList& cells, FontWeight weight, ColorFn color, QMargins padding, QWidget* parent)
{
    // The whole row is a single reading stop, so its four numbers are read together instead of as
    // loose cells. The four-argument arg() fills all places in one pass, so the "%" inside a cell
    // is never taken for a placeholder. value() gives an empty string for a missing index, so a
    // short list yields blank cells and no out-of-range access.
    auto* box = new QWidget(parent);
    // Read with the column each number belongs to: "A, QQ 24, STAR 6, lab and participation 90%".
    makeReadingStop(box, GradingExplanationView::tr("%1, QQ %2, STAR %3, lab and participation %4")
                             .arg(cells.value(0), cells.value(1), cells.value(2), cells.value(3)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(padding);
    row->setSpacing(kTableSpacing);
    const QFont font = roundedTextFont(12, weight);
    // One entry per cell, in cell order. An empty width marks the column that stretches; the
    // others are fixed so that long or short numbers cannot move the columns from row to row.
    const struct {
        std::optional<int> width;
        Qt::Alignment alignment;
    } columns[] = {{kLetterColumn, Qt::AlignLeft | Qt::AlignVCenter}, {kQQColumn, Qt::AlignCenter},
        {kStarColumn, Qt::AlignCenter}, {std::nullopt, Qt::AlignRight | Qt::AlignVCenter}};
    // The bound matches the four entries of `columns`, so a new column needs an entry there, a
    // higher bound here, a heading in cs35GradeTable and a place in the reading text.
    for (int i = 0; i < 4; ++i) {
        auto* label = new ThemedLabel(cells.value(i), font, color, false, box);
        label->setObjectName(QStringLiteral("gradeTableCell"));
        label->setAlignment(columns[i].alignment);
        if (columns[i].width)
            label->setFixedWidth(*columns[i].width);
        else
            label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        row->addWidget(label);
    }
    return box;
}

// Assembles the caption, the headings, one row per catalog threshold and the no-credit row, top to
// bottom. The rows keep the catalog's order without sorting, so the bold styling depends on the
// catalog listing its highest grades first.
QWidget* cs35GradeTable(QWidget* parent)
{
    GradeCard* card = explanationCardStyle(12, parent);
    card->setObjectName(QStringLiteral("gradeTable"));
    ThemedLabel* caption = gradeCaption(GradingExplanationView::tr("PUBLISHED GRADE TABLE"), 1.1, card);
    // Uses the caption's own text, so what is read aloud stays the same as what is shown, in any
    // translation.
    makeReadingStop(caption, caption->text());
    card->stack()->addWidget(caption);

    // The headings repeat the column widths, alignments and spacing of gradeTableRow; change them
    // in both places. The rows' reading text names QQ, STAR and the lab column itself, so it does
    // not depend on this header.
    auto* header = new QWidget(card);
    header->setObjectName(QStringLiteral("gradeTableHeader"));
    auto* headings = new QHBoxLayout(header);
    headings->setContentsMargins(0, 0, 0, 0);
    headings->setSpacing(kTableSpacing);
    headings->addWidget(
        tableHeading(GradingExplanationView::tr("GRADE"), kLetterColumn, Qt::AlignLeft | Qt::AlignVCenter, header));
    headings->addWidget(tableHeading(GradingExplanationView::tr("QQ"), kQQColumn, Qt::AlignCenter, header));
    headings->addWidget(tableHeading(GradingExplanationView::tr("STAR"), kStarColumn, Qt::AlignCenter, header));
    headings->addWidget(tableHeading(
        GradingExplanationView::tr("LAB + PART."), std::nullopt, Qt::AlignRight | Qt::AlignVCenter, header));
    card->stack()->addWidget(header);

    // The top three rows are the A grades and stand out in bold; every row but the last has a
    // rule below it, and the fixed no-credit row closes the table without one.
    const QList<CS35GradeThreshold>& thresholds = CS35GradingCatalog::thresholds();
    // qsizetype is signed, so with an empty catalog the loop is skipped and `size() - 1` cannot
    // wrap around. With n thresholds the loop adds n rows and n - 1 dividers.
    for (qsizetype position = 0; position < thresholds.size(); ++position) {
        QWidget* row = gradeTableRow(cs35ThresholdCells(thresholds[position]),
            position <= 2 ? FontWeight::Bold : FontWeight::Semibold, &AppPalette::ink, QMargins(0, 6, 0, 6), card);
        row->setObjectName(QStringLiteral("gradeTableRow"));
        card->stack()->addWidget(row);
        if (position < thresholds.size() - 1) {
            QWidget* divider = weightDivider(card);
            divider->setObjectName(QStringLiteral("gradeTableDivider"));
            card->stack()->addWidget(divider);
        }
    }
    // The no-credit row is added outside the loop because it has no catalog entry. Its secondary
    // colour and smaller padding, 3 above and 0 below instead of 6 and 6, set it apart from the
    // rows that earn credit.
    QWidget* noCredit = gradeTableRow(
        cs35NoCreditCells(), FontWeight::Semibold, &AppPalette::secondaryInk, QMargins(0, 3, 0, 0), card);
    noCredit->setObjectName(QStringLiteral("gradeTableNoCreditRow"));
    card->stack()->addWidget(noCredit);
    return card;
}

// Makes a button that behaves as a link: clicking it opens the catalog's source URL through the
// platform's link opener.
QAbstractButton* officialGradingLink(QWidget* parent)
{
    auto* link = new FilledButton(QStringLiteral("safari.fill"),
        GradingExplanationView::tr("Open the official CS35 grading website"),
        roundedTextFont(13, FontWeight::Bold), [] { return QColor(Qt::white); }, &prominentFill, 15,
        QMargins(0, 13, 0, 13), parent);
    link->setObjectName(QStringLiteral("officialGradingLink"));
    // Assistive technology is told this is a link and where it leads, since the widget itself is a
    // button and its label does not show the address.
    link->setAccessibleRole(QAccessible::Link);
    link->setAccessibleValue(CS35GradingCatalog::sourceURL().toString());
    link->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    link->setCursor(Qt::PointingHandCursor);
    // The button is also the context object of the connection, so the handler goes away with the
    // button when the section is replaced. The URL is fetched again at the click, so nothing is
    // captured.
    QObject::connect(link, &QAbstractButton::clicked, link, [] { platform::openLink(CS35GradingCatalog::sourceURL()); });
    return link;
}

} // namespace

// Picks the builder for a course. showSection calls it with the section holder as parent and then
// puts the result into the holder's layout.
QWidget* GradingExplanationView::explanationSection(SupportedGradeCourse course, QWidget* parent)
{
    // There is no default label, so a compiler that warns about enum switches can point out a
    // course added without a case of its own.
    switch (course) {
    case SupportedGradeCourse::cs35:
        return cs35Explanation(parent);
    case SupportedGradeCourse::math27:
        return math27Explanation(parent);
    case SupportedGradeCourse::econ001:
        return econ001Explanation(parent);
    case SupportedGradeCourse::phil001t:
        break;
    }
    // Phil 1T is built after the switch, so every path returns a widget, even for a value that
    // matches no case.
    return philosophy001TExplanation(parent);
}

QWidget* GradingExplanationView::cs35Explanation(QWidget* parent)
{
    QVBoxLayout* stack = nullptr;
    QWidget* column = sectionColumn("cs35Explanation", parent, &stack);
    // The hero is created before any other block in each section. sectionSummary reads the first
    // reading stop among the section's children, so a block created earlier could be read in its
    // place when the course changes.
    stack->addWidget(explanationHero(SupportedGradeCourse::cs35, QStringLiteral("CS35 uses mastery thresholds"),
        QStringLiteral("There is no weighted blend of quizzes, labs, and exams. Your result is the highest row "
                       "where every published requirement is satisfied."),
        column));

    // The three points are the three number columns of the table below. They apply together: if a
    // row asks for 24 QQ, 6 STAR and 90%, then 24 QQ and 6 STAR with an 80% lab average do not
    // reach it, and the result falls to a lower row.
    GradeCard* requirements
        = explanationCard(QStringLiteral("THE THREE REQUIREMENTS"), QStringLiteral("checkmark.seal.fill"), column);
    requirements->stack()->addWidget(explanationPoint(QStringLiteral("1"), QStringLiteral("Total QQ"),
        QStringLiteral("Every qualified standard counts once in the total QQ count."), requirements));
    requirements->stack()->addWidget(explanationPoint(QStringLiteral("2"), QStringLiteral("STAR standards"),
        QStringLiteral("A qualified STAR standard counts in both the QQ total and the separate STAR total."),
        requirements));
    requirements->stack()->addWidget(explanationPoint(QStringLiteral("3"), QStringLiteral("Labs and participation"),
        QStringLiteral("Your lab average and participation must also meet the same row. The website does not "
                       "publish a numerical formula for separating participation from the lab average."),
        requirements));
    stack->addWidget(requirements);

    stack->addWidget(cs35GradeTable(column));
    // This card and the next describe how the tracker treats its input; the section computes
    // nothing itself. An arithmetic mean gives each entered lab equal weight, so 80% and 100% give
    // 90%.
    stack->addWidget(textCard(QStringLiteral("LAB AVERAGE IN TAMBERPLAN"), QStringLiteral("flask.fill"),
        tr("Enter each lab as a percentage. TamberPlan takes the arithmetic mean of every entered lab percentage "
           "and uses that value when checking the table above."),
        tr("Because the official page groups lab average and participation together without publishing a "
           "separate formula, the result is an estimate. Course staff remain the authority on any participation "
           "adjustment."),
        column));
    stack->addWidget(textCard(QStringLiteral("MULTIPLE ATTEMPTS"), QStringLiteral("arrow.clockwise"),
        tr("Most semester standards have a first quiz attempt, a makeup attempt the following week, a "
           "reflection-enabled third attempt, and another possible attempt on the final after submitting a "
           "reflection. Final-only standards are assessed on the final exam."),
        tr("The tracker records whether a standard is not started, in progress, or qualified. Only Qualified "
           "contributes to QQ and STAR totals."),
        column));
    stack->addWidget(officialGradingLink(column));
    stack->addWidget(disclaimer(QStringLiteral("TamberPlan is a personal planning tool, not an official grade report. "
                                               "Confirm final grades and unusual circumstances with CS35 course staff."),
        column));
    return column;
}

QWidget* GradingExplanationView::math27Explanation(QWidget* parent)
{
    QVBoxLayout* stack = nullptr;
    QWidget* column = sectionColumn("math27Explanation", parent, &stack);
    stack->addWidget(explanationHero(SupportedGradeCourse::math27, QStringLiteral("Math 27 uses weighted categories"),
        QStringLiteral(
            "The tracker combines the graded categories using the Fall 2026 section 03/04 syllabus weights."),
        column));
    stack->addWidget(courseWeightsCard(math27WeightRows(), column));
    // By the stated rule, homeworks of 70, 80 and 90 leave only the 90 after the two lowest are
    // dropped. Three is the smallest count that still leaves a score to average.
    stack->addWidget(textCard(QStringLiteral("HOMEWORK DROPS"), QStringLiteral("arrow.down.to.line.compact"),
        tr("Enter every homework percentage separately. Once at least three have been entered, TamberPlan "
           "excludes the two lowest entered homework scores and averages the rest. That average supplies the "
           "20% homework category."),
        tr("The syllabus lists Homework 0 and Homework 1 through Homework 12; Homework 0 counts like any other "
           "homework."),
        column));
    // An example of the normalization: homework at 90% and the quiz at 80% earn 18 + 4 = 22 of 25
    // possible points, which is 88%. Participation is not part of the divisor; 3 extra points
    // would bring the estimate to 91%, turning a B into an A.
    stack->addWidget(textCard(QStringLiteral("CURRENT ESTIMATE"), QStringLiteral("function"),
        tr("While the semester is in progress, TamberPlan normalizes the weighted total across only the base "
           "categories that already have a score. Participation extra credit is then added as course points, up "
           "to three points."),
        tr("When every base category has a score, the estimate becomes the complete weighted calculation: 20% "
           "homework + 5% quiz + 15% first midterm + 20% second midterm + 40% final, plus participation extra "
           "credit."),
        column));
    // letterScaleCard fills this in during the call below. The footnote is then added to the card
    // after the card has joined the column, which works because the layout adjusts to later
    // additions.
    GradeCard* bands = nullptr;
    stack->addWidget(letterScaleCard(QStringLiteral("LETTER-GRADE ESTIMATE"), math27GradeBands(), column, &bands));
    // The footnote sits a little apart from the last band.
    bands->stack()->addSpacing(4);
    bands->stack()->addWidget(explanationFootnote(
        tr("The syllabus says plus/minus grades are awarded at the instructor's discretion and reserves the right "
           "to apply a course adjustment. TamberPlan therefore shows only a whole-letter estimate and does not "
           "predict either decision."),
        bands));
    stack->addWidget(disclaimer(QStringLiteral("Based on \u201CMath 027-(03/04) Linear Algebra \u2014 Fall 2026,\u201D "
                                               "provided in Syllabus027-03-04.pdf. The instructor's official records "
                                               "and decisions take precedence."),
        column));
    return column;
}

QWidget* GradingExplanationView::econ001Explanation(QWidget* parent)
{
    QVBoxLayout* stack = nullptr;
    QWidget* column = sectionColumn("econ001Explanation", parent, &stack);
    stack->addWidget(explanationHero(SupportedGradeCourse::econ001, QStringLiteral("Econ 1 uses weighted categories"),
        QStringLiteral("The Fall 2026 syllabus combines participation, problem sets, a podcast project, a midterm, "
                       "and a cumulative final."),
        column));
    stack->addWidget(courseWeightsCard(econ001WeightRows(), column));
    // Two is the smallest count that leaves a score after one drop: 60 and 90 give 90. For the
    // conversion in the footnote, five exercises at three points make 15, so 12 out of 15 is
    // entered as 80%.
    stack->addWidget(textCard(QStringLiteral("PROBLEM-SET AVERAGE"), QStringLiteral("arrow.down.to.line.compact"),
        tr("Enter each problem set as a percentage. Once at least two scores are present, TamberPlan excludes the "
           "lowest entered score and averages the rest. The resulting average supplies the 20% problem-set "
           "category."),
        tr("The syllabus schedules nine problem sets. Each contains five exercises worth three points each, so a "
           "score out of 15 can be converted to a percentage before entry."),
        column));
    // For example, participation at 90% and the midterm at 80% earn 9 + 16 = 25 of 30 possible
    // points, about 83.3%, which is a B on the scale below.
    stack->addWidget(textCard(QStringLiteral("CURRENT ESTIMATE"), QStringLiteral("function"),
        tr("During the semester, TamberPlan divides the weighted points earned by the total weight of categories "
           "that already have a score. This keeps an ungraded final or project from temporarily counting as zero."),
        tr("When all categories have scores, the result is the complete weighted course calculation."), column));
    stack->addWidget(letterScaleCard(QStringLiteral("PUBLISHED LETTER SCALE"), econ001GradeBands(), column));
    stack->addWidget(textCard(QStringLiteral("IMPORTANT CAVEATS"), QStringLiteral("exclamationmark.triangle.fill"),
        tr("The instructor reserves the right to institute a curve based on overall class performance. TamberPlan "
           "reports the published uncurved estimate and cannot predict a future curve."),
        tr("The participation category includes attendance, timely surveys and exit tickets, class and "
           "small-group contributions, presentations, Ed Discussion activity, and special lectures."),
        column));
    stack->addWidget(disclaimer(QStringLiteral("Based on the Fall 2026 ECON 001 syllabus. Moodle, Gradescope, and the "
                                               "instructor's official records take precedence."),
        column));
    return column;
}

// Follows the same order as the other weighted courses: hero, weights, estimate, letter scale,
// then a caveat and the disclaimer. It has no card about dropped scores, because none of its
// weight rows mentions a drop.
QWidget* GradingExplanationView::philosophy001TExplanation(QWidget* parent)
{
    QVBoxLayout* stack = nullptr;
    QWidget* column = sectionColumn("philosophy001TExplanation", parent, &stack);
    stack->addWidget(explanationHero(SupportedGradeCourse::phil001t,
        QStringLiteral("Phil 1T uses five weighted components"),
        QStringLiteral("Three in-person exams make up 75% of the course, with attendance and participation "
                       "supplying the remaining 25%."),
        column));
    stack->addWidget(courseWeightsCard(philosophy001TWeightRows(), column));
    // Built by hand because textCard always adds a footnote and this card has none. As an example
    // of the rule, a first exam at 90% and attendance at 100% earn 18 + 10 = 28 of 30 possible
    // points, about 93.3%, an A- on this course's scale.
    GradeCard* estimate = explanationCard(QStringLiteral("CURRENT ESTIMATE"), QStringLiteral("function"), column);
    estimate->stack()->addWidget(explanationBody(
        tr("TamberPlan normalizes the weighted total across only the components that already have a score. Once "
           "all five components are entered, the estimate becomes the complete course calculation."),
        estimate));
    stack->addWidget(estimate);
    stack->addWidget(letterScaleCard(QStringLiteral("PUBLISHED LETTER SCALE"), philosophy001TGradeBands(), column));
    // This rule stands apart from the numbers: the weights and bands above cannot express it, so
    // the card says in words that a high estimate alone does not mean a pass.
    stack->addWidget(textCard(QStringLiteral("PASSING REQUIREMENT"), QStringLiteral("checkmark.seal.fill"),
        tr("A student must complete every listed component in good faith to earn a passing grade. This explicitly "
           "includes attendance and participation, so a high numerical estimate with a missing component does not "
           "by itself establish a pass."),
        tr("The syllabus offers no extra credit. Missing an in-person assessment without an authorized extension "
           "results in failure of that assessment."),
        column));
    stack->addWidget(disclaimer(QStringLiteral("Based on the Fall 2026 PHIL 001T syllabus, \u201CMorality, Freedom, and "
                                               "the Self.\u201D The instructor's official records and decisions take "
                                               "precedence."),
        column));
    return column;
}
