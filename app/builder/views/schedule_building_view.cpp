/*
 * Lays out a centred waiting screen with a badge, a title, a message and a spinner. The message is
 * the only part that changes: the constructor creates it empty and fills it through the same
 * setter that callers use later. The search itself is neither started nor watched from here.
 */
#include "builder/views/schedule_building_view.h"

#include <QVBoxLayout>

#include "kit/painting.h"
#include "builder/views/schedule_option_texts.h"
#include "kit/themed_widgets.h"
#include "catalog/app_theme.h"
#include "platform/ui/fonts.h"

using platform::FontWeight;
using platform::roundedFont;

ScheduleBuildingView::ScheduleBuildingView(int courseCount, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("scheduleBuildingView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* stackWidget = new QWidget;
    // The limit includes the margins of 32 on both sides, so texts wrap at 296 at most, even in a
    // wide window.
    stackWidget->setMaximumWidth(360);
    auto* stack = new QVBoxLayout(stackWidget);
    stack->setContentsMargins(32, 32, 32, 32);
    stack->setSpacing(22);

    auto* badge = new SymbolBadge(QStringLiteral("calendar.badge.clock"), symbolPointsBesideText(34), &AppPalette::ink,
                                  QSize(88, 88), SymbolBadge::Shape::Circle, &AppPalette::supporting);
    stack->addWidget(badge, 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    auto* title = new ThemedLabel(tr("Building your options"), roundedFont(25, FontWeight::Bold),
                                   &AppPalette::ink);
    title->setObjectName(QStringLiteral("buildingTitle"));
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    m_message = new ThemedLabel(QString(), roundedFont(14, FontWeight::Medium), &AppPalette::secondaryInk);
    m_message->setObjectName(QStringLiteral("buildingMessage"));
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(m_message);
    stack->addLayout(texts);

    auto* spinner = new ActivitySpinner(&AppPalette::accent);
    spinner->setObjectName(QStringLiteral("buildingSpinner"));
    // The spinner carries no text, so a screen reader needs this name to tell what is going on.
    spinner->setAccessibleName(tr("Building your options"));
    stack->addWidget(spinner, 0, Qt::AlignHCenter);

    // Equal stretches above and below share the spare height and keep the block in the middle.
    outer->addStretch(1);
    outer->addWidget(stackWidget, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    repaintOnThemeChange(this);
    // Has to follow the creation of the message label, which the setter uses without a check.
    setCourseCount(courseCount);
}

void ScheduleBuildingView::setCourseCount(int courseCount)
{
    m_message->setText(scheduleBuildingMessage(courseCount));
}
