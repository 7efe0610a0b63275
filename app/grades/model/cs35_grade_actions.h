#pragma once
// What the CS35 screen does to its gradebook, without widgets: the score editor's openings and
// results, standard states, the target letter and the reset. Each edit is one write.
#include <QString>
#include <QUuid>
#include <optional>

#include "grades/model/cs35_gradebook.h"
#include "grades/model/grade_score_editor_configuration.h"
#include "grades/model/gradebook_update.h"

class CS35GradeActions {
public:
    CS35GradeActions(GradebookBinding<CS35Gradebook> gradebook, const platform::Clock& clock);

    const GradebookBinding<CS35Gradebook>& gradebook() const { return m_gradebook; }

    // "Lab n+1", n the number of labs now recorded (the count, not the highest number used).
    static GradeScoreEditorConfiguration addLabConfiguration(const CS35Gradebook& book);
    static GradeScoreEditorConfiguration editLabConfiguration(const GradeScoreEntry& lab);

    // The open editor, absent while none is open.
    const std::optional<GradeScoreEditorConfiguration>& editor() const { return m_editor; }
    void addLab();
    void editLab(const GradeScoreEntry& lab);
    // The editor closed, however (saved, deleted, cancelled).
    void editorClosed() { m_editor.reset(); }
    // The editor of an existing lab offers deletion.
    bool editorOffersDelete() const { return m_editor && m_editor->existingID; }

    // Replaces the edited lab in place (keeping its id); a new lab, or one removed meanwhile,
    // is appended.
    void saveLab(const QString& name, double percentage);
    void deleteLab(const QUuid& id);
    // The delete button of the open editor.
    void deleteEditedLab();

    void setStandardState(int standardID, CS35StandardState state);
    void chooseTargetLetter(const QString& letter);
    // The empty record: no clean-up, no edit time.
    void reset();

private:
    GradebookBinding<CS35Gradebook> m_gradebook;
    const platform::Clock* m_clock;
    std::optional<GradeScoreEditorConfiguration> m_editor;
};
