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

struct ComponentLook {
    double weight;
    const char* date;
    const char* icon;
};

ComponentLook lookOf(Econ001Assessment assessment)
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
    return { 0, "", "" };
}

ComponentLook lookOf(Philosophy001TAssessment assessment)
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
    return { 0, "", "" };
}

QString detailOf(const ComponentLook& look)
{
    return gradeNumber(look.weight) + QStringLiteral("% · ") + QString::fromUtf8(look.date);
}

QString optionalNumber(std::optional<double> value)
{
    return value ? QString::number(*value, 'g', 17) : QStringLiteral("-");
}

} // namespace

QWidget* weightedGradeSummary(const QString& letter, std::optional<double> estimate, const QString& detail,
    const QList<GradeSummaryMetric>& metrics, std::function<QList<QColor>()> colors)
{
    return gradeSummaryCard(letter, QObject::tr("ESTIMATE"),
        estimate ? gradeNumber(*estimate) + QStringLiteral("%") : QObject::tr("No scores yet"), 24, detail,
        metrics, std::move(colors), 0.2, 0.16);
}

// Econ 1 -------------------------------------------------------------------------------------

Econ001GradesView::Econ001GradesView(GradebookBinding<Econ001Gradebook> gradebook, bool isInSchedule,
    const platform::Clock& clock, QWidget* parent)
    : GradeScreen(parent)
    , m_actions(refreshingBinding(std::move(gradebook), this), clock)
    , m_isInSchedule(isInSchedule)
{
    setObjectName(QStringLiteral("econ001GradesView"));
    refresh();
}

void Econ001GradesView::refresh()
{
    const Econ001Gradebook book = m_actions.gradebook().get();
    SectionStack* s = sections();
    s->setSection(0, QString(), [this] {
        return courseHeadingView(SupportedGradeCourse::econ001, QStringLiteral("ECON 001 · FALL 2026"),
            tr("Introduction to Economics"), tr("Weighted grade estimate"));
    });
    s->setSection(1, QString::number(m_isInSchedule), [this]() -> QWidget* {
        return m_isInSchedule ? nullptr : availabilityNotice(QStringLiteral("Econ 1"));
    });
    const auto estimate = book.estimatedPercentage();
    const auto average = book.problemSetAverage();
    const int categories = int(book.assessmentScores.size()) + (average ? 1 : 0);
    s->setSection(2,
        QStringLiteral("%1|%2|%3|%4")
            .arg(optionalNumber(estimate), optionalNumber(average))
            .arg(book.includedWeight())
            .arg(categories),
        [=, this] {
            const QList<GradeSummaryMetric> metrics = {
                { average ? gradeNumber(*average) + QStringLiteral("%") : QString(QChar(0x2014)),
                    tr("PROBLEM SETS"), QStringLiteral("doc.on.doc.fill") },
                { gradeNumber(book.includedWeight()) + QStringLiteral("%"), tr("GRADED WT."),
                    QStringLiteral("chart.pie.fill") },
                { QStringLiteral("%1/5").arg(categories), tr("CATEGORIES"),
                    QStringLiteral("checkmark.circle.fill") },
            };
            return weightedGradeSummary(book.letter(), estimate,
                tr("Normalized across the categories that have a score. The lowest entered problem-set score "
                   "is excluded once at least two are present."),
                metrics, [] {
                    return QList<QColor> { AppPalette::green(), withOpacity(AppPalette::blue(), 0.9) };
                });
        });
    s->setSection(3, gradebookjson::writeEntries(book.problemSetScores).value_or(QString()),
        [this, book] { return buildProblemSetsCard(book); });
    s->setSection(4, gradebookjson::writeScoreMap(book.assessmentScores, {}).value_or(QString()),
        [this, book] { return buildAssessmentsCard(book); });
    s->setSection(5, QString(), [this] {
        return additionalGradeNotice(QStringLiteral("exclamationmark.triangle.fill"),
            tr("The published letter ranges are used for this estimate. The syllabus reserves the right "
               "to institute a curve based on overall class performance, which TamberPlan cannot predict."),
            &AppPalette::supporting);
    });
    s->setSection(6, QString(), [this] {
        auto* button = gradeResetButton(tr("Reset Econ 1 grades"));
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (askReset(tr("Reset all Econ 1 grade data?"),
                    tr("This clears every problem-set and category score.")))
                m_actions.reset();
        });
        return button;
    });
}

QWidget* Econ001GradesView::buildProblemSetsCard(const Econ001Gradebook& book)
{
    auto* card = new GradeCard(14);
    card->setObjectName(QStringLiteral("problemSetsCard"));
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(gradeCaption(tr("PROBLEM SETS · 20%"), 1, card));
    const auto average = book.problemSetAverage();
    auto* line = new ThemedLabel(
        average ? tr("Counted average: %1%").arg(gradeNumber(*average)) : tr("No problem-set scores yet"),
        roundedTextFont(15, FontWeight::Bold), &AppPalette::ink, true, card);
    line->setObjectName(QStringLiteral("problemSetAverageLine"));
    titles->addWidget(line);
    header->addLayout(titles, 1);
    auto* add = gradeAddButton(card);
    connect(add, &QAbstractButton::clicked, this, [this] {
        m_actions.addProblemSet();
        openEditor();
    });
    header->addWidget(add, 0, Qt::AlignVCenter);
    card->stack()->addLayout(header);

    if (book.problemSetScores.isEmpty()) {
        card->stack()->addWidget(gradeEmptyState(QStringLiteral("doc.text.fill"),
            tr("Add problem-set percentages"), tr("The lowest-score drop is applied automatically."), card));
    } else {
        card->stack()->addLayout(droppableScoreList(
            book.problemSetScores, book.droppedProblemSetIDs(),
            [this](const GradeScoreEntry& entry) {
                m_actions.editProblemSet(entry);
                openEditor();
            },
            [this](const QUuid& id) { m_actions.deleteProblemSet(id); }, card));
    }
    card->stack()->addWidget(symbolLabel(QStringLiteral("arrow.down.to.line.compact"),
        tr("The syllabus lists nine problem sets. Once at least two scores are entered, the lowest entered "
           "percentage "
           "is excluded from the category average."),
        roundedTextFont(10, FontWeight::Medium), &AppPalette::secondaryInk, true, card));
    return card;
}

QWidget* Econ001GradesView::buildAssessmentsCard(const Econ001Gradebook& book)
{
    auto* card = new GradeCard(13);
    card->setObjectName(QStringLiteral("assessmentsCard"));
    card->stack()->addWidget(gradeCaption(tr("OTHER CATEGORIES"), 1, card));
    for (int i = 0; i < int(kAllEcon001Assessments.size()); ++i) {
        const Econ001Assessment assessment = kAllEcon001Assessments[i];
        const ComponentLook look = lookOf(assessment);
        card->stack()->addWidget(additionalAssessmentRow(
            econ001AssessmentTitle(assessment), detailOf(look), QString::fromLatin1(look.icon),
            &AppPalette::green, book.score(assessment),
            [this, assessment] {
                m_actions.editAssessment(assessment);
                openEditor();
            },
            card));
        if (i < int(kAllEcon001Assessments.size()) - 1)
            card->stack()->addWidget(gradeDivider(card));
    }
    return card;
}

void Econ001GradesView::openEditor()
{
    const auto configuration = m_actions.editor();
    if (!configuration)
        return;
    std::function<void()> onDelete;
    if (configuration->canDelete)
        onDelete = m_actions.deleteEditorValue();
    presentEditor(
        *configuration, [this](const QString& name, double value) { m_actions.saveEditorValue(name, value); },
        onDelete, [this] { m_actions.editorClosed(); });
}

// Phil 1T ------------------------------------------------------------------------------------

Philosophy001TGradesView::Philosophy001TGradesView(GradebookBinding<Philosophy001TGradebook> gradebook,
    bool isInSchedule, const platform::Clock& clock, QWidget* parent)
    : GradeScreen(parent)
    , m_actions(refreshingBinding(std::move(gradebook), this), clock)
    , m_isInSchedule(isInSchedule)
{
    setObjectName(QStringLiteral("philosophy001TGradesView"));
    refresh();
}

void Philosophy001TGradesView::refresh()
{
    const Philosophy001TGradebook book = m_actions.gradebook().get();
    SectionStack* s = sections();
    s->setSection(0, QString(), [this] {
        return courseHeadingView(SupportedGradeCourse::phil001t, QStringLiteral("PHIL 001T · FALL 2026"),
            tr("Morality, Freedom, and the Self"), tr("Weighted grade estimate"));
    });
    s->setSection(1, QString::number(m_isInSchedule), [this]() -> QWidget* {
        return m_isInSchedule ? nullptr : availabilityNotice(QStringLiteral("Phil 1T"));
    });
    const QString scores = gradebookjson::writeScoreMap(book.assessmentScores, {}).value_or(QString());
    s->setSection(2, scores, [this, book] {
        const int done = book.completedComponentCount();
        const QList<GradeSummaryMetric> metrics = {
            { QStringLiteral("%1/5").arg(done), tr("COMPONENTS"), QStringLiteral("checkmark.circle.fill") },
            { gradeNumber(book.includedWeight()) + QStringLiteral("%"), tr("GRADED WT."),
                QStringLiteral("chart.pie.fill") },
            { done == 5 ? tr("YES") : tr("NO"), tr("COMPLETE"),
                QStringLiteral("list.bullet.clipboard.fill") },
        };
        return weightedGradeSummary(book.letter(), book.estimatedPercentage(),
            tr("Normalized across the exams, attendance, and participation components that currently have a "
               "score."),
            metrics, [] {
                return QList<QColor> { AppPalette::accent(), withOpacity(AppPalette::plum(), 0.92) };
            });
    });
    s->setSection(3, scores, [this, book] { return buildAssessmentsCard(book); });
    s->setSection(4, QString(), [this] {
        return additionalGradeNotice(QStringLiteral("exclamationmark.triangle.fill"),
            tr("A numerical estimate is not enough to pass: the syllabus requires every component, "
               "including attendance and participation, to be completed in good faith. No extra credit "
               "is offered."),
            &AppPalette::supporting);
    });
    s->setSection(5, QString(), [this] {
        auto* button = gradeResetButton(tr("Reset Phil 1T grades"));
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (askReset(tr("Reset all Phil 1T grade data?"),
                    tr("This clears every exam, attendance, and participation score.")))
                m_actions.reset();
        });
        return button;
    });
}

QWidget* Philosophy001TGradesView::buildAssessmentsCard(const Philosophy001TGradebook& book)
{
    auto* card = new GradeCard(13);
    card->setObjectName(QStringLiteral("assessmentsCard"));
    card->stack()->addWidget(gradeCaption(tr("COURSE COMPONENTS"), 1, card));
    for (int i = 0; i < int(kAllPhilosophy001TAssessments.size()); ++i) {
        const Philosophy001TAssessment assessment = kAllPhilosophy001TAssessments[i];
        const ComponentLook look = lookOf(assessment);
        card->stack()->addWidget(additionalAssessmentRow(
            philosophy001TAssessmentTitle(assessment), detailOf(look), QString::fromLatin1(look.icon),
            &AppPalette::accent, book.score(assessment),
            [this, assessment] {
                m_actions.editAssessment(assessment);
                openEditor();
            },
            card));
        if (i < int(kAllPhilosophy001TAssessments.size()) - 1)
            card->stack()->addWidget(gradeDivider(card));
    }
    return card;
}

void Philosophy001TGradesView::openEditor()
{
    const auto configuration = m_actions.editor();
    if (!configuration)
        return;
    std::function<void()> onDelete;
    if (configuration->canDelete)
        onDelete = m_actions.deleteScore();
    presentEditor(
        *configuration, [this](const QString& name, double value) { m_actions.saveEditorValue(name, value); },
        onDelete, [this] { m_actions.editorClosed(); });
}
