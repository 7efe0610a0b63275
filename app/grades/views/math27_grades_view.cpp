#include "grades/views/math27_grades_view.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

#include "catalog/app_theme.h"
#include "grades/model/grade_number.h"
#include "grades/model/gradebook_json.h"
#include "kit/tints.h"
#include "platform/ui/colors.h"

using platform::FontWeight;
using platform::withOpacity;

namespace {

GradeComponentLook lookOf(Math27Assessment assessment)
{
    switch (assessment) {
    case Math27Assessment::checkInQuiz:
        return { 5, "Sep 25", "checkmark.square.fill" };
    case Math27Assessment::firstMidterm:
        return { 15, "Oct 9", "doc.text.fill" };
    case Math27Assessment::secondMidterm:
        return { 20, "Nov 13", "doc.text.fill" };
    case Math27Assessment::finalExam:
        return { 40, "Date TBD", "graduationcap.fill" };
    }
    return { 0, "", "" };
}

double bonusOf(const Math27Gradebook& book)
{
    return 0.03 * book.participationPercentage.value_or(0);
}

} // namespace

Math27GradesView::Math27GradesView(GradebookBinding<Math27Gradebook> gradebook, bool isInSchedule,
    const platform::Clock& clock, QWidget* parent)
    : GradeScreen(parent)
    , m_actions(refreshingBinding(std::move(gradebook), this), clock)
    , m_isInSchedule(isInSchedule)
{
    setObjectName(QStringLiteral("math27GradesView"));
    refresh();
}

void Math27GradesView::refresh()
{
    const Math27Gradebook book = m_actions.gradebook().get();
    SectionStack* s = sections();
    showHeading(SupportedGradeCourse::math27, QStringLiteral("MATH 027 · SECTIONS 03/04 · FALL 2026"), tr("Linear Algebra"),
        tr("Weighted grade estimate"), QStringLiteral("Math 27"), m_isInSchedule);
    const QString summary = QStringLiteral("%1|%2|%3|%4")
                                .arg(gradeSignature(book.estimatedPercentage()), gradeSignature(book.homeworkAverage()),
                                    QString::number(book.includedBaseWeight()), gradeSignature(book.participationPercentage));
    s->setSection(2, summary, [this, book] { return buildSummary(book); });
    s->setSection(3, gradebookjson::writeEntries(book.homeworkScores).value_or(QString()),
        [this, book] { return buildHomeworkCard(book); });
    s->setSection(4, gradebookjson::writeScoreMap(book.assessmentScores, {}).value_or(QString()),
        [this, book] { return buildAssessmentsCard(book); });
    s->setSection(5, gradeSignature(book.participationPercentage), [this, book] { return buildParticipationCard(book); });
    showCaveat(6,
        tr("This estimate uses standard whole-letter bands. The syllabus says plus/minus grades are "
           "discretionary and the instructor may make a final course adjustment, so TamberPlan does "
           "not predict either."));
    showResetButton(7, tr("Reset Math 27 grades"), tr("Reset all Math 27 grade data?"),
        tr("This clears every homework, assessment, and participation score."), [this] { m_actions.reset(); });
}

QWidget* Math27GradesView::buildSummary(const Math27Gradebook& book)
{
    const auto homework = book.homeworkAverage();
    const QList<GradeSummaryMetric> metrics = {
        { homework ? gradeNumber(*homework) + QStringLiteral("%") : QString(QChar(0x2014)), tr("HOMEWORK"),
            QStringLiteral("doc.on.doc.fill") },
        { gradeNumber(book.includedBaseWeight()) + QStringLiteral("%"), tr("GRADED WT."),
            QStringLiteral("chart.pie.fill") },
        { QStringLiteral("+") + gradeNumber(bonusOf(book)), tr("EXTRA"), QStringLiteral("plus.circle.fill") },
    };
    return estimateSummaryCard(book.estimatedLetterBand(), book.estimatedPercentage(),
        tr("Normalized across the graded course components, plus entered participation extra credit."), metrics,
        [] { return QList<QColor> { AppPalette::blue(), withOpacity(AppPalette::plum(), 0.92) }; });
}

QWidget* Math27GradesView::buildHomeworkCard(const Math27Gradebook& book)
{
    const auto average = book.homeworkAverage();
    ScoreListCardContent c;
    c.objectName = QStringLiteral("homeworkCard");
    c.caption = tr("HOMEWORK · 20%");
    c.averageLineName = QStringLiteral("homeworkAverageLine");
    c.averageLine = average ? tr("Counted average: %1%").arg(gradeNumber(*average)) : tr("No homework scores yet");
    c.emptySymbol = QStringLiteral("doc.text.fill");
    c.emptyTitle = tr("Add homework percentages");
    c.emptyDetail = tr("The two-lowest drop policy is applied automatically.");
    c.footnoteSymbol = QStringLiteral("arrow.down.to.line.compact");
    c.footnote = tr("Once at least three scores are entered, the two lowest entered homework percentages are excluded "
                    "from the average.");
    c.scores = book.homeworkScores;
    c.dropped = book.droppedHomeworkIDs();
    c.onAdd = [this] {
        m_actions.addHomework();
        openEditor();
    };
    c.onEdit = [this](const GradeScoreEntry& entry) {
        m_actions.editHomework(entry);
        openEditor();
    };
    c.onDelete = [this](const QUuid& id) { m_actions.deleteHomework(id); };
    return scoreListCard(c);
}

QWidget* Math27GradesView::buildAssessmentsCard(const Math27Gradebook& book)
{
    QList<AssessmentRowContent> rows;
    for (const Math27Assessment assessment : kAllMath27Assessments)
        rows.append({math27AssessmentTitle(assessment), lookOf(assessment), book.score(assessment), [this, assessment] {
                         m_actions.editAssessment(assessment);
                         openEditor();
                     }});
    return assessmentListCard(tr("ASSESSMENTS"), &AppPalette::blue, rows);
}

QWidget* Math27GradesView::buildParticipationCard(const Math27Gradebook& book)
{
    auto* card = new ClickablePanel(20, &AppPalette::card);
    card->setOutline(&strokeTint);
    card->setObjectName(QStringLiteral("participationCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(15, 15, 15, 15);
    row->setSpacing(13);
    row->addWidget(new SymbolBadge(
        QStringLiteral("person.3.fill"), 17, &AppPalette::green, QSize(42, 42),
        SymbolBadge::Shape::RoundedSquare,
        [] { return withOpacity(AppPalette::green(), AppPalette::isDarkMode() ? 0.16 : 0.1); }, 13, card));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new ThemedLabel(tr("PARTICIPATION · UP TO 3% EXTRA CREDIT"),
        roundedTextFont(10, FontWeight::Bold, 0.7), &AppPalette::secondaryInk, true, card));
    const QString line = book.participationPercentage
        ? tr("%1% earned · +%2 points")
              .arg(gradeNumber(*book.participationPercentage), gradeNumber(bonusOf(book)))
        : tr("Add participation score");
    auto* lineLabel
        = new ThemedLabel(line, roundedTextFont(13, FontWeight::Bold), &AppPalette::ink, true, card);
    lineLabel->setObjectName(QStringLiteral("participationLine"));
    texts->addWidget(lineLabel);
    row->addLayout(texts, 1);
    row->addWidget(new SymbolBadge(QStringLiteral("chevron.right"), 10, &AppPalette::secondaryInk,
        QSize(12, 12), SymbolBadge::Shape::None, {}, 0, card));
    card->setAccessibleName(line);
    connect(card, &ClickablePanel::clicked, this, [this] {
        m_actions.editParticipation();
        openEditor();
    });
    return card;
}

void Math27GradesView::openEditor()
{
    presentPreparedEditor(m_actions, [this] { return m_actions.deleteEditorValue(); });
}
