#include "grades/views/grade_course_chips.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollArea>

#include "catalog/app_theme.h"
#include "grades/model/grade_page_rules.h"
#include "grades/views/grade_blocks.h"

using platform::FontWeight;

GradeCourseChipStrip::GradeCourseChipStrip(std::function<SupportedGradeCourse()> selected,
    std::function<void(SupportedGradeCourse)> onPick, QWidget* parent)
    : RoundedPanel(18, &AppPalette::softTint, parent)
    , m_selected(std::move(selected))
{
    auto* stripLayout = new QHBoxLayout(this);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("courseChips"));
    // The keyboard moves through the controls inside; the frame around them is no Tab stop.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    // The strip's fill shows through: neither the viewport nor the row paints a background. (A
    // style sheet would do the same at the cost of restyling every chip each time a page is made.)
    // The viewport is laid out again for the frame it now has (none), as a change of style does,
    // so the first scroll to the chosen chip works from the same viewport as it always has.
    QEvent frameChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(m_scroll, &frameChange);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* chipRow = new QWidget;
    auto* chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(4, 4, 4, 4);
    chips->setSpacing(4);
    for (SupportedGradeCourse course : kAllGradeCourses) {
        auto* chip = new FilledButton(
            gradeCourseSymbolName(course), gradeCourseShortName(course),
            roundedTextFont(13, FontWeight::Bold),
            [this, course] { return m_selected() == course ? QColor(Qt::white) : AppPalette::secondaryInk(); },
            [this, course] {
                return m_selected() == course ? gradeCourseTint(course) : QColor(Qt::transparent);
            },
            14, QMargins(12, 11, 12, 11), chipRow);
        chip->setObjectName(QStringLiteral("chip_") + rawValue(course));
        chip->setCheckable(true);
        chip->setAccessibleRole(QAccessible::RadioButton);
        chip->setMinimumWidth(102);
        chip->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
        connect(chip, &QAbstractButton::clicked, this, [onPick, course] {
            if (onPick)
                onPick(course);
        });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    m_scroll->setWidget(chipRow);
    chipRow->setAutoFillBackground(false);  // a scroll area fills the widget it is given
    m_scroll->setFixedHeight(chipRow->sizeHint().height());
    chipRow->setMinimumWidth(chipRow->sizeHint().width());
    stripLayout->addWidget(m_scroll);
    refresh();
}

QAbstractButton* GradeCourseChipStrip::chip(SupportedGradeCourse course) const
{
    return m_chips.value(int(course));
}

void GradeCourseChipStrip::refresh()
{
    const SupportedGradeCourse selected = m_selected();
    for (SupportedGradeCourse course : kAllGradeCourses) {
        QAbstractButton* button = chip(course);
        button->setChecked(course == selected);
        button->update();
    }
    if (QAbstractButton* current = chip(selected))
        m_scroll->ensureWidgetVisible(current, 8, 0);
}
