/*
 * Runs the score editor over the Math 27 gradebook: an opener records what is being edited and
 * builds the starting values, and a later save or delete is routed by that record. Those edits go
 * through updateGradebook, which reads the book again, so a change stored while the editor was
 * open is kept. Reset is the exception and stores an empty book directly. Until an opener has run,
 * saveEditorValue does nothing.
 */
#include "grades/model/math27_grade_actions.h"

#include "grades/model/gradebook_json.h"

QString math27AssessmentTitle(Math27Assessment assessment)
{
    switch (assessment) {
    case Math27Assessment::checkInQuiz:
        return QStringLiteral("Check-in quiz");
    case Math27Assessment::firstMidterm:
        return QStringLiteral("First midterm");
    case Math27Assessment::secondMidterm:
        return QStringLiteral("Second midterm");
    case Math27Assessment::finalExam:
        return QStringLiteral("Cumulative final");
    }
    return {};
}

Math27GradeActions::Math27GradeActions(
    GradebookBinding<Math27Gradebook> gradebook, const platform::Clock& clock)
    : m_gradebook(std::move(gradebook))
    , m_clock(&clock)
{
}

GradeScoreEditorConfiguration Math27GradeActions::addHomeworkConfiguration(const Math27Gradebook& book)
{
    // The count is taken before the entry exists: an empty book suggests "Homework 0", one with
    // three entries "Homework 3".
    return GradeScoreEditorConfiguration::newEntry(QStringLiteral("Add homework"), QStringLiteral("Homework %1").arg(book.homeworkScores.size()));
}

GradeScoreEditorConfiguration Math27GradeActions::editHomeworkConfiguration(const GradeScoreEntry& entry)
{
    return GradeScoreEditorConfiguration::existingEntry(QStringLiteral("Edit homework"), entry.name, entry.percentage, entry.id);
}

GradeScoreEditorConfiguration Math27GradeActions::assessmentConfiguration(
    const Math27Gradebook& book, Math27Assessment assessment)
{
    return GradeScoreEditorConfiguration::fixedScore(math27AssessmentTitle(assessment), book.score(assessment));
}

GradeScoreEditorConfiguration Math27GradeActions::participationConfiguration(const Math27Gradebook& book)
{
    GradeScoreEditorConfiguration c;
    c.title = QStringLiteral("Participation extra credit");
    c.name = QStringLiteral("Participation");
    c.percentage = book.participationPercentage;
    c.allowsNameEditing = false;
    // Deleting is offered only when a percentage is stored; otherwise there is nothing to clear.
    c.canDelete = c.percentage.has_value();
    return c;
}

void Math27GradeActions::addHomework()
{
    m_purpose = Math27EditorPurpose::homework(std::nullopt);
    m_editor = addHomeworkConfiguration(m_gradebook.get());
}

void Math27GradeActions::editHomework(const GradeScoreEntry& entry)
{
    // Only the id is kept, so the save looks the entry up in the freshly read book instead of
    // relying on this copy.
    m_purpose = Math27EditorPurpose::homework(entry.id);
    m_editor = editHomeworkConfiguration(entry);
}

void Math27GradeActions::editAssessment(Math27Assessment assessment)
{
    m_purpose = Math27EditorPurpose::forAssessment(assessment);
    m_editor = assessmentConfiguration(m_gradebook.get(), assessment);
}

void Math27GradeActions::editParticipation()
{
    m_purpose = Math27EditorPurpose::participation();
    m_editor = participationConfiguration(m_gradebook.get());
}

void Math27GradeActions::saveEditorValue(const QString& name, double percentage)
{
    if (!m_purpose)
        return;
    const Math27EditorPurpose purpose = *m_purpose;
    updateGradebook(m_gradebook, *m_clock, [&](Math27Gradebook& book) {
        switch (purpose.kind) {
        case Math27EditorPurpose::Kind::homework:
            if (purpose.homeworkID) {
                for (GradeScoreEntry& entry : book.homeworkScores) {
                    if (entry.id == *purpose.homeworkID) {
                        entry.name = name;
                        entry.percentage = percentage;
                        return;
                    }
                }
            }
            // Reached for a new entry, and also when the edited id is no longer in the book; the
            // typed score is then appended rather than lost.
            book.homeworkScores.append(GradeScoreEntry::make(name, percentage));
            return;
        case Math27EditorPurpose::Kind::assessment:
            // One score per assessment: the insert replaces an earlier value. The percentage is
            // limited first, so 104 is stored as 100.
            book.assessmentScores.insert(
                rawValue(purpose.assessment), gradebookjson::clampPercentage(percentage));
            return;
        case Math27EditorPurpose::Kind::participation:
            book.participationPercentage = percentage;
            return;
        }
    });
}

// The returned action holds its id or key by value, so opening the editor for something else does
// not change what it deletes. It also holds `this` and must not outlive this object.
std::function<void()> Math27GradeActions::deleteEditorValue()
{
    if (!m_purpose)
        return {};
    const Math27EditorPurpose purpose = *m_purpose;
    switch (purpose.kind) {
    case Math27EditorPurpose::Kind::homework:
        // A homework still being added has nothing stored, so the caller gets a callable action
        // that does nothing, unlike the empty function returned without a purpose.
        if (!purpose.homeworkID)
            return [] {};
        return [this, id = *purpose.homeworkID] { deleteHomework(id); };
    case Math27EditorPurpose::Kind::assessment:
        return [this, key = rawValue(purpose.assessment)] {
            updateGradebook(
                m_gradebook, *m_clock, [&](Math27Gradebook& book) { book.assessmentScores.remove(key); });
        };
    // Clears the percentage to absent rather than 0, so participationConfiguration no longer
    // offers a delete.
    case Math27EditorPurpose::Kind::participation:
        return [this] {
            updateGradebook(
                m_gradebook, *m_clock, [](Math27Gradebook& book) { book.participationPercentage.reset(); });
        };
    }
    return {};
}

void Math27GradeActions::deleteHomework(const QUuid& id)
{
    updateGradebook(m_gradebook, *m_clock, [&](Math27Gradebook& book) {
        // An id that is not in the list removes nothing, but the book is still written back with a
        // new edit time.
        book.homeworkScores.removeIf([&](const GradeScoreEntry& entry) { return entry.id == id; });
    });
}

void Math27GradeActions::reset()
{
    // The recorded purpose survives this, so a save afterwards works on the empty book; an edited
    // homework would then be appended.
    m_gradebook.set(Math27Gradebook {});
}
