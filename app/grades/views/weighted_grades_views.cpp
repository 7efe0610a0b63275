/*
 * Draws the Econ 1 and Phil 1T screens, which share one pattern. Each refresh() copies the
 * gradebook out of m_actions and fills numbered sections: the heading, a summary card, the score
 * cards, a caveat and a reset button. The score cards are described as plain content with
 * callbacks and handed to shared card builders. A callback first prepares m_actions for the chosen
 * score and then calls openEditor(), so the editor always depends on that earlier step.
 */
#include "grades/views/weighted_grades_views.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

#include "catalog/app_theme.h"
#include "grades/model/grade_number.h"
#include "grades/model/gradebook_json.h"
#include "platform/ui/colors.h"

using platform::FontWeight;
using platform::withOpacity;

namespace {

// These weights add up to 10 + 20 + 20 + 30 = 80; the problem sets, captioned 20%, make up the
// rest. The estimate is asked of the gradebook and not computed from this table.
GradeComponentLook lookOf(Econ001Assessment assessment)
{
    switch (assessment) {
    case Econ001Assessment::participation:
        return { 10, "Throughout semester", "person.3.fill" };
    case Econ001Assessment::podcast:
        return { 20, "Dec 9", "waveform" };
    case Econ001Assessment::midterm:
        return { 20, "Oct 5", "doc.text.fill" };
    case Econ001Assessment::finalExam:
        return { 30, "Date TBD", "graduationcap.fill" };
    }
    // Only a value outside the enumerators gets here. Leaving out a default label lets compilers
    // warn about an assessment without a case.
    return { 0, "", "" };
}

// Here the five components cover the whole grade: 20 + 25 + 30 + 10 + 15 = 100, with no separate
// score list as in Econ 1.
GradeComponentLook lookOf(Philosophy001TAssessment assessment)
{
    switch (assessment) {
    case Philosophy001TAssessment::firstExam:
        return { 20, "Sep 28", "doc.text.fill" };
    case Philosophy001TAssessment::secondExam:
        return { 25, "Nov 2", "doc.text.fill" };
    case Philosophy001TAssessment::thirdExam:
        return { 30, "Exam period", "doc.text.fill" };
    case Philosophy001TAssessment::attendance:
        return { 10, "Throughout semester", "person.crop.circle.badge.checkmark" };
    case Philosophy001TAssessment::participation:
        return { 15, "Throughout semester", "bubble.left.and.bubble.right.fill" };
    }
    // As in the Econ 1 table, a fallback for values that match no enumerator.
    return { 0, "", "" };
}

} // namespace

// Econ 1 -------------------------------------------------------------------------------------

Econ001GradesView::Econ001GradesView(GradebookBinding<Econ001Gradebook> gradebook, bool isInSchedule,
    const platform::Clock& clock, QWidget* parent)
    : GradeScreen(parent)
    , m_actions(refreshingBinding(std::move(gradebook), this), clock)
    , m_isInSchedule(isInSchedule)
{
    setObjectName(QStringLiteral("econ001GradesView"));
    // Runs after both members are initialized, because refresh() uses the actions and the schedule
    // flag.
    refresh();
}

void Econ001GradesView::refresh()
{
    // A single copy for the whole pass keeps the summary and the cards consistent, and the
    // builders below carry their own copies of it.
    const Econ001Gradebook book = m_actions.gradebook().get();
    SectionStack* s = sections();
    showHeading(SupportedGradeCourse::econ001, QStringLiteral("ECON 001 · FALL 2026"), tr("Introduction to Economics"),
        tr("Weighted grade estimate"), QStringLiteral("Econ 1"), m_isInSchedule);
    const auto estimate = book.estimatedPercentage();
    const auto average = book.problemSetAverage();
    // All problem sets together count as one category, and only when they have an average. With
    // the midterm and the podcast scored and three problem sets entered, this is 2 + 1 = 3, shown
    // as 3/5.
    const int categories = int(book.assessmentScores.size()) + (average ? 1 : 0);
    // The key joins the figures the card displays. The first arg() fills %1 and %2 together, and
    // each later call fills the lowest marker left, so the order of the calls matters.
    s->setSection(2,
        QStringLiteral("%1|%2|%3|%4")
            .arg(gradeSignature(estimate), gradeSignature(average))
            .arg(book.includedWeight())
            .arg(categories),
        [=, this] {
            // Without a problem-set average the first metric is an em dash and not 0%, which would
            // look like an earned score.
            const QList<GradeSummaryMetric> metrics = {
                { average ? gradeNumber(*average) + QStringLiteral("%") : QString(QChar(0x2014)),
                    tr("PROBLEM SETS"), QStringLiteral("doc.on.doc.fill") },
                { gradeNumber(book.includedWeight()) + QStringLiteral("%"), tr("GRADED WT."),
                    QStringLiteral("chart.pie.fill") },
                { QStringLiteral("%1/5").arg(categories), tr("CATEGORIES"),
                    QStringLiteral("checkmark.circle.fill") },
            };
            return estimateSummaryCard(book.letter(), estimate,
                tr("Normalized across the categories that have a score. The lowest entered problem-set score "
                   "is excluded once at least two are present."),
                metrics, [] {
                    return QList<QColor> { AppPalette::green(), withOpacity(AppPalette::blue(), 0.9) };
                });
        });
    // The list and the category scores have separate keys, each written from the part of the book
    // its card draws.
    s->setSection(3, gradebookjson::writeEntries(book.problemSetScores).value_or(QString()),
        [this, book] { return buildProblemSetsCard(book); });
    s->setSection(4, gradebookjson::writeScoreMap(book.assessmentScores, {}).value_or(QString()),
        [this, book] { return buildAssessmentsCard(book); });
    showCaveat(5,
        tr("The published letter ranges are used for this estimate. The syllabus reserves the right "
           "to institute a curve based on overall class performance, which TamberPlan cannot predict."));
    // The clearing is passed as a callback, along with the question to ask, so nothing is reset
    // while the screen is being built.
    showResetButton(6, tr("Reset Econ 1 grades"), tr("Reset all Econ 1 grade data?"),
        tr("This clears every problem-set and category score."), [this] { m_actions.reset(); });
}

// Fills in a content description for the shared score-list card: texts, scores and three
// callbacks. The object names set here identify this card and its average line.
QWidget* Econ001GradesView::buildProblemSetsCard(const Econ001Gradebook& book)
{
    const auto average = book.problemSetAverage();
    ScoreListCardContent c;
    c.objectName = QStringLiteral("problemSetsCard");
    c.caption = tr("PROBLEM SETS · 20%");
    c.averageLineName = QStringLiteral("problemSetAverageLine");
    c.averageLine = average ? tr("Counted average: %1%").arg(gradeNumber(*average)) : tr("No problem-set scores yet");
    c.emptySymbol = QStringLiteral("doc.text.fill");
    c.emptyTitle = tr("Add problem-set percentages");
    c.emptyDetail = tr("The lowest-score drop is applied automatically.");
    c.footnoteSymbol = QStringLiteral("arrow.down.to.line.compact");
    c.footnote = tr("The syllabus lists nine problem sets. Once at least two scores are entered, the lowest entered "
                    "percentage is excluded from the category average.");
    // Scores and dropped IDs are taken from the same book, so each ID refers to an entry in this
    // list.
    c.scores = book.problemSetScores;
    c.dropped = book.droppedProblemSetIDs();
    // addProblemSet() prepares the state that openEditor() presents, so the two calls cannot be
    // swapped; the same holds for editing below.
    c.onAdd = [this] {
        m_actions.addProblemSet();
        openEditor();
    };
    c.onEdit = [this](const GradeScoreEntry& entry) {
        m_actions.editProblemSet(entry);
        openEditor();
    };
    // Deletes by ID straight through m_actions, without opening the editor.
    c.onDelete = [this](const QUuid& id) { m_actions.deleteProblemSet(id); };
    return scoreListCard(c);
}

QWidget* Econ001GradesView::buildAssessmentsCard(const Econ001Gradebook& book)
{
    QList<AssessmentRowContent> rows;
    // Rows follow the order of kAllEcon001Assessments. Each callback holds its own copy of the
    // assessment, so it stays valid after the loop ends.
    for (const Econ001Assessment assessment : kAllEcon001Assessments)
        rows.append({econ001AssessmentTitle(assessment), lookOf(assessment), book.score(assessment), [this, assessment] {
                         m_actions.editAssessment(assessment);
                         openEditor();
                     }});
    return assessmentListCard(tr("OTHER CATEGORIES"), &AppPalette::green, rows);
}

// Call only after an add or edit method of m_actions has chosen the score. The delete step is
// wrapped in a lambda, so deleteEditorValue() is not called on this line.
void Econ001GradesView::openEditor()
{
    presentPreparedEditor(m_actions, [this] { return m_actions.deleteEditorValue(); });
}

// Phil 1T ------------------------------------------------------------------------------------

Philosophy001TGradesView::Philosophy001TGradesView(GradebookBinding<Philosophy001TGradebook> gradebook,
    bool isInSchedule, const platform::Clock& clock, QWidget* parent)
    : GradeScreen(parent)
    , m_actions(refreshingBinding(std::move(gradebook), this), clock)
    , m_isInSchedule(isInSchedule)
{
    setObjectName(QStringLiteral("philosophy001TGradesView"));
    // Last for the same reason as in Econ 1: it reads both members.
    refresh();
}

void Philosophy001TGradesView::refresh()
{
    const Philosophy001TGradebook book = m_actions.gradebook().get();
    SectionStack* s = sections();
    showHeading(SupportedGradeCourse::phil001t, QStringLiteral("PHIL 001T · FALL 2026"), tr("Morality, Freedom, and the Self"),
        tr("Weighted grade estimate"), QStringLiteral("Phil 1T"), m_isInSchedule);
    // The summary and the components card both draw on this one score map, so the same text is the
    // key of sections 2 and 3.
    const QString scores = gradebookjson::writeScoreMap(book.assessmentScores, {}).value_or(QString());
    s->setSection(2, scores, [this, book] {
        // The total of 5 is written both in the fraction and in the test for completeness, so a
        // change in the number of components has to reach both. Four scored components give 4/5
        // and NO.
        const int done = book.completedComponentCount();
        const QList<GradeSummaryMetric> metrics = {
            { QStringLiteral("%1/5").arg(done), tr("COMPONENTS"), QStringLiteral("checkmark.circle.fill") },
            { gradeNumber(book.includedWeight()) + QStringLiteral("%"), tr("GRADED WT."),
                QStringLiteral("chart.pie.fill") },
            { done == 5 ? tr("YES") : tr("NO"), tr("COMPLETE"),
                QStringLiteral("list.bullet.clipboard.fill") },
        };
        return estimateSummaryCard(book.letter(), book.estimatedPercentage(),
            tr("Normalized across the exams, attendance, and participation components that currently have a "
               "score."),
            metrics, [] {
                return QList<QColor> { AppPalette::accent(), withOpacity(AppPalette::plum(), 0.92) };
            });
    });
    s->setSection(3, scores, [this, book] { return buildAssessmentsCard(book); });
    // Numbered one lower than in Econ 1, because this course has no score-list card.
    showCaveat(4,
        tr("A numerical estimate is not enough to pass: the syllabus requires every component, "
           "including attendance and participation, to be completed in good faith. No extra credit "
           "is offered."));
    showResetButton(5, tr("Reset Phil 1T grades"), tr("Reset all Phil 1T grade data?"),
        tr("This clears every exam, attendance, and participation score."), [this] { m_actions.reset(); });
}

QWidget* Philosophy001TGradesView::buildAssessmentsCard(const Philosophy001TGradebook& book)
{
    QList<AssessmentRowContent> rows;
    // One row per component in the order of kAllPhilosophy001TAssessments, with the look, the
    // current score and the edit callback side by side.
    for (const Philosophy001TAssessment assessment : kAllPhilosophy001TAssessments)
        rows.append({philosophy001TAssessmentTitle(assessment), lookOf(assessment), book.score(assessment), [this, assessment] {
                         m_actions.editAssessment(assessment);
                         openEditor();
                     }});
    return assessmentListCard(tr("COURSE COMPONENTS"), &AppPalette::accent, rows);
}

// Differs from Econ 1 only in the delete action, which is deleteScore() here.
void Philosophy001TGradesView::openEditor()
{
    presentPreparedEditor(m_actions, [this] { return m_actions.deleteScore(); });
}
