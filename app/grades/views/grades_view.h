#pragma once
// The "Grades" page: a chip per tracked course, the card that opens "How grading works", and the
// screen of the chosen course. It keeps no grade data: every screen reads and writes its
// gradebook through the store, and a write from outside (sync) re-renders the open screen.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "grades/model/grade_page_rules.h"
#include "grades/model/gradebook_store.h"
#include "grades/views/grade_screen.h"

class QAbstractButton;
class QScrollArea;

class GradesView : public QWidget {
    Q_OBJECT
public:
    // Opens on initialGradeCourse(flags).
    // Each course's screen reads and writes its binding and re-renders when `bindings.subscribe`
    // reports a change of its course.
    GradesView(GradebookBindings bindings, GradeCourseFlags flags, const platform::Clock& clock,
        QWidget* parent = nullptr);
    GradesView(GradebookStore& store, GradeCourseFlags flags, const platform::Clock& clock,
        QWidget* parent = nullptr);

    SupportedGradeCourse selectedCourse() const { return m_selected; }
    void selectCourse(SupportedGradeCourse course);
    GradeScreen* currentScreen() const { return m_screen; }
    QAbstractButton* chip(SupportedGradeCourse course) const;
    QWidget* guideCard() const { return m_guideCard; }
    QScrollArea* chipStrip() const;
    const GradeCourseFlags& flags() const { return m_flags; }

    // A page kept between visits: leaving, it closes what it opened (the score editor, a menu),
    // as a page that goes does; coming back, it shows what a new page with the same flags would:
    // the first tracked course, read from the store now, the chips scrolled as at the start.
    void keepAside();
    void reset();

    // What the guide card opens, given the course selected at that moment. The grading guide
    // sheet plugs in here; until then the card does nothing.
    void setGuidePresenter(std::function<void(SupportedGradeCourse)> presenter)
    {
        m_presentGuide = std::move(presenter);
    }

private:
    void showScreen();
    // The open screen is as a new page would make it, give or take the store: made for the
    // course the page opened on, without a fade, and no editor opened on it since.
    bool screenIsAsNew() const;
    void styleChips();

    GradebookBindings m_bindings;
    GradeCourseFlags m_flags;
    const platform::Clock* m_clock;
    SupportedGradeCourse m_selected;
    class GradeCourseChipStrip* m_chips = nullptr;
    QWidget* m_guideCard = nullptr;
    QWidget* m_screenHolder = nullptr;
    QPointer<GradeScreen> m_screen;
    std::function<void(SupportedGradeCourse)> m_presentGuide;
    bool m_animatesSwitch = false; // the first screen appears without a fade
    bool m_screenAsMade = false;
};
