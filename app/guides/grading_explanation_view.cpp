#include "guides/grading_explanation_view.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "catalog/app_theme.h"
#include "grades/views/grade_course_chips.h"
#include "kit/fades.h"
#include "kit/live_status.h"
#include "kit/reading_stop.h"
#include "kit/text_fields.h"
#include "kit/themed_widgets.h"

using platform::FontWeight;

GradingExplanationView::GradingExplanationView(SupportedGradeCourse selectedCourse, QWidget* parent)
    : QDialog(parent)
    , m_selectedCourse(selectedCourse)
{
    setObjectName(QStringLiteral("gradingExplanation"));
    setWindowTitle(tr("How grading works"));
    setWindowModality(Qt::WindowModal);
    setSizeGripEnabled(true);
    setMinimumSize(320, 360);
    resize(600, 760);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The bar: the title inline and centred, "Done" as the confirming action.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 10, 12, 4);
    m_done = new TextButton(
        tr("Done"), roundedTextFont(15, FontWeight::Semibold), [] { return AppPalette::accent(); }, this);
    m_done->setObjectName(QStringLiteral("doneButton"));
    connect(m_done, &QAbstractButton::clicked, this, &QDialog::accept);
    auto* title = new ThemedLabel(
        tr("How grading works"), roundedTextFont(15, FontWeight::Bold), [] { return AppPalette::ink(); }, false, this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    title->setAlignment(Qt::AlignCenter);
    // As wide as "Done", so the title stays in the middle of the bar.
    bar->addSpacing(m_done->sizeHint().width());
    bar->addWidget(title, 1);
    bar->addWidget(m_done);
    root->addLayout(bar);

    // The content scrolls without bars; wrapped texts take the height they need at its width.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("explanationScroll"));
    // The keyboard reads the guide through its blocks, each a stop of its own (the scroll area
    // follows it), so the frame around them is no stop.
    m_scroll->setAccessibleName(tr("How grading works"));
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(18);
    m_chips = new GradeCourseChipStrip([this] { return m_selectedCourse; },
        [this](SupportedGradeCourse course) { selectCourse(course); }, content);
    column->addWidget(m_chips);
    m_sectionHolder = new QWidget(content);
    auto* holder = new QVBoxLayout(m_sectionHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_sectionHolder);
    column->addStretch(1);
    m_scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turns it on; the sheet paints the canvas
    root->addWidget(m_scroll, 1);

    onThemeChange(this, [this] { update(); });
    showSection(false);
}

QAbstractButton* GradingExplanationView::chip(SupportedGradeCourse course) const
{
    return m_chips->chip(course);
}

QScrollArea* GradingExplanationView::chipStrip() const
{
    return m_chips->scrollArea();
}

void GradingExplanationView::selectCourse(SupportedGradeCourse course)
{
    if (course == m_selectedCourse) {
        m_chips->refresh(); // a click on the checked chip unchecked it
        return;
    }
    m_selectedCourse = course;
    showSection(true);
    m_chips->refresh();
    // The chip the keyboard is on reads the guide it brought: its opening block, from which
    // Tab (or Down) reads on.
    if (QAbstractButton* picked = chip(course); picked && picked->hasFocus())
        readWithFocus(picked, sectionSummary());
}

QString GradingExplanationView::sectionSummary() const
{
    const QList<QWidget*> blocks = m_section ? m_section->findChildren<QWidget*>() : QList<QWidget*>();
    const auto first = std::find_if(blocks.begin(), blocks.end(), [](const QWidget* w) { return isReadingStop(w); });
    return first == blocks.end() ? QString() : (*first)->accessibleName();
}

void GradingExplanationView::showSection(bool animated)
{
    if (m_section) {
        m_section->hide();
        m_section->deleteLater();
    }
    m_section = explanationSection(m_selectedCourse, m_sectionHolder);
    m_sectionHolder->layout()->addWidget(m_section);
    m_section->show();
    if (animated)
        fadeInWidget(m_section, AppAnimation::appDropdown());
}

void GradingExplanationView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppPalette::canvas());
}

GradingExplanationView* presentGradingExplanation(QWidget* anchor, SupportedGradeCourse course)
{
    auto* sheet = new GradingExplanationView(course, anchor ? anchor->window() : nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}
