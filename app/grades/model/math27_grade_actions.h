#pragma once
// What the Math 27 screen does to its gradebook, without widgets. One score editor serves
// homework, the four assessments and participation; the purpose recorded when it opens routes
// its save and delete.
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

#include "grades/model/grade_score_editor_configuration.h"
#include "grades/model/gradebook_update.h"
#include "grades/model/weighted_gradebooks.h"

struct Math27EditorPurpose {
    enum class Kind { homework, assessment, participation };
    Kind kind = Kind::homework;
    std::optional<QUuid> homeworkID; // homework: the edited entry, absent for a new one
    Math27Assessment assessment = Math27Assessment::checkInQuiz; // assessment only

    static Math27EditorPurpose homework(std::optional<QUuid> id) { return { Kind::homework, id, {} }; }
    static Math27EditorPurpose forAssessment(Math27Assessment a)
    {
        return { Kind::assessment, std::nullopt, a };
    }
    static Math27EditorPurpose participation() { return { Kind::participation, std::nullopt, {} }; }
    friend bool operator==(const Math27EditorPurpose&, const Math27EditorPurpose&) = default;
};

// "Check-in quiz", "First midterm", "Second midterm", "Cumulative final".
QString math27AssessmentTitle(Math27Assessment assessment);

class Math27GradeActions {
public:
    Math27GradeActions(GradebookBinding<Math27Gradebook> gradebook, const platform::Clock& clock);

    const GradebookBinding<Math27Gradebook>& gradebook() const { return m_gradebook; }

    // "Homework n", n the number of entries now recorded (there is a Homework 0).
    static GradeScoreEditorConfiguration addHomeworkConfiguration(const Math27Gradebook& book);
    static GradeScoreEditorConfiguration editHomeworkConfiguration(const GradeScoreEntry& entry);
    static GradeScoreEditorConfiguration assessmentConfiguration(
        const Math27Gradebook& book, Math27Assessment assessment);
    static GradeScoreEditorConfiguration participationConfiguration(const Math27Gradebook& book);

    const std::optional<GradeScoreEditorConfiguration>& editor() const { return m_editor; }
    const std::optional<Math27EditorPurpose>& editorPurpose() const { return m_purpose; }
    // Each opener records the purpose first, then the configuration.
    void addHomework();
    void editHomework(const GradeScoreEntry& entry);
    void editAssessment(Math27Assessment assessment);
    void editParticipation();
    // Clears the configuration; the purpose stays until the next opening.
    void editorClosed() { m_editor.reset(); }

    // Routed by the purpose; without one nothing is read or written.
    void saveEditorValue(const QString& name, double percentage);
    // The delete action of the current purpose; empty while there is none.
    std::function<void()> deleteEditorValue();
    void deleteHomework(const QUuid& id);
    // The empty record: no clean-up, no edit time.
    void reset();

private:
    GradebookBinding<Math27Gradebook> m_gradebook;
    const platform::Clock* m_clock;
    std::optional<GradeScoreEditorConfiguration> m_editor;
    std::optional<Math27EditorPurpose> m_purpose;
};
