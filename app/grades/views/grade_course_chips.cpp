#include "grades/views/grade_course_chips.h"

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
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* chipRow = new QWidget;
    chipRow->setAutoFillBackground(false);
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
