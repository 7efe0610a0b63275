/*
 * Turns the CS35 screen's actions into gradebook writes. Opening the editor only fills m_editor;
 * saving or deleting from it takes the lab's id from there, so both must run before editorClosed
 * clears it. Edits go through updateGradebook as small functions on the record, while the reset
 * sets the binding directly.
 */
#include "grades/model/cs35_grade_actions.h"

CS35GradeActions::CS35GradeActions(GradebookBinding<CS35Gradebook> gradebook, const platform::Clock& clock)
    : m_gradebook(std::move(gradebook))
    , m_clock(&clock)
{
}

GradeScoreEditorConfiguration CS35GradeActions::addLabConfiguration(const CS35Gradebook& book)
{
    GradeScoreEditorConfiguration c;
    c.title = QStringLiteral("Add CS35 lab");
    // Only a suggestion, and it may repeat: with "Lab 1" and "Lab 3" recorded it gives "Lab 3".
    // Labs are matched by id.
    c.name = QStringLiteral("Lab %1").arg(book.labScores.size() + 1);
    c.allowsNameEditing = true;
    c.canDelete = true;
    return c;
}

GradeScoreEditorConfiguration CS35GradeActions::editLabConfiguration(const GradeScoreEntry& lab)
{
    GradeScoreEditorConfiguration c;
    c.title = QStringLiteral("Edit CS35 lab");
    c.name = lab.name;
    c.percentage = lab.percentage;
    c.allowsNameEditing = true;
    c.existingID = lab.id;
    c.canDelete = true;
    return c;
}

void CS35GradeActions::addLab()
{
    m_editor = addLabConfiguration(m_gradebook.get());
}

void CS35GradeActions::editLab(const GradeScoreEntry& lab)
{
    m_editor = editLabConfiguration(lab);
}

void CS35GradeActions::saveLab(const QString& name, double percentage)
{
    std::optional<QUuid> existing;
    // Stays empty for a new lab or when no editor is open; both cases end in the append below.
    if (m_editor)
        existing = m_editor->existingID;
    updateGradebook(m_gradebook, *m_clock, [&](CS35Gradebook& book) {
        if (existing) {
            for (GradeScoreEntry& lab : book.labScores) {
                if (lab.id == *existing) {
                    lab.name = name;
                    lab.percentage = percentage;
                    // Leaves only the lambda, which skips the append.
                    return;
                }
            }
        }
        book.labScores.append(GradeScoreEntry::make(name, percentage));
    });
}

void CS35GradeActions::deleteLab(const QUuid& id)
{
    updateGradebook(m_gradebook, *m_clock, [&](CS35Gradebook& book) {
        book.labScores.removeIf([&](const GradeScoreEntry& lab) { return lab.id == id; });
    });
}

void CS35GradeActions::deleteEditedLab()
{
    // A new lab's configuration sets canDelete too, but it has no id, so nothing is deleted.
    if (m_editor && m_editor->existingID)
        deleteLab(*m_editor->existingID);
}

void CS35GradeActions::setStandardState(int standardID, CS35StandardState state)
{
    const QDateTime now = m_clock->now();
    updateGradebook(
        m_gradebook, *m_clock, [&](CS35Gradebook& book) { book.setState(state, standardID, now); });
}

void CS35GradeActions::chooseTargetLetter(const QString& letter)
{
    updateGradebook(m_gradebook, *m_clock, [&](CS35Gradebook& book) { book.targetLetter = letter; });
}

void CS35GradeActions::reset()
{
    m_gradebook.set(CS35Gradebook {});
}
