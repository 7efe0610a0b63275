#pragma once
// The "How grading works" sheet: four course chips and, below them, how the chosen course's
// tracker decides, in fixed text. It starts on the course it is given, keeps its own choice
// (never handed back), reads no gradebook and closes with "Done", Esc or the window's close.
#include <QDialog>

#include "grades/model/grade_enums.h"

class QAbstractButton;
class QScrollArea;
class GradeCourseChipStrip;

class GradingExplanationView : public QDialog {
    Q_OBJECT
public:
    explicit GradingExplanationView(SupportedGradeCourse selectedCourse, QWidget* parent = nullptr);

    SupportedGradeCourse selectedCourse() const { return m_selectedCourse; }
    // As a chip click: shows the course's section with the dropdown motion; nothing when it
    // is already shown.
    void selectCourse(SupportedGradeCourse course);

    QAbstractButton* chip(SupportedGradeCourse course) const;
    QScrollArea* chipStrip() const;
    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* section() const { return m_section; }
    QAbstractButton* doneButton() const { return m_done; }
    // What the chosen course's guide opens with (its course, title and summary), read where the
    // keyboard is when the course changes.
    QString sectionSummary() const;

    // The sections, each a column of blocks 16 points apart.
    static QWidget* explanationSection(SupportedGradeCourse course, QWidget* parent = nullptr);
    static QWidget* cs35Explanation(QWidget* parent = nullptr);
    static QWidget* math27Explanation(QWidget* parent = nullptr);
    static QWidget* econ001Explanation(QWidget* parent = nullptr);
    static QWidget* philosophy001TExplanation(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showSection(bool animated);

    SupportedGradeCourse m_selectedCourse;
    GradeCourseChipStrip* m_chips = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_sectionHolder = nullptr;
    QWidget* m_section = nullptr;
    QAbstractButton* m_done = nullptr;
};

// Opens the sheet over `anchor`'s window on `course`, window-modal; it deletes itself on close.
GradingExplanationView* presentGradingExplanation(QWidget* anchor, SupportedGradeCourse course);
