/*
 * Edits the Econ 1 and Phil 1T gradebooks on behalf of a score editor. Opening the editor records
 * a target and fills in the starting values; save and delete then act on that target through
 * updateGradebook, which works on a fresh copy of the book. An Econ 1 target is either a problem
 * set in a list or a fixed assessment, while Phil 1T has only fixed components and leaves storing
 * them to the book's setScore. The target outlives editorClosed, so a save or delete that arrives
 * after closing still finds it.
 */
#include "grades/model/weighted_grade_actions.h"

#include "grades/model/gradebook_json.h"

QString econ001AssessmentTitle(Econ001Assessment assessment)
{
    switch (assessment) {
    case Econ001Assessment::participation:
        return QStringLiteral("Class participation");
    case Econ001Assessment::podcast:
        return QStringLiteral("Podcast assignment");
    case Econ001Assessment::midterm:
        return QStringLiteral("Midterm");
    case Econ001Assessment::finalExam:
        return QStringLiteral("Cumulative final");
    }
    return {};
}

QString philosophy001TAssessmentTitle(Philosophy001TAssessment assessment)
{
    switch (assessment) {
    case Philosophy001TAssessment::firstExam:
        return QStringLiteral("First in-person exam");
    case Philosophy001TAssessment::secondExam:
        return QStringLiteral("Second in-person exam");
    case Philosophy001TAssessment::thirdExam:
        return QStringLiteral("Third in-person exam");
    case Philosophy001TAssessment::attendance:
        return QStringLiteral("Attendance");
    case Philosophy001TAssessment::participation:
        return QStringLiteral("Participation");
    }
    return {};
}

// Econ 1 -------------------------------------------------------------------------------------

Econ001GradeActions::Econ001GradeActions(
    GradebookBinding<Econ001Gradebook> gradebook, const platform::Clock& clock)
    : m_gradebook(std::move(gradebook))
    , m_clock(&clock)
{
}

GradeScoreEditorConfiguration Econ001GradeActions::addProblemSetConfiguration(const Econ001Gradebook& book)
{
    // One is added to the count, so an empty book suggests "Problem set 1" and one with four
    // entries "Problem set 5".
    return GradeScoreEditorConfiguration::newEntry(QStringLiteral("Add problem set"), QStringLiteral("Problem set %1").arg(book.problemSetScores.size() + 1));
}

GradeScoreEditorConfiguration Econ001GradeActions::editProblemSetConfiguration(const GradeScoreEntry& entry)
{
    return GradeScoreEditorConfiguration::existingEntry(QStringLiteral("Edit problem set"), entry.name, entry.percentage, entry.id);
}

GradeScoreEditorConfiguration Econ001GradeActions::assessmentConfiguration(
    const Econ001Gradebook& book, Econ001Assessment assessment)
{
    return GradeScoreEditorConfiguration::fixedScore(econ001AssessmentTitle(assessment), book.score(assessment));
}

void Econ001GradeActions::addProblemSet()
{
    // The absent id is what marks an addition; the assessment field is only read for the other
    // kind.
    m_purpose = Econ001EditorPurpose { Econ001EditorPurpose::Kind::problemSet, std::nullopt, {} };
    m_editor = addProblemSetConfiguration(m_gradebook.get());
}

void Econ001GradeActions::editProblemSet(const GradeScoreEntry& entry)
{
    // The id is the link to the stored entry: the save searches the current book for it, so this
    // entry may be out of date by then.
    m_purpose = Econ001EditorPurpose { Econ001EditorPurpose::Kind::problemSet, entry.id, {} };
    m_editor = editProblemSetConfiguration(entry);
}

void Econ001GradeActions::editAssessment(Econ001Assessment assessment)
{
    m_purpose = Econ001EditorPurpose { Econ001EditorPurpose::Kind::assessment, std::nullopt, assessment };
    m_editor = assessmentConfiguration(m_gradebook.get(), assessment);
}

void Econ001GradeActions::saveEditorValue(const QString& name, double percentage)
{
    if (!m_purpose)
        return;
    const Econ001EditorPurpose purpose = *m_purpose;
    updateGradebook(m_gradebook, *m_clock, [&](Econ001Gradebook& book) {
        // The name is ignored for an assessment, whose title is fixed. The percentage is limited
        // before it is stored, so 107 becomes 100 and -3 becomes 0.
        if (purpose.kind == Econ001EditorPurpose::Kind::assessment) {
            book.assessmentScores.insert(
                rawValue(purpose.assessment), gradebookjson::clampPercentage(percentage));
            return;
        }
        if (purpose.problemSetID) {
            for (GradeScoreEntry& entry : book.problemSetScores) {
                if (entry.id == *purpose.problemSetID) {
                    entry.name = name;
                    entry.percentage = percentage;
                    return;
                }
            }
        }
        // Serves additions, and edits whose entry has been removed since the editor opened, so the
        // typed score is kept in both cases.
        book.problemSetScores.append(GradeScoreEntry::make(name, percentage));
    });
}

// The target is copied into the returned action, so a later opening does not redirect it. The
// action calls back into this object, which must still exist when it runs.
std::function<void()> Econ001GradeActions::deleteEditorValue()
{
    if (!m_purpose)
        return {};
    const Econ001EditorPurpose purpose = *m_purpose;
    if (purpose.kind == Econ001EditorPurpose::Kind::assessment) {
        return [this, key = rawValue(purpose.assessment)] {
            updateGradebook(
                m_gradebook, *m_clock, [&](Econ001Gradebook& book) { book.assessmentScores.remove(key); });
        };
    }
    // While adding, nothing is stored yet: the action can be called but leaves the book and its
    // edit time alone.
    if (!purpose.problemSetID)
        return [] {};
    return [this, id = *purpose.problemSetID] { deleteProblemSet(id); };
}

void Econ001GradeActions::deleteProblemSet(const QUuid& id)
{
    updateGradebook(m_gradebook, *m_clock, [&](Econ001Gradebook& book) {
        // When no entry has this id the list stays as it is, yet the edit time still moves because
        // the book is written back.
        book.problemSetScores.removeIf([&](const GradeScoreEntry& entry) { return entry.id == id; });
    });
}

void Econ001GradeActions::reset()
{
    // Replaces the whole record without reading the old one. The editor's target is not cleared,
    // so a later save adds its score to the empty book.
    m_gradebook.set(Econ001Gradebook {});
}

// Phil 1T ------------------------------------------------------------------------------------

Philosophy001TGradeActions::Philosophy001TGradeActions(
    GradebookBinding<Philosophy001TGradebook> gradebook, const platform::Clock& clock)
    : m_gradebook(std::move(gradebook))
    , m_clock(&clock)
{
}

GradeScoreEditorConfiguration Philosophy001TGradeActions::assessmentConfiguration(
    const Philosophy001TGradebook& book, Philosophy001TAssessment assessment)
{
    return GradeScoreEditorConfiguration::fixedScore(philosophy001TAssessmentTitle(assessment), book.score(assessment));
}

void Philosophy001TGradeActions::editAssessment(Philosophy001TAssessment assessment)
{
    // A component holds a single score, so its enum value is enough to find it again; no id is
    // needed as for problem sets.
    m_selected = assessment;
    m_editor = assessmentConfiguration(m_gradebook.get(), assessment);
}

void Philosophy001TGradeActions::saveEditorValue(const QString&, double percentage)
{
    if (!m_selected)
        return;
    const Philosophy001TAssessment assessment = *m_selected;
    // setScore takes a time of its own. updateGradebook reads the clock again for lastUpdated, so
    // the two times can differ slightly.
    const QDateTime now = m_clock->now();
    updateGradebook(m_gradebook, *m_clock,
        [&](Philosophy001TGradebook& book) { book.setScore(percentage, assessment, now); });
}

std::function<void()> Philosophy001TGradeActions::deleteScore()
{
    if (!m_selected)
        return {};
    // The clock is read when the action runs, not when it is built, so a wait before the user
    // confirms does not leave an old time in the book.
    return [this, assessment = *m_selected] {
        const QDateTime now = m_clock->now();
        // Deleting takes the same path as saving, with an absent percentage in place of a number,
        // so clearing a score is not the same as scoring 0.
        updateGradebook(m_gradebook, *m_clock,
            [&](Philosophy001TGradebook& book) { book.setScore(std::nullopt, assessment, now); });
    };
}

void Philosophy001TGradeActions::reset()
{
    m_gradebook.set(Philosophy001TGradebook {});
}
