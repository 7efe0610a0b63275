// What each course section shows: the CS35 table from the tracker's catalog, the weights and
// letter scales of the weighted courses, the link to the official page, and the agreement of
// the sections' written numbers with the rules the trackers apply.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

#include "catalog/app_theme.h"
#include "grades/model/percentage_grade_scale.h"
#include "grades/model/weighted_gradebooks.h"
#include "guides/grading_explanation_content.h"
#include "guides/grading_explanation_view.h"
#include "kit/themed_widgets.h"
#include "platform/defaults/user_defaults.h"
#include "platform/ui/colors.h"
#include "platform/ui/fonts.h"
#include "platform/ui/link_opener.h"

namespace {

// The names of the widgets a card's column holds, in order.
QStringList columnNames(QWidget* card)
{
    QStringList names;
    auto* stack = qobject_cast<QBoxLayout*>(card->layout());
    for (int i = 0; stack && i < stack->count(); ++i) {
        if (QWidget* widget = stack->itemAt(i)->widget())
            names.append(widget->objectName());
    }
    return names;
}

QStringList labelTexts(QWidget* widget)
{
    QStringList texts;
    for (QLabel* label : widget->findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

QList<QStringList> rowsNamed(QWidget* root, const QString& name)
{
    QList<QStringList> rows;
    for (QWidget* row : root->findChildren<QWidget*>(name))
        rows.append(labelTexts(row));
    return rows;
}

struct DarkMode {
    explicit DarkMode(bool dark) { platform::UserDefaults::standard().set(QStringLiteral("appDarkMode"), dark); }
    ~DarkMode() { platform::UserDefaults::standard().remove(QStringLiteral("appDarkMode")); }
};

// The percentages in a range text: "90% to below 93%" → {90, 93}, "Below 60%" → {60}.
QList<double> percentagesIn(const QString& range)
{
    QList<double> values;
    static const QRegularExpression number(QStringLiteral("(\\d+)%"));
    for (auto match = number.globalMatch(range); match.hasNext();)
        values.append(match.next().captured(1).toDouble());
    return values;
}

} // namespace

TEST(GradingExplanationSections, TheCS35TableFollowsTheCatalogInTheUsersLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::unique_ptr<QWidget> section(GradingExplanationView::cs35Explanation());
    QLocale::setDefault(previous);
    QWidget* table = section->findChild<QWidget*>(QStringLiteral("gradeTable"));
    ASSERT_NE(table, nullptr);

    const QList<QWidget*> rows = table->findChildren<QWidget*>(QStringLiteral("gradeTableRow"));
    ASSERT_EQ(rows.size(), 12);
    EXPECT_EQ(labelTexts(rows.first()),
        (QStringList{QStringLiteral("A+"), QStringLiteral("22"), QStringLiteral("9"), QStringLiteral("95%")}));
    EXPECT_EQ(labelTexts(rows.last()),
        (QStringList{QStringLiteral("D-"), QStringLiteral("11"), QStringLiteral("4"), QStringLiteral("55%")}));
    // (The A rows are set bold and the rest semibold; the rounded family has no semibold face,
    // so both draw bold and there is no difference to test here.)
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_FALSE(rows[i]->findChildren<QLabel*>().last()->text().contains(QLatin1Char(','))) << i;

    // Heading, column headings, then row, divider, … row D-, and the no-credit row last.
    const QStringList order = columnNames(table);
    EXPECT_EQ(order.count(QStringLiteral("gradeTableDivider")), 11);
    ASSERT_GE(order.size(), 3);
    EXPECT_EQ(order.last(), QStringLiteral("gradeTableNoCreditRow"));
    EXPECT_EQ(order[order.size() - 2], QStringLiteral("gradeTableRow"));
    QWidget* noCredit = table->findChild<QWidget*>(QStringLiteral("gradeTableNoCreditRow"));
    EXPECT_EQ(labelTexts(noCredit),
        (QStringList{QStringLiteral("NC"), QStringLiteral("<11"), QStringLiteral("<4"), QStringLiteral("<55%")}));
}

TEST(GradingExplanationSections, TheOfficialPageLinkOpensTheCoursesGradingPageOnly)
{
    QList<QUrl> opened;
    const platform::LinkOpener previous = platform::setLinkOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    std::unique_ptr<QWidget> section(GradingExplanationView::cs35Explanation());
    auto* link = section->findChild<QAbstractButton*>(QStringLiteral("officialGradingLink"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), QStringLiteral("Open the official CS35 grading website"));
    section->resize(400, 2000);
    section->show();
    QTest::mouseClick(link, Qt::LeftButton);
    platform::setLinkOpener(previous);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toString(), QStringLiteral("https://www.cs.orvane.edu/courses/CS35/F26/grading.php"));
}

TEST(GradingExplanationSections, WeightsAndLetterScalesShowEveryRowWithRulesOnlyBetweenRows)
{
    const struct {
        SupportedGradeCourse course;
        QList<ExplanationWeightRow> weights;
        QList<ExplanationGradeBand> bands;
        int blocks;
    } cases[] = {
        {SupportedGradeCourse::math27, math27WeightRows(), math27GradeBands(), 6},
        {SupportedGradeCourse::econ001, econ001WeightRows(), econ001GradeBands(), 7},
        {SupportedGradeCourse::phil001t, philosophy001TWeightRows(), philosophy001TGradeBands(), 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.course).toStdString());
        std::unique_ptr<QWidget> section(GradingExplanationView::explanationSection(c.course));
        EXPECT_EQ(section->layout()->count(), c.blocks);
        EXPECT_EQ(section->layout()->itemAt(0)->widget()->objectName(), QStringLiteral("explanationHero"));
        EXPECT_EQ(section->layout()->itemAt(c.blocks - 1)->widget()->objectName(),
            QStringLiteral("explanationDisclaimer"));

        QWidget* weights = section->findChild<QWidget*>(QStringLiteral("courseWeightsCard"));
        ASSERT_NE(weights, nullptr);
        QStringList expectedOrder{QStringLiteral("courseWeightsHeading")};
        QList<QStringList> expectedRows;
        for (const ExplanationWeightRow& row : c.weights) {
            if (expectedRows.size() > 0)
                expectedOrder.append(QStringLiteral("weightDivider"));
            expectedOrder.append(QStringLiteral("weightRow"));
            expectedRows.append({row.title, row.detail, row.weight});
        }
        EXPECT_EQ(columnNames(weights), expectedOrder);
        EXPECT_EQ(rowsNamed(weights, QStringLiteral("weightRow")), expectedRows);
        EXPECT_EQ(weights->findChild<QLabel*>(QStringLiteral("courseWeightsHeading"))->text(),
            QStringLiteral("COURSE WEIGHTS"));

        // A divider is a visible line across the card, not an empty strip.
        section->resize(420, 3000);
        section->show();
        QApplication::processEvents();
        QWidget* divider = weights->findChild<QWidget*>(QStringLiteral("weightDivider"));
        EXPECT_EQ(divider->height(), 1);
        EXPECT_GT(divider->width(), 300);
        const QImage line = divider->grab().toImage();
        EXPECT_EQ(line.pixelColor(line.width() / 2, 0).alpha(), 255);
        EXPECT_NE(line.pixelColor(line.width() / 2, 0).rgb(), AppPalette::card().rgb());

        QWidget* scale = section->findChild<QWidget*>(QStringLiteral("letterScaleCard"));
        ASSERT_NE(scale, nullptr);
        QList<QStringList> expectedBands;
        for (const ExplanationGradeBand& band : c.bands)
            expectedBands.append({band.letter, band.range});
        EXPECT_EQ(rowsNamed(scale, QStringLiteral("gradeBandRow")), expectedBands);
    }
    EXPECT_EQ(math27WeightRows().size(), 6);
    EXPECT_EQ(econ001GradeBands().size(), 12);
    EXPECT_EQ(philosophy001TGradeBands().size(), 11);
}

TEST(GradingExplanationSections, WrittenWeightsAreTheTrackersWeights)
{
    // Each weight shown is the estimate the tracker gives with that category at 100 and every
    // other one at 0.
    const auto percent = [](const QString& text) { return text.chopped(1).toDouble(); };

    const QList<ExplanationWeightRow>& econ = econ001WeightRows();
    const Econ001Assessment econOrder[] = {
        Econ001Assessment::participation, Econ001Assessment::podcast, Econ001Assessment::midterm,
        Econ001Assessment::finalExam};
    const int econRowOf[] = {0, 2, 3, 4}; // row 1 is the problem sets
    for (int full = -1; full < 4; ++full) {
        Econ001Gradebook book;
        book.problemSetScores = {GradeScoreEntry{QUuid::createUuid(), QStringLiteral("PS 1"), full < 0 ? 100.0 : 0.0}};
        for (int i = 0; i < 4; ++i)
            book.assessmentScores.insert(rawValue(econOrder[i]), i == full ? 100 : 0);
        EXPECT_DOUBLE_EQ(*book.estimatedPercentage(), percent(econ[full < 0 ? 1 : econRowOf[full]].weight)) << full;
    }

    const QList<ExplanationWeightRow>& math = math27WeightRows();
    for (int full = -1; full < 4; ++full) {
        Math27Gradebook book;
        book.homeworkScores = {GradeScoreEntry{QUuid::createUuid(), QStringLiteral("HW 1"), full < 0 ? 100.0 : 0.0}};
        for (int i = 0; i < 4; ++i)
            book.assessmentScores.insert(rawValue(kAllMath27Assessments[i]), i == full ? 100 : 0);
        EXPECT_DOUBLE_EQ(*book.estimatedPercentage(), percent(math[full + 1].weight)) << full;
    }
    Math27Gradebook extraCredit;
    extraCredit.homeworkScores = {GradeScoreEntry{QUuid::createUuid(), QStringLiteral("HW 1"), 0}};
    extraCredit.participationPercentage = 100;
    EXPECT_EQ(math[5].weight, QStringLiteral("+3%"));
    EXPECT_DOUBLE_EQ(*extraCredit.estimatedPercentage(), 3);

    const QList<ExplanationWeightRow>& phil = philosophy001TWeightRows();
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(Philosophy001TGradebook::weight(kAllPhilosophy001TAssessments[i]), percent(phil[i].weight));
}

TEST(GradingExplanationSections, WrittenLetterBandsMatchTheTrackersScales)
{
    // Each band's lower bound earns its letter, the next lower value does not, and each "to
    // below" bound is the lower bound of the band above.
    const struct {
        const char* name;
        QList<ExplanationGradeBand> bands;
        std::function<QString(double)> letterAt;
    } cases[] = {
        {"econ001", econ001GradeBands(),
            [](double p) { return PercentageGradeScale::letter(p, PercentageGradeScale::econ001()); }},
        {"phil001t", philosophy001TGradeBands(),
            [](double p) { return PercentageGradeScale::letter(p, PercentageGradeScale::phil001t()); }},
        {"math27", math27GradeBands(),
            [](double p) {
                Math27Gradebook book;
                book.assessmentScores.insert(QStringLiteral("finalExam"), p);
                return book.estimatedLetterBand();
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<double> above;
        for (const ExplanationGradeBand& band : c.bands) {
            SCOPED_TRACE(band.range.toStdString());
            const QList<double> bounds = percentagesIn(band.range);
            ASSERT_FALSE(bounds.isEmpty());
            if (band.letter == QStringLiteral("F")) {
                EXPECT_EQ(bounds, QList<double>{*above});
                EXPECT_EQ(c.letterAt(*above - 0.01), QStringLiteral("F"));
                continue;
            }
            EXPECT_EQ(c.letterAt(bounds[0]), band.letter);
            EXPECT_NE(c.letterAt(bounds[0] - 0.01), band.letter);
            if (above)
                EXPECT_EQ(bounds.value(1), *above);
            else
                EXPECT_TRUE(band.range.endsWith(QStringLiteral("and above")));
            above = bounds[0];
        }
        EXPECT_EQ(c.bands.last().letter, QStringLiteral("F"));
    }
    EXPECT_EQ(PercentageGradeScale::letter(93, PercentageGradeScale::econ001()), QStringLiteral("A"));
    EXPECT_EQ(PercentageGradeScale::letter(60, PercentageGradeScale::econ001()), QStringLiteral("D-"));
    EXPECT_EQ(PercentageGradeScale::letter(64, PercentageGradeScale::phil001t()), QStringLiteral("D"));
}

TEST(GradingExplanationSections, NumberBadgesAreInkInLightModeAndTheAccentInDark)
{
    for (bool dark : {false, true}) {
        DarkMode mode(dark);
        std::unique_ptr<QWidget> section(GradingExplanationView::cs35Explanation());
        const QList<NumberBadge*> badges = section->findChildren<NumberBadge*>();
        ASSERT_EQ(badges.size(), 3);
        EXPECT_EQ(badges[2]->text(), QStringLiteral("3"));
        EXPECT_EQ(badges[0]->fill(), dark ? AppPalette::accent() : platform::srgb(0.105, 0.135, 0.145)) << dark;
    }
}
