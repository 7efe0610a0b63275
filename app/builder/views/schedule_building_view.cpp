#include "builder/views/schedule_building_view.h"

#include <QVBoxLayout>

#include "builder/views/builder_style.h"
#include "builder/views/schedule_option_texts.h"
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
    stackWidget->setMaximumWidth(360);
    auto* stack = new QVBoxLayout(stackWidget);
    stack->setContentsMargins(32, 32, 32, 32);
    stack->setSpacing(22);

    auto* badge = new SymbolView(QStringLiteral("calendar.badge.clock"), 34, [] { return AppPalette::ink(); });
    badge->setCircle(88, [] { return AppPalette::supporting(); });
    stack->addWidget(badge, 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    auto* title = new PaletteLabel(tr("Building your options"), roundedFont(25, FontWeight::Bold),
                                   [] { return AppPalette::ink(); });
    title->setObjectName(QStringLiteral("buildingTitle"));
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    m_message = new PaletteLabel(QString(), roundedFont(14, FontWeight::Medium), [] { return AppPalette::secondaryInk(); });
    m_message->setObjectName(QStringLiteral("buildingMessage"));
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(m_message);
    stack->addLayout(texts);

    auto* spinner = new ActivitySpinner([] { return AppPalette::accent(); });
    spinner->setObjectName(QStringLiteral("buildingSpinner"));
    spinner->setAccessibleName(tr("Building your options"));
    stack->addWidget(spinner, 0, Qt::AlignHCenter);

    outer->addStretch(1);
    outer->addWidget(stackWidget, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    repaintOnAppearanceChange(this);
    setCourseCount(courseCount);
}

void ScheduleBuildingView::setCourseCount(int courseCount)
{
    m_message->setText(scheduleBuildingMessage(courseCount));
}
