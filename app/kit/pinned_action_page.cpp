/*
 * Stacks a scroll area over a bar that holds the action button, in a layout without margins or
 * gaps. The caller fills the returned column with its rows and calls finishColumn() last, since
 * that appends the closing space and the stretch.
 */
#include "kit/pinned_action_page.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "kit/form_controls.h"
#include "kit/themed_widgets.h"
#include "platform/ui/colors.h"

namespace {

// The bar is exactly as tall as the room the column leaves under its last row.
constexpr int kBarClearance = 96;

class PinnedBar : public QWidget {
public:
    PinnedBar()
    {
        setObjectName(QStringLiteral("pinnedActionBar"));
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), platform::withOpacity(AppPalette::canvas(), 0.96));
    }
};

}  // namespace

void PinnedActionPage::finishColumn() const
{
    // Reads the spacing the column was built with: at 16 the spacer is 96 - 16 = 80 high.
    column->addSpacing(kBarClearance - column->spacing());
    // Takes up leftover height, so a short list of rows stays at the top instead of being spread
    // apart.
    column->addStretch(1);
}

PinnedActionPage makePinnedActionPage(QWidget* page, int columnSpacing, const QString& actionText,
                                      const QString& actionSymbol)
{
    PinnedActionPage out;
    // Giving `page` to the constructor installs the layout, so the widgets added to it become
    // children of `page`.
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    out.content = new QWidget;
    out.column = new QVBoxLayout(out.content);
    out.column->setContentsMargins(20, 0, 20, 0);
    out.column->setSpacing(columnSpacing);
    outer->addWidget(makePageScrollArea(out.content), 1);

    auto* bar = new PinnedBar;
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(20, 10, 20, 10);
    out.action = new WideActionButton(
        actionText, actionSymbol, [](bool enabled) { return enabled ? QColor(Qt::white) : AppPalette::secondaryInk(); },
        [](bool enabled) { return enabled ? prominentFill() : AppPalette::softTint(); });
    barLayout->addWidget(out.action);
    outer->addWidget(bar);
    return out;
}
