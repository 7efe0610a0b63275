/*
 * Declares two grade screens of the same shape: each owns an actions object through which it reads
 * and changes its gradebook, and rebuilds its sections in refresh(). The private build functions
 * take the gradebook as an argument, so they draw the copy that refresh() has read.
 */
#pragma once
// The screens of the two weighted courses, Econ 1 (problem sets with the lowest dropped, four
// categories) and Phil 1T (five components).
#include "grades/model/weighted_grade_actions.h"
#include "grades/views/grade_screen.h"

class Econ001GradesView : public GradeScreen {
    Q_OBJECT
public:
    Econ001GradesView(GradebookBinding<Econ001Gradebook> gradebook, bool isInSchedule,
        const platform::Clock& clock, QWidget* parent = nullptr);
    void refresh() override;
    Econ001GradeActions& actions() { return m_actions; }

private:
    QWidget* buildProblemSetsCard(const Econ001Gradebook& book);
    QWidget* buildAssessmentsCard(const Econ001Gradebook& book);
    void openEditor();

    // Declared before the schedule flag and so initialized first; both are ready when the
    // constructor body calls refresh().
    Econ001GradeActions m_actions;
    bool m_isInSchedule;
};

class Philosophy001TGradesView : public GradeScreen {
    Q_OBJECT
public:
    Philosophy001TGradesView(GradebookBinding<Philosophy001TGradebook> gradebook, bool isInSchedule,
        const platform::Clock& clock, QWidget* parent = nullptr);
    void refresh() override;
    Philosophy001TGradeActions& actions() { return m_actions; }

private:
    QWidget* buildAssessmentsCard(const Philosophy001TGradebook& book);
    void openEditor();

    Philosophy001TGradeActions m_actions;
    bool m_isInSchedule;
};

