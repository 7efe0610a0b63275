/*
 * Assembles the grades page from a strip of course chips, a card that opens the grading guide and
 * a holder for the screen of the chosen course. That choice is the state that ties them together:
 * the chips ask for it when they are restyled, the guide card passes it on, and showScreen()
 * builds the screen that matches it. Choosing another course replaces the screen, while a write to
 * the chosen course's gradebook only refreshes it. Resetting returns to the initial course and
 * keeps the present screen if it still counts as new.
 */
#include "grades/views/grades_view.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "grades/views/cs35_grades_view.h"
#include "grades/views/grade_blocks.h"
#include "grades/views/grade_course_chips.h"
#include "grades/views/math27_grades_view.h"
#include "grades/views/weighted_grades_views.h"
#include "kit/fades.h"
#include "kit/themed_widgets.h"
#include "kit/tints.h"
#include "platform/ui/colors.h"

using platform::FontWeight;

GradesView::GradesView(
    GradebookStore& store, GradeCourseFlags flags, const platform::Clock& clock, QWidget* parent)
    : GradesView(store.bindings(), flags, clock, parent)
{
}

// Only the address of the clock is kept, so it must outlive the page. m_selected has to be set
// before the body runs, because the chip strip asks for it while it is being constructed.
GradesView::GradesView(
    GradebookBindings bindings, GradeCourseFlags flags, const platform::Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_bindings(std::move(bindings))
    , m_flags(flags)
    , m_clock(&clock)
    , m_selected(initialGradeCourse(flags))
{
    setObjectName(QStringLiteral("gradesView"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(18);

    // The chip strip scrolls sideways, without a bar, when the page is narrower than the chips.
    m_chips = new GradeCourseChipStrip([this] { return m_selected; },
        [this](SupportedGradeCourse course) { selectCourse(course); }, this);
    page->addWidget(m_chips);

    // The guide card.
    auto* guide = new ClickablePanel(18, &AppPalette::card, this);
    guide->setObjectName(QStringLiteral("guideCard"));
    guide->setOutline(&strokeTint);
    guide->setAccessibleName(tr("How grading works"));
    auto* guideRow = new QHBoxLayout(guide);
    guideRow->setContentsMargins(13, 13, 13, 13);
    guideRow->setSpacing(12);
    guideRow->addWidget(new SymbolBadge(
        QStringLiteral("book.closed.fill"), 15, [] { return QColor(Qt::white); }, QSize(38, 38),
        SymbolBadge::Shape::RoundedSquare,
        [] { return AppPalette::isDarkMode() ? AppPalette::accent() : AppPalette::ink(); }, 12, guide));
    auto* guideTexts = new QVBoxLayout;
    guideTexts->setSpacing(2);
    guideTexts->addWidget(new ThemedLabel(
        tr("How grading works"), roundedTextFont(14, FontWeight::Bold), &AppPalette::ink, false, guide));
    guideTexts->addWidget(new ThemedLabel(tr("Weights, thresholds, drops, and important caveats"),
        roundedTextFont(10, FontWeight::Medium), &AppPalette::secondaryInk, true, guide));
    guideRow->addLayout(guideTexts, 1);
    guideRow->addWidget(new SymbolBadge(QStringLiteral("chevron.right"), 11, &AppPalette::secondaryInk,
        QSize(14, 14), SymbolBadge::Shape::None, {}, 0, guide));
    // The course is read at the click, so the guide opens for the course chosen then; without a
    // handler the card does nothing.
    connect(guide, &ClickablePanel::clicked, this, [this] {
        if (m_presentGuide)
            m_presentGuide(m_selected);
    });
    m_guideCard = guide;
    page->addWidget(guide);

    m_screenHolder = new QWidget(this);
    auto* holder = new QVBoxLayout(m_screenHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    page->addWidget(m_screenHolder);
    page->addStretch(1);

    // A write by anyone (this page's screens, sync's write-back) re-renders the open screen.
    if (m_bindings.subscribe) {
        m_bindings.subscribe(this, [this](SupportedGradeCourse course) {
            if (course == m_selected && m_screen)
                m_screen->refresh();
        });
    }
    styleChips();
    showScreen();
}

QAbstractButton* GradesView::chip(SupportedGradeCourse course) const
{
    return m_chips->chip(course);
}

QScrollArea* GradesView::chipStrip() const
{
    return m_chips->scrollArea();
}

void GradesView::selectCourse(SupportedGradeCourse course)
{
    // Clicking the chosen chip toggles its checked state off, so the chips are restyled even
    // though the course is the same; the screen and an editor open on it stay.
    if (course == m_selected && m_screen) {
        styleChips();
        return;
    }
    m_selected = course;
    styleChips();
    showScreen();
}

void GradesView::keepAside()
{
    // Menus are windows of their own: they would stay open over whatever page comes next.
    for (QMenu* menu : findChildren<QMenu*>())
        if (menu->isVisible())
            menu->close();
    if (m_screen)
        m_screen->closeEditor();
}

bool GradesView::screenIsAsNew() const
{
    // m_screenAsMade holds only for a screen shown without the fade. Going from the initial course
    // to another and back gives a faded-in screen, so this is false although the course matches
    // again.
    return m_screen && m_screenAsMade && !m_screen->hasPresentedEditor() && m_selected == initialGradeCourse(m_flags);
}

void GradesView::reset()
{
    keepAside();
    m_selected = initialGradeCourse(m_flags);
    // The strip goes back to its start first, since styleChips() then scrolls just as far as the
    // chosen chip needs.
    chipStrip()->horizontalScrollBar()->setValue(0);
    styleChips();
    if (screenIsAsNew()) {
        m_screen->refresh();
        return;
    }
    // Holds for one showScreen() call, which sets it back to true.
    m_animatesSwitch = false;
    showScreen();
}

void GradesView::styleChips()
{
    m_chips->refresh();
}

void GradesView::showScreen()
{
    // The old screen is hidden at once, so it takes no room beside the new one, and is deleted
    // when control returns to the event loop.
    if (m_screen) {
        m_screen->hide();
        m_screen->deleteLater();
    }
    GradeScreen* screen = nullptr;
    // A course added to the enum needs a case here, or screen stays null and is used below.
    switch (m_selected) {
    case SupportedGradeCourse::cs35:
        screen = new CS35GradesView(m_bindings.cs35, m_flags.hasCS35InSchedule, *m_clock);
        break;
    case SupportedGradeCourse::math27:
        screen = new Math27GradesView(m_bindings.math27, m_flags.hasMath27InSchedule, *m_clock);
        break;
    case SupportedGradeCourse::econ001:
        screen = new Econ001GradesView(m_bindings.econ001, m_flags.hasEcon001InSchedule, *m_clock);
        break;
    case SupportedGradeCourse::phil001t:
        screen = new Philosophy001TGradesView(
            m_bindings.phil001t, m_flags.hasPhilosophy001TInSchedule, *m_clock);
        break;
    }
    screen->setParent(m_screenHolder);
    m_screenHolder->layout()->addWidget(screen);
    showInParent(screen);
    m_screen = screen;
    m_screenAsMade = !m_animatesSwitch;
    // The newly chosen course's screen fades in with the app's dropdown motion.
    if (m_animatesSwitch)
        fadeInWidget(screen, AppAnimation::appDropdown());
    m_animatesSwitch = true;
}
