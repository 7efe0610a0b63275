/*
 * Draws the Math 27 screen as eight numbered sections from one copy of the gradebook. refresh()
 * reads the book through m_actions and gives each section a key and a builder; the build functions
 * turn the book into cards. Edits travel the other way: a handler first tells m_actions what is
 * being edited, then openEditor() asks m_actions for the prepared editor and passes the entered
 * value back to it. The estimate, the averages and the dropped scores are asked of the book, while
 * the weights and the bonus rate written here serve the displayed text.
 */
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

// What a row shows besides its title and score. The weight is in percent of the course grade, and
// the two pointers refer to string literals, which last for the whole program, so a copy owns
// nothing.
struct AssessmentLook {
    double weight;
    const char* date;
    const char* icon;
};

// The weights add up to 5 + 15 + 20 + 40 = 80, and the 20% in the homework card's caption
// completes 100. They only label the rows: the estimate comes from the book, so changing a number
// here changes the text and not the grade.
AssessmentLook lookOf(Math27Assessment assessment)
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
    // Reached only by a value outside the enumerators. Without a default label, compilers can warn
    // when a new assessment has no case.
    return { 0, "", "" };
}

// Extra points for display: a participation of 100 gives 3, 80 gives 0.03 * 80 = 2.4, and no score
// gives 0.
double bonusOf(const Math27Gradebook& book)
{
    return 0.03 * book.participationPercentage.value_or(0);
}

// Text for section keys, not for the user: 17 significant digits tell any two different doubles
// apart, and the dash keeps a missing score distinct from an entered 0.
QString optionalNumber(std::optional<double> value)
{
    return value ? QString::number(*value, 'g', 17) : QStringLiteral("-");
}

} // namespace

Math27GradesView::Math27GradesView(GradebookBinding<Math27Gradebook> gradebook, bool isInSchedule,
    const platform::Clock& clock, QWidget* parent)
    : GradeScreen(parent)
    , m_actions(refreshingBinding(std::move(gradebook), this), clock)
    , m_isInSchedule(isInSchedule)
{
    setObjectName(QStringLiteral("math27GradesView"));
    // Must follow the initializers, since refresh() reads both m_actions and m_isInSchedule.
    // Called from a constructor, it runs this class's version even if a subclass overrides it.
    refresh();
}

void Math27GradesView::refresh()
{
    // One copy serves the whole pass, so the cards agree with each other. Builders that need it
    // capture it by value, because this local is gone once refresh() returns.
    const Math27Gradebook book = m_actions.gradebook().get();
    SectionStack* s = sections();
    s->setSection(0, QString(), [this] {
        return courseHeadingView(SupportedGradeCourse::math27,
            QStringLiteral("MATH 027 · SECTIONS 03/04 · FALL 2026"), tr("Linear Algebra"),
            tr("Weighted grade estimate"));
    });
    // For a course in the schedule the builder returns null, so the section has no widget but
    // keeps its number and the later ones do not shift.
    s->setSection(1, QString::number(m_isInSchedule), [this]() -> QWidget* {
        return m_isInSchedule ? nullptr : availabilityNotice(QStringLiteral("Math 27"));
    });
    // The bonus on the summary card needs no field of its own here, because it is computed from
    // the participation percentage in the last one.
    const QString summary
        = QStringLiteral("%1|%2|%3|%4")
              .arg(optionalNumber(book.estimatedPercentage()), optionalNumber(book.homeworkAverage()),
                  QString::number(book.includedBaseWeight()), optionalNumber(book.participationPercentage));
    s->setSection(2, summary, [this, book] { return buildSummary(book); });
    s->setSection(3, gradebookjson::writeEntries(book.homeworkScores).value_or(QString()),
        [this, book] { return buildHomeworkCard(book); });
    s->setSection(4, gradebookjson::writeScoreMap(book.assessmentScores, {}).value_or(QString()),
        [this, book] { return buildAssessmentsCard(book); });
    s->setSection(5, optionalNumber(book.participationPercentage),
        [this, book] { return buildParticipationCard(book); });
    s->setSection(6, QString(), [this] {
        return additionalGradeNotice(QStringLiteral("exclamationmark.triangle.fill"),
            tr("This estimate uses standard whole-letter bands. The syllabus says plus/minus grades are "
               "discretionary and the instructor may make a final course adjustment, so TamberPlan does "
               "not predict either."),
            &AppPalette::supporting);
    });
    s->setSection(7, QString(), [this] {
        auto* button = gradeResetButton(tr("Reset Math 27 grades"));
        // The gradebook is cleared only after askReset() returns true.
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (askReset(tr("Reset all Math 27 grade data?"),
                    tr("This clears every homework, assessment, and participation score.")))
                m_actions.reset();
        });
        return button;
    });
}

QWidget* Math27GradesView::buildSummary(const Math27Gradebook& book)
{
    const auto estimate = book.estimatedPercentage();
    const auto homework = book.homeworkAverage();
    // A missing homework average appears as an em dash, which keeps it apart from a real average
    // of 0%.
    const QList<GradeSummaryMetric> metrics = {
        { homework ? gradeNumber(*homework) + QStringLiteral("%") : QString(QChar(0x2014)), tr("HOMEWORK"),
            QStringLiteral("doc.on.doc.fill") },
        { gradeNumber(book.includedBaseWeight()) + QStringLiteral("%"), tr("GRADED WT."),
            QStringLiteral("chart.pie.fill") },
        { QStringLiteral("+") + gradeNumber(bonusOf(book)), tr("EXTRA"), QStringLiteral("plus.circle.fill") },
    };
    // The estimate line has its own wording when nothing is graded, and the gradient is passed as
    // a function, so its colours are looked up when it is called and not fixed here.
    return gradeSummaryCard(
        book.estimatedLetterBand(), tr("ESTIMATE"),
        estimate ? gradeNumber(*estimate) + QStringLiteral("%") : tr("No scores yet"), 24,
        tr("Normalized across the graded course components, plus entered participation extra credit."),
        metrics,
        [] {
            return QList<QColor> { AppPalette::blue(), withOpacity(AppPalette::plum(), 0.92) };
        },
        0.2, 0.16);
}

// The card is created without a parent and handed to the caller; the widgets inside are parented
// to it and are destroyed with it.
QWidget* Math27GradesView::buildHomeworkCard(const Math27Gradebook& book)
{
    auto* card = new GradeCard(14);
    card->setObjectName(QStringLiteral("homeworkCard"));
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(gradeCaption(tr("HOMEWORK · 20%"), 1, card));
    const auto average = book.homeworkAverage();
    auto* line = new ThemedLabel(
        average ? tr("Counted average: %1%").arg(gradeNumber(*average)) : tr("No homework scores yet"),
        roundedTextFont(15, FontWeight::Bold), &AppPalette::ink, true, card);
    line->setObjectName(QStringLiteral("homeworkAverageLine"));
    titles->addWidget(line);
    header->addLayout(titles, 1);
    auto* add = gradeAddButton(card);
    // addHomework() has to come before openEditor(), which shows whatever editor m_actions holds
    // at that moment and does nothing if there is none.
    connect(add, &QAbstractButton::clicked, this, [this] {
        m_actions.addHomework();
        openEditor();
    });
    header->addWidget(add, 0, Qt::AlignVCenter);
    card->stack()->addLayout(header);

    if (book.homeworkScores.isEmpty()) {
        card->stack()->addWidget(
            gradeEmptyState(QStringLiteral("doc.text.fill"), tr("Add homework percentages"),
                tr("The two-lowest drop policy is applied automatically."), card));
    } else {
        // The scores and the dropped IDs come from the same copy of the book, so the marks fit the
        // rows. Editing goes through the editor, while deleting calls m_actions directly, with no
        // question asked in this handler.
        card->stack()->addLayout(droppableScoreList(
            book.homeworkScores, book.droppedHomeworkIDs(),
            [this](const GradeScoreEntry& entry) {
                m_actions.editHomework(entry);
                openEditor();
            },
            [this](const QUuid& id) { m_actions.deleteHomework(id); }, card));
    }
    card->stack()->addWidget(symbolLabel(QStringLiteral("arrow.down.to.line.compact"),
        tr("Once at least three scores are entered, the two lowest entered homework percentages are excluded "
           "from the "
           "average."),
        roundedTextFont(10, FontWeight::Medium), &AppPalette::secondaryInk, true, card));
    return card;
}

QWidget* Math27GradesView::buildAssessmentsCard(const Math27Gradebook& book)
{
    auto* card = new GradeCard(13);
    card->setObjectName(QStringLiteral("assessmentsCard"));
    card->stack()->addWidget(gradeCaption(tr("ASSESSMENTS"), 1, card));
    // Counts by index so that a divider follows each row but the last: four rows get three
    // dividers.
    for (int i = 0; i < int(kAllMath27Assessments.size()); ++i) {
        const Math27Assessment assessment = kAllMath27Assessments[i];
        const AssessmentLook look = lookOf(assessment);
        const QString detail
            = gradeNumber(look.weight) + QStringLiteral("% · ") + QString::fromUtf8(look.date);
        // The handler captures the assessment by value, so each row keeps its own after the loop
        // has moved on.
        card->stack()->addWidget(additionalAssessmentRow(
            math27AssessmentTitle(assessment), detail, QString::fromLatin1(look.icon), &AppPalette::blue,
            book.score(assessment),
            [this, assessment] {
                m_actions.editAssessment(assessment);
                openEditor();
            },
            card));
        if (i < int(kAllMath27Assessments.size()) - 1)
            card->stack()->addWidget(gradeDivider(card));
    }
    return card;
}

// The whole card is the button: a click anywhere on the panel opens the participation editor, and
// the chevron is only a badge.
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
    // An entered 80 gives the line the figures 80 and 2.4. The two-argument arg() fills both
    // places in one pass, so the first text is not searched for markers.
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
    // The visible line is a child label, so the clickable panel is given the same text as its own
    // accessible name.
    card->setAccessibleName(line);
    connect(card, &ClickablePanel::clicked, this, [this] {
        m_actions.editParticipation();
        openEditor();
    });
    return card;
}

// Shared last step of the add, edit and participation handlers. Each must prepare m_actions first,
// as this function takes no argument saying what to edit.
void Math27GradesView::openEditor()
{
    const auto configuration = m_actions.editor();
    if (!configuration)
        return;
    // Stays an empty function when the value cannot be deleted. Otherwise deleteEditorValue() is
    // called now, and what it returns is kept as the action to run on delete.
    std::function<void()> onDelete;
    if (configuration->canDelete)
        onDelete = m_actions.deleteEditorValue();
    // The callbacks capture this screen and lead back into m_actions: one saves the name and
    // value, the last reports that the editor has closed.
    presentEditor(
        *configuration, [this](const QString& name, double value) { m_actions.saveEditorValue(name, value); },
        onDelete, [this] { m_actions.editorClosed(); });
}
