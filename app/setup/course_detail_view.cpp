/*
 * Builds one scrolling page for a single course event and then only switches which half of it
 * shows. The constructor makes the header card, the two tab buttons and both tab pages once, each
 * from the stored event; nothing is rebuilt later. A tab click goes to setPage(), which sets the
 * two buttons and hides one page before showing the other, so the buttons and pages must exist
 * before its first call. Colours are handed to the widgets as functions instead of fixed values.
 * Closing, completing a task and editing tasks leave through the callbacks and bindings the caller
 * passed in.
 */
#include "setup/course_detail_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "catalog/time_label.h"
#include "kit/form_controls.h"
#include "kit/kit_button.h"
#include "kit/themed_widgets.h"
#include "platform/ui/colors.h"
#include "platform/ui/link_opener.h"
#include "setup/course_detail_texts.h"

using platform::FontWeight;

// These titles become both the visible text and the accessible name of the tab buttons. Any value
// other than information gives the to-dos title.
QString rawValue(CourseDetailPage page)
{
    return page == CourseDetailPage::information ? QStringLiteral("Information") : QStringLiteral("To-dos");
}

namespace {

// One tab of the switch: title and symbol; white on the prominent fill when selected.
class TabButton : public KitButton {
public:
    TabButton(const QString& title, const QString& symbol, QWidget* parent = nullptr) : KitButton(parent), m_symbol(symbol)
    {
        setText(title);
        setAccessibleName(title);
        setCheckable(true);
        setAccessibleRole(QAccessible::PageTab);
        setFont(roundedTextFont(13, FontWeight::Bold));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The colours are read in paintEvent(), so a repaint is all a theme change needs.
        repaintOnThemeChange(this);
    }
    // The 40 added to the text width covers the symbol (16), the gap (6) and 18 of air. A 60 wide
    // title asks for 100.
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(text()) + 40, fm.height() + 22};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The checked state is the only record of the selection a tab has; setPage() keeps it
        // right for both tabs.
        const bool selected = isChecked();
        if (selected)
            p.fillPath(roundedCardPath(rect(), 14), prominentFill());
        const QColor ink = selected ? QColor(Qt::white) : AppPalette::secondaryInk();
        const QFontMetricsF fm(font());
        const double symbol = 16, gap = 6;
        // Symbol, gap and text are centred as one block, and the text gives way first. For a 60
        // wide title in a 100 wide tab the text gets min(61, 70) = 61 and the block starts at x =
        // 8.5. In a 70 wide tab it gets min(61, 40) = 40, is elided, and the block starts at x =
        // 4. The extra 1 keeps rounding from eliding a title that fits.
        const double textWidth = std::min(fm.horizontalAdvance(text()) + 1, width() - symbol - gap - 8);
        const double x = (width() - symbol - gap - textWidth) / 2;
        paintSymbol(p, m_symbol, QRectF(x, 0, symbol, height()), symbolPointsBesideText(13), ink);
        p.setFont(font());
        p.setPen(ink);
        p.drawText(QRectF(x + symbol + gap, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(text(), Qt::ElideRight, textWidth));
        // The focus ring is inset by 1 because the pen is centred on its path: half of 1.5 falls
        // outside it and would be cut at the widget's edge. Radius 13 is the fill's 14 less that
        // inset, so the two curves run parallel.
        if (hasFocus()) {
            p.setPen(QPen(AppPalette::accent(), 1.5));
            p.drawPath(roundedCardPath(QRectF(rect()).adjusted(1, 1, -1, -1), 13));
        }
    }

private:
    QString m_symbol;
};

// A card heading: symbol and upper-case title in the course colour.
QWidget* detailHeading(const QString& title, const QString& symbol, ColorFn courseColor)
{
    // Created without a parent; the layout the caller adds it to takes it over. The stretch at the
    // end holds symbol and title together at the left.
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new SymbolBadge(symbol, symbolPointsBesideText(10), courseColor, QSize(14, 14)));
    row->addWidget(new ThemedLabel(title.toUpper(), roundedTextFont(10, FontWeight::Bold, 1.1), courseColor));
    row->addStretch(1);
    return box;
}

// Lays out the content of a card only. The surface and shadow behind it come from the CardColumn,
// so the caller has to register the result with addCard() as well as put it in a layout.
QWidget* detailCard(const QString& title, const QString& value, const QString& icon, ColorFn courseColor)
{
    auto* card = new QWidget;
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(17, 17, 17, 17);
    row->setSpacing(13);
    // The badge's background is a function too, which derives the 11 % tint from the course colour
    // whenever it is called. It holds its own copy of courseColor, as the parameter is gone once
    // this function returns.
    row->addWidget(new SymbolBadge(icon, 17, courseColor, QSize(42, 42), SymbolBadge::Shape::Circle,
                                   [courseColor] { return platform::withOpacity(courseColor(), 0.11); }));
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(new ThemedLabel(title.toUpper(), roundedTextFont(9, FontWeight::Bold, 1.1), &AppPalette::secondaryInk));
    auto* valueLabel = new ThemedLabel(value, roundedTextFont(16, FontWeight::Bold), &AppPalette::ink, true);
    // The object name uses the title as passed, not the upper-case form on screen: "Professor"
    // gives "detailValue:Professor".
    valueLabel->setObjectName(QStringLiteral("detailValue:") + title);
    column->addWidget(valueLabel);
    row->addLayout(column, 1);
    return card;
}

// Dark mode takes a thin white, light mode a thin accent. It is worked out on each call, so a
// divider follows the mode at its next repaint.
QColor faintLine()
{
    return AppPalette::isDarkMode() ? platform::srgb(1, 1, 1, 0.14) : platform::withOpacity(AppPalette::accent(), 0.19);
}

// A one-point line in the faint line colour.
class Divider : public QWidget {
public:
    Divider()
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), faintLine());
    }
};

}  // namespace

QString CourseDetailView::timeLabel(int minutes)
{
    // The leading :: is needed: without it the name would find this member first and the function
    // would call itself without end.
    return ::timeLabel(minutes);
}

CourseDetailView::CourseDetailView(const ScheduleEvent& event, platform::Binding<QList<TodoItem>> items,
                                   platform::Binding<QList<TodoTag>> tags, std::function<void()> onCompleted,
                                   std::function<void()> onClose, TodoListFactory makeTodoList, QWidget* parent)
    : QWidget(parent), m_event(event), m_items(std::move(items)), m_tags(std::move(tags)),
      m_onCompleted(std::move(onCompleted)), m_onClose(std::move(onClose)), m_makeTodoList(std::move(makeTodoList))
{
    setObjectName(QStringLiteral("CourseDetailView"));
    const CourseAccent accent = m_event.course.accent;
    // Captures the accent by value, not the view or a local reference, so widgets can keep the
    // function and call it long after the constructor has ended.
    const ColorFn courseColor = [accent] { return courseAccentColor(accent); };

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new CardColumn({}, 24, &AppPalette::card, CardShadow{platform::srgb(0, 0, 0, 0.05), 18, QPointF(0, 8)});
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(0);
    outer->addWidget(makePageScrollArea(content));

    column->addSpacing(18);
    // Calling an empty std::function throws, so a page made without a close callback has a back
    // button that does nothing.
    auto* bar = new BackTitleBar(tr("Course details"), tr("Back to schedule"), [this] {
        if (m_onClose)
            m_onClose();
    });
    m_back = bar->backButton();
    column->addWidget(bar);
    column->addSpacing(24);

    // Header card.
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("courseHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(18, 18, 18, 18);
    headerRow->setSpacing(16);
    headerRow->addWidget(new SymbolBadge(m_event.course.icon, 27, courseColor, QSize(62, 62), SymbolBadge::Shape::RoundedSquare,
                                         [courseColor] { return platform::withOpacity(courseColor(), 0.13); }, 19),
                         0, Qt::AlignVCenter);
    auto* headerText = new QVBoxLayout;
    headerText->setSpacing(5);
    headerText->addWidget(new ThemedLabel(m_event.course.code, roundedTextFont(12, FontWeight::Bold, 1.2), courseColor));
    headerText->addWidget(new ThemedLabel(m_event.course.title, roundedTextFont(23, FontWeight::Bold), &AppPalette::ink, true));
    headerText->addWidget(new ThemedLabel(m_event.course.department, roundedTextFont(12, FontWeight::Medium),
                                          &AppPalette::secondaryInk, true));
    headerRow->addLayout(headerText, 1);
    column->addWidget(header);
    // Two separate steps: the layout gives the header its place, addCard() has the column paint
    // the card behind it. A widget with only the first would stand without a surface.
    content->addCard(header);

    // Tab switch.
    column->addSpacing(20);
    auto* tabs = new RoundedPanel(18, &AppPalette::softTint);
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(4, 4, 4, 4);
    tabRow->setSpacing(4);
    auto* info = new TabButton(rawValue(CourseDetailPage::information), QStringLiteral("info.circle.fill"));
    info->setObjectName(QStringLiteral("tab:information"));
    auto* todo = new TabButton(rawValue(CourseDetailPage::todos), QStringLiteral("checkmark.circle.fill"));
    todo->setObjectName(QStringLiteral("tab:todos"));
    // Equal stretch factors share the row's width evenly between the tabs, whatever the lengths of
    // their titles.
    tabRow->addWidget(info, 1);
    tabRow->addWidget(todo, 1);
    m_infoTab = info;
    m_todoTab = todo;
    // A checkable button flips itself before clicked is sent, so a click on the selected tab would
    // switch it off; setPage() checks it again. The signal must be clicked and not toggled, since
    // setPage() itself changes the checked states and would then be entered again.
    connect(info, &QAbstractButton::clicked, this, [this] { setPage(CourseDetailPage::information); });
    connect(todo, &QAbstractButton::clicked, this, [this] { setPage(CourseDetailPage::todos); });
    column->addWidget(tabs);
    column->addSpacing(20);

    // Only the shown tab takes part in the layout: a hidden tab (the whole task list) must not
    // lend its height to the other one.
    m_pages[0] = information();
    m_pages[1] = todos();
    column->addWidget(m_pages[0]);
    column->addWidget(m_pages[1]);
    column->addSpacing(32);
    column->addStretch(1);

    // Without this first call both pages would show one under the other and neither tab would be
    // checked. It has to come after the tabs and pages are assigned.
    setPage(CourseDetailPage::information);
    repaintOnThemeChange(this);
}

// Builds the cards from top to bottom: professor, section, location, meeting times, description.
// It also sets m_maps as a side effect, which stays null when the location yields no link.
QWidget* CourseDetailView::information()
{
    const CourseAccent accent = m_event.course.accent;
    const ColorFn courseColor = [accent] { return courseAccentColor(accent); };
    // The cards' shadow reaches beyond them: the column paints it, with room at its sides.
    auto* cards = new CardColumn({}, 21, &AppPalette::card, CardShadow{platform::srgb(0, 0, 0, 0.035), 12, QPointF(0, 6)});
    cards->setObjectName(QStringLiteral("informationTab"));
    auto* column = new QVBoxLayout(cards);
    // A widget cannot paint outside its own rectangle, so the bottom margin leaves space within
    // the column for the last card's shadow, which is shifted 6 downwards.
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(16);
    // Keeps the two steps each card needs together. Capturing by reference is fine here because
    // the helper is used only before this method returns.
    const auto add = [&](QWidget* card) {
        column->addWidget(card);
        cards->addCard(card);
    };

    add(detailCard(tr("Professor"), coursedetail::professorText(m_event.option.instructor), QStringLiteral("person.fill"),
                   courseColor));
    // The section and the location come from the one meeting this page was opened for, while the
    // times card further down lists every meeting of the chosen option.
    add(detailCard(tr("Section"), m_event.meeting.sectionLabel, QStringLiteral("number"), courseColor));

    auto* location = new QWidget;
    auto* locationColumn = new QVBoxLayout(location);
    locationColumn->setContentsMargins(17, 17, 17, 17);
    locationColumn->setSpacing(12);
    locationColumn->addWidget(detailHeading(tr("Location"), QStringLiteral("mappin.and.ellipse"), courseColor));
    auto* room = new ThemedLabel(m_event.meeting.location, roundedTextFont(17, FontWeight::Bold), &AppPalette::ink, true);
    room->setObjectName(QStringLiteral("locationText"));
    locationColumn->addWidget(room);
    // The room text is shown in either case; only the button depends on a link being found. The
    // caller of mapsButton() must therefore allow for null.
    if (const std::optional<QUrl> url = coursedetail::mapsURL(m_event.meeting.location)) {
        auto* maps = new FilledButton(QStringLiteral("arrow.up.right.square"), tr("Open in Google Maps"),
                                      roundedTextFont(13, FontWeight::Bold), [] { return QColor(Qt::white); },
                                      &prominentFill, 14, QMargins(12, 12, 12, 12));
        maps->setObjectName(QStringLiteral("mapsLink"));
        // The click comes long after url has gone out of scope, so the lambda holds its own copy.
        const QUrl link = *url;
        // Only through the link opener, which refuses anything but a web address.
        connect(maps, &QAbstractButton::clicked, this, [link] { platform::openLink(link); });
        locationColumn->addWidget(maps);
        m_maps = maps;
    }
    add(location);

    auto* times = new QWidget;
    auto* timesColumn = new QVBoxLayout(times);
    timesColumn->setContentsMargins(17, 17, 17, 17);
    timesColumn->setSpacing(12);
    timesColumn->addWidget(detailHeading(tr("Meeting times"), QStringLiteral("clock.fill"), courseColor));
    const QList<CourseMeeting>& meetings = m_event.option.meetings;
    // One row per meeting, in the order the option stores them. With no meetings the card keeps
    // just its heading.
    for (qsizetype i = 0; i < meetings.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* dotBox = new QVBoxLayout;
        // The 5 at the top lowers the dot towards the middle of the first text line, and the
        // stretch below keeps it there when the text wraps and the row grows.
        dotBox->setContentsMargins(0, 5, 0, 0);
        // Radius 3.5 is half of the 7 wide square, which makes the panel a full circle.
        auto* dot = new RoundedPanel(3.5, courseColor);
        dot->setFixedSize(7, 7);
        dotBox->addWidget(dot);
        dotBox->addStretch(1);
        row->addLayout(dotBox);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        auto* day = new ThemedLabel(coursedetail::dayText(meetings[i].weekday), roundedTextFont(13, FontWeight::Bold), &AppPalette::ink);
        day->setObjectName(QStringLiteral("meetingDay"));
        text->addWidget(day);
        auto* when = new ThemedLabel(coursedetail::timesAndRoomText(meetings[i]), roundedTextFont(12, FontWeight::Medium),
                                     &AppPalette::secondaryInk, true);
        when->setObjectName(QStringLiteral("meetingTimes"));
        text->addWidget(when);
        // The row is top-aligned: height to spare stays below the two lines, never between them.
        text->addStretch(1);
        row->addLayout(text, 1);
        timesColumn->addLayout(row);
        // Lines go between rows only: three meetings get two dividers, a single one gets none.
        if (i < meetings.size() - 1) {
            auto* divider = new Divider;
            divider->setObjectName(QStringLiteral("meetingDivider"));
            timesColumn->addWidget(divider);
        }
    }
    add(times);

    auto* description = new QWidget;
    auto* descriptionColumn = new QVBoxLayout(description);
    descriptionColumn->setContentsMargins(17, 17, 17, 17);
    descriptionColumn->setSpacing(10);
    descriptionColumn->addWidget(detailHeading(tr("Description"), QStringLiteral("text.alignleft"), courseColor));
    descriptionColumn->addWidget(new ThemedLabel(coursedetail::descriptionText(m_event.course), roundedTextFont(14, FontWeight::Medium),
                                                 &AppPalette::secondaryInk, true));
    add(description);
    return cards;
}

// Runs once, from the constructor. A widget from the factory goes straight into the layout, which
// becomes its parent, and into m_pages[1], which setPage() uses without a check: the factory must
// return a widget, and one that is not deleted while the view lives.
QWidget* CourseDetailView::todos()
{
    // The course is passed twice: as the only entry in the list of courses on offer, and as the
    // one the list is scoped to.
    if (m_makeTodoList)
        return m_makeTodoList(m_items, m_tags, {m_event.course}, m_event.course, m_onCompleted);
    // Until the to-do list is part of the program, the tab says where the course's tasks will be.
    auto* placeholder = new QWidget;
    placeholder->setObjectName(QStringLiteral("todosPlaceholder"));
    auto* column = new QVBoxLayout(placeholder);
    column->setContentsMargins(0, 0, 0, 0);
    auto* panel = new RoundedPanel(21, &AppPalette::card);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(24, 24, 24, 24);
    inner->setSpacing(9);
    inner->addWidget(new SymbolBadge(QStringLiteral("checkmark.circle.fill"), 27, &AppPalette::blue, QSize(34, 34)), 0, Qt::AlignHCenter);
    auto* title = new ThemedLabel(tr("To-dos for %1").arg(m_event.course.code), roundedTextFont(15, FontWeight::Bold), &AppPalette::ink, true);
    title->setAlignment(Qt::AlignHCenter);
    inner->addWidget(title);
    auto* detail = new ThemedLabel(tr("The course's tasks will be listed here."), roundedTextFont(12, FontWeight::Medium),
                                   &AppPalette::secondaryInk, true);
    detail->setAlignment(Qt::AlignHCenter);
    inner->addWidget(detail);
    column->addWidget(panel);
    column->addStretch(1);
    return placeholder;
}

// The single place where the shown page changes, for clicks and callers alike. Calling it with the
// current page again leaves the same state.
void CourseDetailView::setPage(CourseDetailPage page)
{
    m_page = page;
    m_infoTab->setChecked(page == CourseDetailPage::information);
    m_todoTab->setChecked(page == CourseDetailPage::todos);
    // The description puts the selection into words for assistive technology; the tab left behind
    // gets an empty one, so that it no longer reads as selected.
    m_infoTab->setAccessibleDescription(page == CourseDetailPage::information ? tr("Selected") : QString());
    m_todoTab->setAccessibleDescription(page == CourseDetailPage::todos ? tr("Selected") : QString());
    // For to-dos shown is 1, so page 0 is hidden and page 1 shown. Hiding comes first so that the
    // layout does not have both at once, which would briefly add their heights.
    const int shown = page == CourseDetailPage::information ? 0 : 1;
    m_pages[1 - shown]->hide();
    m_pages[shown]->show();
}

QAbstractButton* CourseDetailView::tabButton(CourseDetailPage page) const
{
    return page == CourseDetailPage::information ? m_infoTab : m_todoTab;
}

// Fills the whole view with the canvas colour, behind the child widgets. The colour is read here,
// and the constructor's repaintOnThemeChange() brings the view back here when the theme changes.
void CourseDetailView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppPalette::canvas());
}
