#pragma once
// CS35's screen: the current letter, the target and what is still missing for it, lab scores,
// and the 22 standards with their status menus.
#include "grades/model/cs35_grade_actions.h"
#include "grades/views/grade_screen.h"

class CS35GradesView : public GradeScreen {
    Q_OBJECT
public:
    CS35GradesView(GradebookBinding<CS35Gradebook> gradebook, bool isInSchedule, const platform::Clock& clock,
        QWidget* parent = nullptr);
    void refresh() override;
    CS35GradeActions& actions() { return m_actions; }

private:
    QWidget* buildSummary(const CS35Gradebook& book);
    QWidget* buildTargetCard(const CS35Gradebook& book);
    QWidget* buildLabsCard(const CS35Gradebook& book);
    QWidget* buildStandards(
        const CS35Gradebook& book, const QString& title, const QString& subtitle, bool finalExam);
    QWidget* buildStandardCard(const CS35Gradebook& book, int id);
    void openEditor();

    CS35GradeActions m_actions;
    bool m_isInSchedule;
};
