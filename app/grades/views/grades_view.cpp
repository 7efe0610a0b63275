#include "grades/views/grades_view.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "grades/views/cs35_grades_view.h"
#include "grades/views/grade_blocks.h"
#include "grades/views/math27_grades_view.h"
#include "grades/views/weighted_grades_views.h"
#include "kit/tints.h"
#include "platform/ui/colors.h"

using platform::FontWeight;

GradesView::GradesView(
    GradebookStore& store, GradeCourseFlags flags, const platform::Clock& clock, QWidget* parent)
    : GradesView(store.bindings(), flags, clock, parent)
{
}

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
    auto* stripPanel = new RoundedPanel(18, &AppPalette::softTint, this);
    auto* stripLayout = new QHBoxLayout(stripPanel);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    m_chipStrip = new QScrollArea(stripPanel);
    m_chipStrip->setObjectName(QStringLiteral("courseChips"));
    m_chipStrip->setFrameShape(QFrame::NoFrame);
    m_chipStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipStrip->setWidgetResizable(true);
    m_chipStrip->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_chipStrip->viewport()->setAutoFillBackground(false);
    auto* chipRow = new QWidget;
    chipRow->setAutoFillBackground(false);
    auto* chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(4, 4, 4, 4);
    chips->setSpacing(4);
    for (SupportedGradeCourse course : kAllGradeCourses) {
        auto* chip = new FilledButton(
            gradeCourseSymbolName(course), gradeCourseShortName(course),
            roundedTextFont(13, FontWeight::Bold),
            [this, course] { return m_selected == course ? QColor(Qt::white) : AppPalette::secondaryInk(); },
            [this, course] {
                return m_selected == course ? gradeCourseTint(course) : QColor(Qt::transparent);
            },
            14, QMargins(12, 11, 12, 11), chipRow);
        chip->setObjectName(QStringLiteral("chip_") + rawValue(course));
        chip->setCheckable(true);
        chip->setMinimumWidth(102);
        chip->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
        connect(chip, &QAbstractButton::clicked, this, [this, course] { selectCourse(course); });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    m_chipStrip->setWidget(chipRow);
    m_chipStrip->setFixedHeight(chipRow->sizeHint().height());
    chipRow->setMinimumWidth(chipRow->sizeHint().width());
    stripLayout->addWidget(m_chipStrip);
    page->addWidget(stripPanel);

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
    return m_chips.value(int(course));
}

void GradesView::selectCourse(SupportedGradeCourse course)
{
    if (course == m_selected && m_screen) {
        styleChips();
        return;
    }
    m_selected = course;
    styleChips();
    showScreen();
}

void GradesView::styleChips()
{
    for (SupportedGradeCourse course : kAllGradeCourses) {
        QAbstractButton* button = chip(course);
        button->setChecked(course == m_selected);
        button->update();
    }
    if (QAbstractButton* selected = chip(m_selected))
        m_chipStrip->ensureWidgetVisible(selected, 8, 0);
}

void GradesView::showScreen()
{
    if (m_screen) {
        m_screen->hide();
        m_screen->deleteLater();
    }
    GradeScreen* screen = nullptr;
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
    screen->show();
    m_screen = screen;
    if (m_animatesSwitch)
        fadeIn(screen);
    m_animatesSwitch = true;
}

void GradesView::fadeIn(QWidget* screen)
{
    // The newly chosen course's screen fades in with the app's dropdown motion; the effect is
    // removed when it ends so the screen paints without it afterwards.
    const platform::Motion& motion = AppAnimation::appDropdown();
    auto* effect = new QGraphicsOpacityEffect(screen);
    effect->setOpacity(0);
    screen->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", screen);
    animation->setDuration(motion.durationMs);
    animation->setEasingCurve(motion.curve);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(
        animation, &QPropertyAnimation::finished, screen, [screen] { screen->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
