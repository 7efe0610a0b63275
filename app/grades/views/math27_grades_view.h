#pragma once
// Math 27's screen: the weighted estimate with its band, homework with the two lowest dropped,
// the four assessments and the participation extra credit.
#include "grades/model/math27_grade_actions.h"
#include "grades/views/grade_screen.h"

class Math27GradesView : public GradeScreen {
    Q_OBJECT
public:
    Math27GradesView(GradebookBinding<Math27Gradebook> gradebook, bool isInSchedule,
        const platform::Clock& clock, QWidget* parent = nullptr);
    void refresh() override;
    Math27GradeActions& actions() { return m_actions; }

private:
    QWidget* buildSummary(const Math27Gradebook& book);
    QWidget* buildHomeworkCard(const Math27Gradebook& book);
    QWidget* buildAssessmentsCard(const Math27Gradebook& book);
    QWidget* buildParticipationCard(const Math27Gradebook& book);
    void openEditor();

    Math27GradeActions m_actions;
    bool m_isInSchedule;
};
