/*
 * Builds a card that shows one option as a row: an icon tile, a title with an optional badge above
 * a detail text, and an optional chevron. The constructor assembles the whole row once, and the
 * layout it installs later answers how tall the card must be at a given width. Colours are passed
 * on as functions rather than values, so a repaint after a theme change picks up the current
 * palette.
 */
#include "setup/timetable_setup_option_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "catalog/app_theme.h"
#include "platform/ui/colors.h"

using platform::FontWeight;

CardShadow TimetableSetupOptionCard::shadow()
{
    return CardShadow{platform::srgb(0, 0, 0, 0.05), 18, QPointF(0, 8)};
}

TimetableSetupOptionCard::TimetableSetupOptionCard(const QString& title, const QString& detail,
                                                   const QString& systemImage, ColorFn accent,
                                                   std::optional<QString> badge, bool showsChevron, QWidget* parent)
    : QWidget(parent), m_title(title), m_detail(detail)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(17, 17, 17, 17);
    row->setSpacing(15);
    // Captures accent by value, since the tile can call this long after the constructor has
    // returned.
    ColorFn tileFill = [accent] { return platform::withOpacity(accent(), 0.11); };
    row->addWidget(new SymbolBadge(systemImage, 21, accent, QSize(52, 52), SymbolBadge::Shape::RoundedSquare, tileFill, 16),
                   0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(5);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* titleLabel = new ThemedLabel(title, roundedTextFont(17, FontWeight::Bold), &AppPalette::ink, true);
    titleLabel->setObjectName(QStringLiteral("optionTitle"));
    if (badge) {
        titleRow->addWidget(titleLabel, 0);
        auto* capsule = new CapsuleBadge(*badge, accent);
        capsule->setObjectName(QStringLiteral("optionBadge"));
        titleRow->addWidget(capsule, 0, Qt::AlignVCenter);
        // The stretch takes the spare width, keeping the badge beside the title; without a badge
        // the title itself gets it.
        titleRow->addStretch(1);
    } else {
        titleRow->addWidget(titleLabel, 1);
    }
    column->addLayout(titleRow);
    auto* detailLabel = new ThemedLabel(detail, roundedTextFont(12, FontWeight::Medium), &AppPalette::secondaryInk, true);
    detailLabel->setObjectName(QStringLiteral("optionDetail"));
    column->addWidget(detailLabel);
    row->addLayout(column, 1);
    // Adds to the row spacing: 15 + 4 = 19 before a chevron, or 17 + 4 = 21 to the right edge
    // without one.
    row->addSpacing(4);
    if (showsChevron) {
        auto* chevron = new SymbolBadge(QStringLiteral("chevron.right"), 13, &AppPalette::secondaryInk, QSize(14, 20));
        chevron->setObjectName(QStringLiteral("optionChevron"));
        row->addWidget(chevron, 0, Qt::AlignVCenter);
    }
    repaintOnThemeChange(this);
}

int TimetableSetupOptionCard::heightForWidth(int width) const
{
    // Needs the layout set in the constructor; the result includes its 17 margins above and below.
    return layout()->totalHeightForWidth(width);
}

void TimetableSetupOptionCard::paintEvent(QPaintEvent*)
{
    // Runs before the child widgets paint, so the background stays beneath them.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCardBackground(p, QRectF(rect()), kCornerRadius, AppPalette::card());
}
