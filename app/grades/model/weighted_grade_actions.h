#pragma once
// What the Econ 1 and Phil 1T screens do to their gradebooks, without widgets, in the same
// shape as the CS35 and Math 27 actions: openings of the score editor, saves and deletes
// routed by what the editor was opened for, and the reset.
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

#include "grades/model/grade_score_editor_configuration.h"
#include "grades/model/gradebook_update.h"
#include "grades/model/weighted_gradebooks.h"

// "Class participation", "Podcast assignment", "Midterm", "Cumulative final".
QString econ001AssessmentTitle(Econ001Assessment assessment);
// "First in-person exam" … "Participation".
QString philosophy001TAssessmentTitle(Philosophy001TAssessment assessment);

struct Econ001EditorPurpose {
    enum class Kind { problemSet, assessment };
    Kind kind = Kind::problemSet;
    std::optional<QUuid> problemSetID; // absent while adding
    Econ001Assessment assessment = Econ001Assessment::participation;
    friend bool operator==(const Econ001EditorPurpose&, const Econ001EditorPurpose&) = default;
};

class Econ001GradeActions {
public:
    Econ001GradeActions(GradebookBinding<Econ001Gradebook> gradebook, const platform::Clock& clock);
    const GradebookBinding<Econ001Gradebook>& gradebook() const { return m_gradebook; }

    // "Problem set n+1", n the number of entries now recorded.
    static GradeScoreEditorConfiguration addProblemSetConfiguration(const Econ001Gradebook& book);
    static GradeScoreEditorConfiguration editProblemSetConfiguration(const GradeScoreEntry& entry);
    static GradeScoreEditorConfiguration assessmentConfiguration(
        const Econ001Gradebook& book, Econ001Assessment assessment);

    const std::optional<GradeScoreEditorConfiguration>& editor() const { return m_editor; }
    const std::optional<Econ001EditorPurpose>& editorPurpose() const { return m_purpose; }
    void addProblemSet();
    void editProblemSet(const GradeScoreEntry& entry);
    void editAssessment(Econ001Assessment assessment);
    void editorClosed() { m_editor.reset(); }

    void saveEditorValue(const QString& name, double percentage);
    std::function<void()> deleteEditorValue();
    void deleteProblemSet(const QUuid& id);
    void reset();

private:
    GradebookBinding<Econ001Gradebook> m_gradebook;
    const platform::Clock* m_clock;
    std::optional<GradeScoreEditorConfiguration> m_editor;
    std::optional<Econ001EditorPurpose> m_purpose;
};

class Philosophy001TGradeActions {
public:
    Philosophy001TGradeActions(
        GradebookBinding<Philosophy001TGradebook> gradebook, const platform::Clock& clock);
    const GradebookBinding<Philosophy001TGradebook>& gradebook() const { return m_gradebook; }

    static GradeScoreEditorConfiguration assessmentConfiguration(
        const Philosophy001TGradebook& book, Philosophy001TAssessment assessment);

    const std::optional<GradeScoreEditorConfiguration>& editor() const { return m_editor; }
    const std::optional<Philosophy001TAssessment>& selectedAssessment() const { return m_selected; }
    void editAssessment(Philosophy001TAssessment assessment);
    void editorClosed() { m_editor.reset(); }

    // The name is not used; without a selected component nothing changes.
    void saveEditorValue(const QString& name, double percentage);
    // Clears the selected component's score; empty while none is selected.
    std::function<void()> deleteScore();
    void reset();

private:
    GradebookBinding<Philosophy001TGradebook> m_gradebook;
    const platform::Clock* m_clock;
    std::optional<GradeScoreEditorConfiguration> m_editor;
    std::optional<Philosophy001TAssessment> m_selected;
};
