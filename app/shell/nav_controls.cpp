/*
 * Draws the planner's navigation: a sidebar with sections of pages, a bar of tabs, a page header
 * and a row of page segments, with one button class behind rows, tabs and segments. Control runs
 * in a loop. A click only calls the callback given at construction, and the selection shown
 * changes when the owner passes the new page back through setValues or setPage. Each container
 * keeps its buttons as pairs with their page or tab and compares these with the current page. An
 * empty callback is allowed and makes the click do nothing.
 */
#include "shell/nav_controls.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "kit/controls.h"
#include "kit/painting.h"
#include "kit/themed_widgets.h"
#include "platform/ui/colors.h"
#include "shell/planner_texts.h"

using platform::FontWeight;

namespace {

// Both sizeHint and paintEvent take the font from here, so the measured room and the drawn text
// agree. A font changed in only one of them would cut titles off or leave gaps.
QFont titleFont(NavButton::Kind kind)
{
    switch (kind) {
    case NavButton::Kind::SidebarRow: return roundedTextFont(15, FontWeight::Semibold);
    case NavButton::Kind::Segment: return roundedTextFont(13, FontWeight::Bold);
    case NavButton::Kind::Tab: return roundedTextFont(11, FontWeight::Bold);
    }
    return {};
}

// Used for the filled highlight and, less its inset, for the focus ring, so the two outlines
// follow each other.
double cornerRadius(NavButton::Kind kind)
{
    switch (kind) {
    case NavButton::Kind::SidebarRow: return 12;
    case NavButton::Kind::Segment: return 14;
    case NavButton::Kind::Tab: return 15;
    }
    return 12;
}

// The label beside its icon: the icon as tall as the text's capitals, 6 points apart.
constexpr double kIconGap = 7;

}  // namespace

// NavButton

NavButton::NavButton(Kind kind, const QString& title, const QString& icon, QWidget* parent)
    : KitButton(parent), m_kind(kind), m_icon(icon)
{
    setText(title);
    setAccessibleName(title);
    // The checked flag is the selected state that paintEvent draws.
    setCheckable(true);
    // With auto-exclusive on, Qt refuses to uncheck the one checked button among its siblings, so
    // setSelected(false) could not clear the old choice.
    setAutoExclusive(false);
    // A click reports the choice; the selection follows the planner's state, not the click.
    setAccessibleRole(QAccessible::PageTab);
    // Focus comes by the Tab key and not by a click, so clicking a button does not bring up its
    // focus ring.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(kind == Kind::SidebarRow ? QSizePolicy::Expanding : QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

// Compares with the button's own checked flag, not with a remembered value, so repeating the call
// with the same page also corrects a flag that was changed in between.
void NavButton::setSelected(bool selected)
{
    if (selected != isChecked()) {
        // Signals are blocked so that showing a state from outside is not reported as a toggle to
        // listeners.
        const QSignalBlocker block(this);
        setChecked(selected);
    }
    update();
}

// The width and height of the title are measured again only when the text differs from the one
// last measured, since layouts ask for the hint often. The font depends on the kind alone, so the
// text is a sufficient key.
QSize NavButton::sizeHint() const
{
    if (m_measuredText != text()) {
        const QFontMetricsF fm(titleFont(m_kind));
        m_measuredText = text();
        m_titleAdvance = fm.horizontalAdvance(text());
        m_titleHeight = fm.height();
    }
    // A segment title 50 wide and 16 high gives 50 + 16 + 7 + 16 = 89 by 16 + 22 = 38. A tab title
    // 15 wide counts as 22, the least width, and gives 34; one 40 wide gives 52. The int
    // conversion drops fractions.
    switch (m_kind) {
    case Kind::SidebarRow: return QSize(int(m_titleAdvance + 24 + 20 + kIconGap), 44);
    case Kind::Segment: return QSize(int(m_titleAdvance + 16 + kIconGap + 16), int(m_titleHeight + 22));
    case Kind::Tab: return QSize(int(std::max(m_titleAdvance, 22.0) + 12), int(20 + 4 + m_titleHeight + 18));
    }
    return {};
}

// Lets a layout squeeze the width but not the height: a row down to 60, a segment with a hint of
// 89 down to 44. Rows and segments then shorten their title with an ellipsis in paintEvent.
QSize NavButton::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    return m_kind == Kind::SidebarRow ? QSize(60, hint.height()) : QSize(hint.width() / 2, hint.height());
}

void NavButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool selected = isChecked();
    const QRectF box(rect());
    // Selection wins over press and hover, so a selected button looks the same under the mouse.
    // Otherwise a press tints twice as strongly as a hover.
    if (selected)
        p.fillPath(roundedCardPath(box, cornerRadius(m_kind)), prominentFill());
    else if (isDown() || underMouse())
        p.fillPath(roundedCardPath(box, cornerRadius(m_kind)), platform::withOpacity(AppPalette::ink(), isDown() ? 0.1 : 0.05));
    const QColor idle = m_kind == Kind::SidebarRow ? AppPalette::ink() : AppPalette::secondaryInk();
    const QColor fg = selected ? QColor(Qt::white) : idle;
    const QFont font = titleFont(m_kind);
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(fg);
    if (m_kind == Kind::Tab) {
        const double iconBox = 20;
        // Icon, gap of 4 and title are centred as one block. At height 56 with a title 14 high the
        // block is 38, so the icon starts at 9 and the title at 9 + 20 + 4 = 33.
        const double total = iconBox + 4 + fm.height();
        const double top = (height() - total) / 2;
        paintSymbol(p, m_icon, QRectF(0, top, width(), iconBox), symbolPointsBesideText(17), fg);
        p.drawText(QRectF(0, top + iconBox + 4, width(), fm.height()), Qt::AlignCenter, text());
    } else {
        // A QFont reports a pixel size of -1 when it was set in points, so the point size is the
        // fallback.
        const double textPoints = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
        const double iconBox = textPoints * 1.25;
        const double textWidth = fm.horizontalAdvance(text());
        // Rows start at a fixed 12 so that their icons line up in a column. Segments centre icon
        // and title: at width 120 with 13-point text 50 wide, (120 - 16.25 - 7 - 50) / 2 = 23.375.
        // In a segment too narrow for both, the result would turn negative and is held at 4.
        double left = 12;
        if (m_kind == Kind::Segment)
            left = std::max(4.0, (width() - iconBox - kIconGap - textWidth) / 2);
        paintSymbol(p, m_icon, QRectF(left, 0, iconBox, height()), symbolPointsBesideText(textPoints), fg);
        // Takes what is left of the width after icon and gap, less 4 at the right edge. A segment
        // 60 wide leaves 60 - 4 - 16.25 - 7 - 4 = 28.75, and the title is elided to that.
        const QRectF textBox(left + iconBox + kIconGap, 0, width() - left - iconBox - kIconGap - 4, height());
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(text(), Qt::ElideRight, textBox.width()));
    }
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide and its path lies 1.5 inside the box, so the ring covers 0.5 to 2.5
        // from the edge and is not clipped by the widget. The radius shrinks by the same 1.5 to
        // keep the corners concentric.
        p.setPen(QPen(focusRingColor(selected ? prominentFill() : QColor(Qt::transparent), Qt::white), 2));
        p.drawPath(roundedCardPath(box.adjusted(1.5, 1.5, -1.5, -1.5), cornerRadius(m_kind) - 1.5));
    }
}

// PlannerSidebar

PlannerSidebar::PlannerSidebar(std::function<void(SchedulePage)> onSelect, std::function<void()> onSettings,
                               QWidget* parent)
    : QWidget(parent), m_onSelect(std::move(onSelect)), m_onSettings(std::move(onSettings))
{
    setObjectName(QStringLiteral("plannerSidebar"));
    setAccessibleName(tr("Planner navigation"));
    setFixedWidth(kWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(24);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(0, 12, 0, 0);
    header->setSpacing(6);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    nameRow->addWidget(new SymbolBadge(QStringLiteral("calendar"), symbolPointsBesideText(25), &AppPalette::ink));
    auto* name = new ThemedLabel(QStringLiteral("TamberPlan"), roundedTextFont(25, FontWeight::Bold), &AppPalette::ink);
    name->setObjectName(QStringLiteral("sidebarTitle"));
    nameRow->addWidget(name, 1);
    header->addLayout(nameRow);
    header->addWidget(new ThemedLabel(QStringLiteral("Fall 2026"), roundedTextFont(12, FontWeight::Medium),
                                      &AppPalette::secondaryInk));
    column->addLayout(header);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sidebarScroll"));
    // The keyboard moves through the controls inside; the frame around them is no Tab stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list takes the viewport's width, so rows stretch or elide with it; there is no
    // horizontal scroll bar to reach anything wider.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    // Placed in the scroll area while still empty: one holding the rows already measures them all
    // (loading their fonts) even while the sidebar stays hidden, as on the set-up screens.
    scroll->setWidget(list);
    bool first = true;
    for (const SidebarSection& section : sidebarSections()) {
        if (!first)
            rows->addSpacing(16);
        first = false;
        auto* title = new ThemedLabel(section.title, roundedTextFont(10, FontWeight::Bold, 1.3), &AppPalette::secondaryInk);
        title->setContentsMargins(12, 0, 12, 4);
        rows->addWidget(title);
        for (SchedulePage page : section.pages) {
            auto* row = new NavButton(NavButton::Kind::SidebarRow, rawValue(page), icon(page));
            row->setObjectName(QStringLiteral("sidebarRow") + rawValue(page));
            // The page is captured by value, because the loop variable is gone by the time of the
            // click.
            connect(row, &QAbstractButton::clicked, this, [this, page] {
                if (m_onSelect)
                    m_onSelect(page);
            });
            rows->addWidget(row);
            m_rows.append({page, row});
        }
    }
    // Takes up spare height so that the rows stay together at the top.
    rows->addStretch(1);
    scroll->viewport()->setAutoFillBackground(false);
    // Set again here because QScrollArea::setWidget turns the background fill of its widget on.
    // Without this the list would cover the card colour that paintEvent puts behind it.
    list->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    m_count = new ThemedLabel(QString(), roundedTextFont(12, FontWeight::Medium), &AppPalette::secondaryInk);
    m_count->setObjectName(QStringLiteral("sidebarCourseCount"));
    auto* bottom = new QVBoxLayout;
    bottom->setSpacing(12);
    bottom->addWidget(m_count);
    bottom->addWidget(new Rule([] { return cardOutlineColor(); }));
    m_settings = new NavButton(NavButton::Kind::SidebarRow, tr("Settings"), QStringLiteral("gearshape"));
    m_settings->setObjectName(QStringLiteral("sidebarSettings"));
    connect(m_settings, &QAbstractButton::clicked, this, [this] {
        if (m_onSettings)
            m_onSettings();
    });
    bottom->addWidget(m_settings);
    column->addLayout(bottom);
    // Must come after m_settings and m_count are made, as setValues uses both. Until the owner
    // calls it, the sidebar shows the agenda as selected and a count of zero.
    setValues(SchedulePage::agenda, false, 0);
    repaintOnThemeChange(this);
}

// While the settings are shown no page row is selected, even though a page is still passed in; the
// settings row takes the highlight instead.
void PlannerSidebar::setValues(SchedulePage page, bool showsSettings, qint64 courseCount)
{
    for (const auto& [rowPage, row] : std::as_const(m_rows))
        row->setSelected(rowPage == page && !showsSettings);
    m_settings->setSelected(showsSettings);
    // The leading :: reaches the free function. Inside the class the plain name finds the member
    // courseCountText, which takes no argument and only reads the label back.
    m_count->setText(::courseCountText(courseCount));
}

// Null for a page that sidebarSections does not list, so callers have to check.
NavButton* PlannerSidebar::pageButton(SchedulePage page) const
{
    for (const auto& [rowPage, row] : m_rows)
        if (rowPage == page)
            return row;
    return nullptr;
}

QString PlannerSidebar::courseCountText() const
{
    return m_count->text();
}

void PlannerSidebar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppPalette::card());
    // The dividing line is the last pixel column, drawn after the card fill, which would otherwise
    // cover it.
    fillRectInRowBands(p, QRect(width() - 1, 0, 1, height()), cardOutlineColor());
}

// PrimaryNavigationBar

PrimaryNavigationBar::PrimaryNavigationBar(std::function<void(PrimaryNavigationTab)> onTab, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("primaryNavigationBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    // 20 at the sides, 8 above and 6 below the card, 5 inside it.
    row->setContentsMargins(25, 13, 25, 11);
    row->setSpacing(6);
    for (PrimaryNavigationTab tab : kAllPrimaryNavigationTabs) {
        auto* button = new NavButton(NavButton::Kind::Tab, rawValue(tab), icon(tab));
        button->setObjectName(QStringLiteral("tab") + rawValue(tab));
        // Each button holds its own copy of the callback, as the bar keeps none.
        connect(button, &QAbstractButton::clicked, this, [onTab, tab] {
            if (onTab)
                onTab(tab);
        });
        // Equal stretch factors let the tabs share the width evenly.
        row->addWidget(button, 1);
        m_tabs.append({tab, button});
    }
    repaintOnThemeChange(this);
}

// The page is first mapped to its tab, so the caller passes pages and not tabs. No tab is selected
// until the first call.
void PrimaryNavigationBar::setPage(SchedulePage page)
{
    for (const auto& [tab, button] : std::as_const(m_tabs))
        button->setSelected(tab == primaryTab(page));
}

NavButton* PrimaryNavigationBar::tabButton(PrimaryNavigationTab tab) const
{
    for (const auto& [t, button] : m_tabs)
        if (t == tab)
            return button;
    return nullptr;
}

void PrimaryNavigationBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), platform::withOpacity(AppPalette::canvas(), 0.97));
    // These insets go with the layout margins set in the constructor, which are each 5 larger (25,
    // 13, 25, 11); change them together or the tabs sit off-centre in the card. A bar of 400 by 80
    // gets a card of 360 by 66.
    const QRectF card = QRectF(rect()).adjusted(20, 8, -20, -6);
    const CardShadow shadow{platform::grey(0, AppPalette::isDarkMode() ? 0.28 : 0.1), 16, QPointF(0, 7)};
    paintCardBackground(p, card, 20, AppPalette::card(), shadow);
    p.setPen(QPen(cardOutlineColor(), 1));
    p.setBrush(Qt::NoBrush);
    // Half a pixel inwards, so that the line, 1 wide, fills whole pixels just inside the card's
    // edge instead of blurring over two.
    p.drawPath(roundedCardPath(card.adjusted(0.5, 0.5, -0.5, -0.5), 20));
}

// PlannerHeader

PlannerHeader::PlannerHeader(std::function<void()> onSettings, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("plannerHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_kicker = new ThemedLabel(QString(), roundedTextFont(12, FontWeight::Bold, 1.7), &AppPalette::accent);
    m_kicker->setObjectName(QStringLiteral("headerKicker"));
    m_title = new ThemedLabel(QString(), roundedTextFont(27, FontWeight::Bold), &AppPalette::ink, true);
    m_title->setObjectName(QStringLiteral("headerTitle"));
    texts->addWidget(m_kicker);
    texts->addWidget(m_title);
    row->addLayout(texts, 1);
    auto* settings = new CircleSymbolButton(QStringLiteral("gearshape.fill"), symbolPointsBesideText(16),
                                            [] { return QColor(Qt::white); }, &prominentFill, 40);
    settings->setObjectName(QStringLiteral("headerSettingsButton"));
    settings->setAccessibleName(tr("Open settings"));
    connect(settings, &QAbstractButton::clicked, this, [onSettings] {
        if (onSettings)
            onSettings();
    });
    row->addWidget(settings, 0, Qt::AlignVCenter);
}

// Both labels are empty until the first call.
void PlannerHeader::setPage(SchedulePage page)
{
    const PageHeaderTexts texts = pageHeaderTexts(page);
    m_kicker->setText(texts.kicker);
    m_title->setText(texts.title);
}

// PagePicker

PagePicker::PagePicker(const QList<SchedulePage>& pages, std::function<void(SchedulePage)> onSelect, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pagePicker"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    // The margin of 4 and the segments' radius of 14 add up to the panel's radius of 18 in
    // paintEvent, which keeps inner and outer corners concentric.
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    for (SchedulePage page : pages) {
        auto* segment = new NavButton(NavButton::Kind::Segment, rawValue(page), icon(page));
        segment->setObjectName(QStringLiteral("segment") + rawValue(page));
        connect(segment, &QAbstractButton::clicked, this, [onSelect, page] {
            if (onSelect)
                onSelect(page);
        });
        row->addWidget(segment, 1);
        m_segments.append({page, segment});
    }
    repaintOnThemeChange(this);
}

// A page the picker was not built with leaves all segments unselected.
void PagePicker::setPage(SchedulePage page)
{
    for (const auto& [p, segment] : std::as_const(m_segments))
        segment->setSelected(p == page);
}

// Null when the page is not among those given to the constructor.
NavButton* PagePicker::segment(SchedulePage page) const
{
    for (const auto& [p, segment] : m_segments)
        if (p == page)
            return segment;
    return nullptr;
}

void PagePicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One path for every band, which converts it once.
    const QPainterPath panel = roundedCardPath(rect(), 18);
    paintInRowBands(p, rect(), 18, false, [&](QPainter& q) { q.fillPath(panel, AppPalette::softTint()); });
}
