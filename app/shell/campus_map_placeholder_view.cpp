/*
 * Builds a static page once, in the view's constructor, as a column of three parts: the hero card,
 * a panel with one row per entry of plannedFeatures(), and the status line. The hero card and the
 * status line paint themselves: they read the palette inside paintEvent and register with
 * repaintOnThemeChange, so a change of theme needs a repaint and no rebuilding. The hero's pattern
 * is computed from the card's current size at each paint, through mapPatternLayout, so it follows
 * the width of the page. Labels, panel and badges are given functions for their colours instead of
 * finished colours.
 */
#include "shell/campus_map_placeholder_view.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "kit/painting.h"
#include "kit/themed_widgets.h"
#include "platform/ui/colors.h"

using platform::FontWeight;

namespace {

// Shared by the panel's border and the dividers between the rows, so the two match. Callers pass
// the function on, not its result, which would freeze the theme in force when the page was built.
QColor outlineColor()
{
    return AppPalette::isDarkMode() ? platform::grey(1, 0.14) : platform::withOpacity(AppPalette::accent(), 0.19);
}

// The hero card: gradient, map pattern, and the texts in white over them.
class MapHeroCard : public QWidget {
public:
    MapHeroCard()
    {
        setObjectName(QStringLiteral("mapHeroCard"));
        setFixedHeight(225);
        setAccessibleName(tr("Planned feature: a fully functional campus map"));
        auto* stack = new QVBoxLayout(this);
        stack->setContentsMargins(20, 20, 20, 20);
        stack->setSpacing(10);
        // The stretch comes first and takes the spare height, which pushes the badge, title and
        // subtitle to the bottom of the card.
        stack->addStretch(1);
        // A function that makes functions: white(0.82) yields a callable returning that white, the
        // form in which ThemedLabel takes its colour here.
        auto white = [](double opacity) { return [opacity] { return platform::grey(1, opacity); }; };
        auto* badge = new QWidget;
        auto* badgeRow = new QHBoxLayout(badge);
        badgeRow->setContentsMargins(0, 0, 0, 0);
        badgeRow->addWidget(new PlannedBadge, 0, Qt::AlignLeft);
        stack->addWidget(badge);
        auto* title = new ThemedLabel(tr("A fully functional\ncampus map"), roundedTextFont(28, FontWeight::Bold), white(1),
                                      true);
        title->setObjectName(QStringLiteral("mapTitle"));
        stack->addWidget(title);
        auto* subtitle = new ThemedLabel(tr("Buildings, routes, and your timetable\u2014connected in one place."),
                                         roundedTextFont(12, FontWeight::Medium), white(0.82), true);
        stack->addWidget(subtitle);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        const QPainterPath shape = roundedCardPath(box, 26);
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, platform::withOpacity(AppPalette::accent(), 0.92));
        gradient.setColorAt(1, platform::withOpacity(AppPalette::plum(), 0.88));
        p.fillPath(shape, gradient);
        // Set after the gradient fill, so that the route and the symbols drawn from here on are
        // cut off at the card's rounded corners.
        p.setClipPath(shape);
        const MapPatternLayout l = mapPatternLayout(box.size());
        QPainterPath route(l.routeStart);
        route.cubicTo(l.routeControl1, l.routeControl2, l.routeEnd);
        QPen dash(platform::grey(1, 0.30), 3, Qt::CustomDashLine, Qt::RoundCap, Qt::MiterJoin);
        // Qt multiplies the pattern by the pen width of 3, giving dashes of 7 and gaps of 8. The
        // round caps then add 1.5 at both ends of a dash, so it looks about 10 long with 5
        // between. A new pen width needs new divisors.
        dash.setDashPattern({7.0 / 3, 8.0 / 3});  // in pen widths
        p.setPen(dash);
        p.setBrush(Qt::NoBrush);
        p.drawPath(route);
        // Centres a square box on the given point, twice as wide and high as the symbol's point
        // size: 34 points get a box of 68 × 68.
        auto symbolAt = [&p](const QString& name, QPointF centre, double points, const QColor& color) {
            paintSymbol(p, name, QRectF(centre - QPointF(points, points), QSizeF(2 * points, 2 * points)), points, color);
        };
        symbolAt(QStringLiteral("building.columns.fill"), l.buildingCenter, 34, platform::grey(1, 0.22));
        symbolAt(QStringLiteral("mappin.circle.fill"), l.pinCenter, 38, platform::grey(1, 0.88));
        symbolAt(QStringLiteral("circle.fill"), l.dotCenter, 13, platform::grey(1, 0.85));
    }

private:
    class PlannedBadge : public QWidget {
    public:
        // The size is measured once, here; the badge does not grow if its text or font changes
        // later.
        PlannedBadge() { setFixedSize(sizeHint()); }
        QSize sizeHint() const override
        {
            const QFontMetricsF fm(font9());
            // The width must agree with the offsets in paintEvent, where the text starts 24 from
            // the left and ends 10 before the right edge. The sum adds 35 to the text's width, one
            // more than those 34, which makes up for the fraction int() drops: a text 80.6 wide
            // gives 115, leaving 81 for it.
            return QSize(int(fm.horizontalAdvance(text()) + 9 + 4 + 20 + 2), int(fm.height() + 12));
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            paintCapsule(p, rect(), platform::grey(1, 0.18));
            const QRectF inner = QRectF(rect()).adjusted(10, 0, -10, 0);
            paintSymbol(p, QStringLiteral("hammer.fill"), QRectF(inner.left(), 0, 10, height()), symbolPointsBesideText(9),
                        Qt::white);
            p.setFont(font9());
            p.setPen(Qt::white);
            p.drawText(inner.adjusted(14, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
        }

    private:
        // Measuring and painting share this font and the text below, so the badge fits what is
        // drawn in it.
        static QFont font9() { return roundedTextFont(9, FontWeight::Bold, 1.1); }
        static QString text() { return MapHeroCard::tr("PLANNED FEATURE"); }
    };
};

// The status line: "Map in development" centred on a soft panel.
class StatusLine : public QWidget {
public:
    StatusLine()
    {
        setObjectName(QStringLiteral("mapStatus"));
        setAccessibleName(tr("Map in development"));
        setAccessibleDescription(tr("This feature is not available yet"));
        setFixedHeight(QFontMetrics(roundedTextFont(13, FontWeight::Bold)).height() + 28);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedCardPath(rect(), 16), AppPalette::softTint());
        const QFont font = roundedTextFont(13, FontWeight::Bold);
        // The painted words are the accessible name itself, so what is seen and what a screen
        // reader says cannot differ; changing that name changes the picture too.
        const QString text = accessibleName();
        const double textWidth = QFontMetricsF(font).horizontalAdvance(text);
        const double icon = 16;
        // Centres icon, gap of 6 and text as one group. At a width of 400 with a text 130 wide,
        // the icon starts at 124, the text at 146 and ends at 276, leaving 124 on the right.
        const double left = (width() - textWidth - icon - 6) / 2;
        const QColor color = AppPalette::secondaryInk();
        paintSymbol(p, QStringLiteral("clock.badge.fill"), QRectF(left, 0, icon, height()), symbolPointsBesideText(13),
                    color);
        p.setFont(font);
        p.setPen(color);
        p.drawText(QRectF(left + icon + 6, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
};

}  // namespace

// Mixes fixed insets with fractions of the size: the route's ends keep 18 and 24 from the sides at
// any width. One control point lies near the top and the other near the bottom, which bends the
// route into an S. For 400 × 225 it runs from (18, 56.25) to (376, 162).
MapPatternLayout mapPatternLayout(QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    // The values fill the struct by position and all have the same type, so the compiler does not
    // notice two swapped points; keep the order of the fields.
    return MapPatternLayout{QPointF(18, 0.25 * h),        QPointF(0.35 * w, 8),        QPointF(0.62 * w, h - 5),
                            QPointF(w - 24, 0.72 * h),    QPointF(0.76 * w, 0.25 * h), QPointF(0.79 * w, 0.67 * h),
                            QPointF(0.54 * w, 0.48 * h)};
}

QList<PlannedFeature> CampusMapPlaceholderView::plannedFeatures()
{
    return {
        {QStringLiteral("building.2.fill"), tr("Search every building"),
         tr("Find classrooms, dining, libraries, offices, and residence halls.")},
        {QStringLiteral("figure.walk.motion"), tr("Class-to-class directions"),
         tr("Start from your current or next class and see an estimated walking route.")},
        {QStringLiteral("figure.roll"), tr("Accessible routes"),
         tr("Choose step-free paths and locate accessible entrances and elevators.")},
        {QStringLiteral("location.fill"), tr("Useful campus details"),
         tr("See entrances, hours, landmarks, and the rooms connected to your timetable.")},
    };
}

CampusMapPlaceholderView::CampusMapPlaceholderView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("campusMapPlaceholder"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new MapHeroCard);

    auto* card = new RoundedPanel(22, &AppPalette::card);
    card->setObjectName(QStringLiteral("plannedFeaturesCard"));
    card->setOutline(&outlineColor);
    auto* items = new QVBoxLayout(card);
    items->setContentsMargins(17, 17, 17, 17);
    items->setSpacing(13);
    items->addWidget(new ThemedLabel(tr("WHAT\u2019S PLANNED"), roundedTextFont(11, FontWeight::Bold, 1.4),
                                     &AppPalette::secondaryInk));
    // The list must outlive the loop body, since f refers into it.
    const QList<PlannedFeature> features = plannedFeatures();
    for (qsizetype i = 0; i < features.size(); ++i) {
        const PlannedFeature& f = features[i];
        auto* row = new QHBoxLayout;
        row->setSpacing(13);
        row->addWidget(new SymbolBadge(f.icon, symbolPointsBesideText(16), &AppPalette::accent, QSize(40, 40),
                                       SymbolBadge::Shape::RoundedSquare,
                                       [] {
                                           return platform::withOpacity(AppPalette::accent(),
                                                                        AppPalette::isDarkMode() ? 0.18 : 0.11);
                                       },
                                       12),
                       0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        auto* title = new ThemedLabel(f.title, roundedTextFont(14, FontWeight::Bold), &AppPalette::ink, true);
        // Each row uses the same object name, so findChild returns one title and findChildren is
        // needed for all of them.
        title->setObjectName(QStringLiteral("featureTitle"));
        texts->addWidget(title);
        texts->addWidget(new ThemedLabel(f.detail, roundedTextFont(11, FontWeight::Medium), &AppPalette::secondaryInk, true));
        row->addLayout(texts, 1);
        // Until this call the row's widgets have no parent; attaching the row to the card's layout
        // makes them children of the card, which then owns them.
        items->addLayout(row);
        // Dividers stand only between rows: four features get three, with none under the last.
        if (i + 1 < features.size()) {
            auto* divider = new Rule([] { return outlineColor(); });
            divider->setObjectName(QStringLiteral("featureDivider"));
            items->addWidget(divider);
        }
    }
    column->addWidget(card);
    column->addWidget(new StatusLine);
}
