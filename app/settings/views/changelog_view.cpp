/*
 * Lays out the changelog page: a gradient header with the version, a row of statistics, and a
 * timeline card with one entry per change. The small classes paint the surfaces and markers, and
 * the constructor puts them together once from the list it is given. The painted classes ask the
 * palette for their colours in paintEvent and the labels mostly get palette functions, so a theme
 * change calls for repainting and not for a new layout. An empty list leaves the timeline card
 * with just its heading.
 */
#include "settings/views/changelog_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "kit/settings_kit.h"
#include "kit/themed_widgets.h"
#include "platform/ui/colors.h"

using platform::FontWeight;

namespace {

// Works on its own copy, so the caller's colour is unchanged. `a` runs from 0 to 1 and replaces
// the colour's alpha; it does not multiply it.
QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(a);
    return c;
}

// The header's gradient card: accent, accent at 72 %, plum, from the top-leading corner.
class GradientCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The gradient is built anew on each paint because it depends on both the current size and
        // the current palette.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, AppPalette::accent());
        g.setColorAt(0.5, withAlpha(AppPalette::accent(), 0.72));
        g.setColorAt(1, AppPalette::plum());
        p.fillPath(roundedCardPath(r, 24), g);
    }
};

// A card on the card colour; the timeline card adds its shadow (stronger in dark mode), for
// which it keeps room inside its bounds.
class ChangelogCard : public QWidget {
public:
    ChangelogCard(double corner, bool shadowed) : m_corner(corner), m_shadowed(shadowed) {}
    // Only the opacity depends on the mode, 0.22 in dark and 0.05 in light. The 18 and the
    // downward offset of 8 are the same in both, which matters because the constructor below reads
    // room() just once for the layout.
    static CardShadow shadow()
    {
        return CardShadow{platform::srgb(0, 0, 0, AppPalette::isDarkMode() ? 0.22 : 0.05), 18, QPointF(0, 8)};
    }
    // The space kept free for the shadow. The painting takes it off the widget's bounds and the
    // layout must add it to its margins; if only one of them did, the content would run off the
    // card's lower edge. It is rounded up because QMargins holds whole numbers.
    QMargins room() const
    {
        if (!m_shadowed)
            return {};
        // Full width like the other cards; room only below, where the shadow falls.
        return QMargins(0, 0, 0, qCeil(cardShadowMargins(shadow()).bottom()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(rect()).marginsRemoved(room());
        // The shadow is painted first so that the card covers the part of it that lies underneath.
        if (m_shadowed)
            paintCardShadow(p, card, m_corner, shadow());
        p.fillPath(roundedCardPath(card, m_corner), AppPalette::card());
    }

private:
    double m_corner;
    bool m_shadowed;
};

// The vertical divider of the statistics card, 34 points tall.
class StatDivider : public QWidget {
public:
    StatDivider() { setFixedSize(1, 34); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), settingsDividerColor());
    }
};

// A timeline marker: a 13-point ring, filled with the accent for the newest entry, and for every
// entry but the last a 2 × 102 connector below it.
class TimelineMarker : public QWidget {
public:
    // The fixed height also sets the least height of a timeline entry: 13 + 102 = 115 with a
    // connector, 13 without. The object name tells the two kinds apart.
    TimelineMarker(bool filled, bool connector) : m_filled(filled), m_connector(connector)
    {
        setObjectName(connector ? QStringLiteral("markerWithConnector") : QStringLiteral("marker"));
        setFixedSize(13, connector ? 13 + 102 : 13);
    }
    bool filled() const { return m_filled; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fill = m_filled ? AppPalette::accent()
                                     : (AppPalette::isDarkMode() ? platform::srgb(1, 1, 1, 0.08)
                                                                 : withAlpha(AppPalette::canvas(), 0.72));
        p.setPen(QPen(AppPalette::accent(), 2));
        p.setBrush(fill);
        // The 2-wide pen is centred on the path, so an ellipse from 1 to 12 paints from 0 to 13
        // and fills the marker's width without being clipped.
        p.drawEllipse(QRectF(1, 1, 11, 11));
        // Starting at 5.5 with a width of 2, the connector is centred on 6.5, the middle of the
        // 13-wide ring. It begins at 13, where the ring ends.
        if (m_connector)
            p.fillRect(QRectF(5.5, 13, 2, 102), settingsDividerColor());
    }

private:
    bool m_filled;
    bool m_connector;
};

// Sets no width of its own; the caller gives each tile the same stretch, so that the tiles share
// the row beside the fixed 1-wide dividers.
QWidget* stat(const QString& value, const QString& label)
{
    auto* tile = new QWidget;
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* v = new ThemedLabel(value, roundedTextFont(16, FontWeight::Bold), &AppPalette::ink);
    auto* l = new ThemedLabel(label, roundedTextFont(8, FontWeight::Bold, 0.8), &AppPalette::secondaryInk);
    v->setAlignment(Qt::AlignCenter);
    l->setAlignment(Qt::AlignCenter);
    column->addWidget(v);
    column->addWidget(l);
    return tile;
}

}  // namespace

// `changes` is moved into m_changes before the body runs, so the body must read m_changes; the
// parameter no longer holds the list. `info` is used only for the two header lines and is not
// kept.
ChangelogView::ChangelogView(QList<ChangelogChange> changes, QVariantMap info, QWidget* parent)
    : QWidget(parent), m_changes(std::move(changes))
{
    setObjectName(QStringLiteral("changelogView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(16);

    auto* header = new GradientCard;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(18, 18, 18, 18);
    headerRow->setSpacing(14);
    headerRow->addWidget(new SymbolBadge(QStringLiteral("point.3.connected.trianglepath.dotted"), 24,
                                         [] { return QColor(Qt::white); }, QSize(52, 52),
                                         SymbolBadge::Shape::RoundedSquare,
                                         [] { return platform::srgb(1, 1, 1, 0.16); }, 15));
    auto* headerTexts = new QVBoxLayout;
    headerTexts->setSpacing(3);
    // White is fixed here instead of taken from the palette because the text lies on the gradient
    // and not on a card colour.
    auto* title = new ThemedLabel(Changelog::versionTitle(info), roundedTextFont(22, FontWeight::Bold),
                                  [] { return QColor(Qt::white); });
    title->setObjectName(QStringLiteral("changelogVersion"));
    auto* build = new ThemedLabel(Changelog::buildLine(info, m_changes), roundedTextFont(12, FontWeight::Semibold, 0.6),
                                  [] { return platform::srgb(1, 1, 1, 0.78); });
    build->setObjectName(QStringLiteral("changelogBuild"));
    headerTexts->addWidget(title);
    headerTexts->addWidget(build);
    headerRow->addLayout(headerTexts, 1);
    column->addWidget(header);

    auto* stats = new ChangelogCard(20, false);
    auto* statsRow = new QHBoxLayout(stats);
    statsRow->setContentsMargins(0, 14, 0, 14);
    statsRow->setSpacing(0);
    statsRow->addWidget(stat(QStringLiteral("63"), tr("COMMITS")), 1);
    statsRow->addWidget(new StatDivider, 0, Qt::AlignVCenter);
    statsRow->addWidget(stat(QStringLiteral("31"), tr("SHOWN")), 1);
    statsRow->addWidget(new StatDivider, 0, Qt::AlignVCenter);
    statsRow->addWidget(stat(QStringLiteral("SEP 22"), tr("LATEST")), 1);
    column->addWidget(stats);

    auto* timeline = new ChangelogCard(24, true);
    timeline->setObjectName(QStringLiteral("changelogTimeline"));
    auto* list = new QVBoxLayout(timeline);
    // The shadow's room is added to the padding of 18, so that the content keeps its 18 from the
    // painted card and not from the widget's edge.
    list->setContentsMargins(timeline->room() + QMargins(18, 18, 18, 18));
    // No spacing between entries, since a gap would break the line between a connector and the
    // next ring. The distance under the heading is added by hand for that reason.
    list->setSpacing(0);
    auto* heading = makeKicker(tr("DEVELOPMENT TIMELINE"));
    list->addWidget(heading);
    list->addSpacing(18);
    QFont mono = roundedTextFont(9, FontWeight::Semibold);
    mono.setFamily(QStringLiteral("monospace"));
    // The hint lets Qt choose another fixed-width font where no family has the name set above.
    mono.setStyleHint(QFont::Monospace);
    for (qsizetype i = 0; i < m_changes.size(); ++i) {
        const ChangelogChange& change = m_changes[i];
        auto* entry = new QWidget;
        entry->setObjectName(QStringLiteral("changelogEntry"));
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(13);
        // Whether a marker is filled and has a connector depends on the entry's position, so
        // m_changes must already be in display order. With three changes, hasConnector is asked
        // for (0, 3), (1, 3) and (2, 3).
        row->addWidget(new TimelineMarker(Changelog::isMarkerFilled(i), Changelog::hasConnector(i, m_changes.size())),
                       0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(6);
        auto* top = new QHBoxLayout;
        top->addWidget(new ThemedLabel(QStringLiteral("COMMIT #%1").arg(change.commitNumber),
                                       roundedTextFont(9, FontWeight::Bold, 0.8), &AppPalette::accent));
        top->addStretch(1);
        top->addWidget(new ThemedLabel(change.hash, mono, &AppPalette::secondaryInk));
        texts->addLayout(top);
        texts->addWidget(new ThemedLabel(change.title, roundedTextFont(15, FontWeight::Bold), &AppPalette::ink, true));
        texts->addWidget(
            new ThemedLabel(change.detail, roundedTextFont(11, FontWeight::Medium), &AppPalette::secondaryInk, true));
        texts->addWidget(new ThemedLabel(change.date, roundedTextFont(10, FontWeight::Semibold), &AppPalette::secondaryInk));
        // The 12 keeps some distance to the next entry when the text is taller than the marker.
        // When the text is shorter, the stretch takes up the rest, so the text stays at the top
        // beside the ring.
        texts->addSpacing(12);
        texts->addStretch(1);
        row->addLayout(texts, 1);
        list->addWidget(entry);
    }
    column->addWidget(timeline);
    // Covers what this view draws from the theme; the colours are read again on the next paint.
    repaintOnThemeChange(this);
}
