/*
 * Builds widget trees for the grade screens from plain values and callbacks, and stacks them into
 * sections that can be replaced one at a time. Small pieces such as symbolLabel, gradeCaption and
 * ScoreRow are composed into whole cards by scoreListCard, gradeSummaryCard and
 * assessmentListCard. Data goes in once, when a piece is built, so a changed value shows up only
 * when its section is built again; SectionStack decides that by comparing signature strings. User
 * actions travel the other way through the std::function callbacks. Colours are passed as
 * functions, so a theme change needs no rebuild.
 */
#include "grades/views/grade_blocks.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "catalog/app_theme.h"
#include "grades/model/grade_number.h"
#include "grades/model/grade_page_rules.h"
#include "kit/menu_text.h"
#include "kit/focus_order.h"
#include "kit/themed_widgets.h"
#include "kit/tints.h"
#include "platform/ui/colors.h"
#include "platform/ui/symbols.h"

using platform::FontWeight;
using platform::withOpacity;

namespace {

// The same in light and dark mode, because it is meant for text and tiles that sit on a coloured
// fill rather than on the theme's card colour.
QColor white(double opacity = 1)
{
    return platform::srgb(1, 1, 1, opacity);
}

// Opacities come light first, then dark: byMode(0.09, 0.16, blue) gives 16 % blue in dark mode.
// The mode is read at the time of the call, so call this from inside a colour function; a stored
// result would keep the old theme's opacity.
QColor byMode(double light, double dark, const QColor& color)
{
    return withOpacity(color, AppPalette::isDarkMode() ? dark : light);
}

} // namespace

QColor gradeCourseTint(SupportedGradeCourse course)
{
    // There is no default case, which lets a compiler warn when a course is added to the enum
    // without a tint here. Until it gets one, such a course falls through to the accent below.
    switch (course) {
    case SupportedGradeCourse::cs35:
        return AppPalette::plum();
    case SupportedGradeCourse::math27:
        return AppPalette::blue();
    case SupportedGradeCourse::econ001:
        return AppPalette::green();
    case SupportedGradeCourse::phil001t:
        break;
    }
    return AppPalette::accent();
}

QWidget* symbolLabel(
    const QString& symbol, const QString& text, const QFont& font, ColorFn color, bool wraps, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // QFont::pixelSize() is -1 for a font that was set in points, so the point size stands in for
    // it then. The symbol and its box are both scaled from this one figure.
    const double points = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    // The box is 1.3 times the text size, cut to whole pixels: text of 12 gives 15.6, so 15 by 15.
    // The icon must take its copy of `color` here, before the label below moves it away.
    auto* icon = new SymbolBadge(symbol, symbolPointsBesideText(points), color,
        QSize(int(points * 1.3), int(points * 1.3)), SymbolBadge::Shape::None, {}, 0, box);
    auto* label = new ThemedLabel(text, font, std::move(color), wraps, box);
    // Beside wrapping text the icon stays level with the first line; centred, it would drift down
    // as the text grows to more lines.
    row->addWidget(icon, 0, wraps ? Qt::AlignTop : Qt::AlignVCenter);
    row->addWidget(label, 1);
    return box;
}

QWidget* courseHeadingView(SupportedGradeCourse course, const QString& eyebrow, const QString& title,
    const QString& detail, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("courseHeading"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    // The tint function captures the course rather than a colour, so gradeCourseTint is asked
    // again at each call and the tile follows the theme. The symbol on it stays white.
    auto* tile = new SymbolBadge(
        gradeCourseSymbolName(course), 22, [] { return white(); }, QSize(52, 52),
        SymbolBadge::Shape::RoundedSquare, [course] { return gradeCourseTint(course); }, 16, box);
    row->addWidget(tile, 0, Qt::AlignTop);
    // This layout has no parent until addLayout hands it to the row, so the labels are given `box`
    // as their parent explicitly.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(
        new ThemedLabel(eyebrow, roundedTextFont(10, FontWeight::Bold, 1), &AppPalette::accent, false, box));
    auto* titleLabel
        = new ThemedLabel(title, roundedTextFont(21, FontWeight::Bold), &AppPalette::ink, true, box);
    titleLabel->setObjectName(QStringLiteral("courseTitle"));
    texts->addWidget(titleLabel);
    texts->addWidget(new ThemedLabel(
        detail, roundedTextFont(12, FontWeight::Medium), &AppPalette::secondaryInk, true, box));
    row->addLayout(texts, 1);
    return box;
}

// The stack is installed as the card's own layout, so callers add content through stack() and must
// not set another layout on the card. Widgets put into it become children of the card and are
// deleted with it.
GradeCard::GradeCard(int spacing, QWidget* parent, double cornerRadius, int padding)
    : RoundedPanel(cornerRadius, &AppPalette::card, parent)
    , m_stack(new QVBoxLayout(this))
{
    setOutline(&strokeTint);
    m_stack->setContentsMargins(padding, padding, padding, padding);
    m_stack->setSpacing(spacing);
}

QWidget* summaryMetric(const QString& value, const QString& label, const QString& icon, QWidget* parent)
{
    auto* tile = new RoundedPanel(
        14, [] { return white(0.13); }, parent);
    tile->setObjectName(QStringLiteral("summaryMetric"));
    // The tile is named as one unit, label before value, so that assistive tools can announce the
    // figure together with what it measures.
    tile->setAccessibleName(label + QStringLiteral(": ") + value);
    auto* stack = new QVBoxLayout(tile);
    stack->setContentsMargins(4, 11, 4, 11);
    stack->setSpacing(5);
    stack->addWidget(new SymbolBadge(
                         icon, symbolPointsBesideText(12), [] { return white(); }, QSize(16, 16),
                         SymbolBadge::Shape::None, {}, 0, tile),
        0, Qt::AlignHCenter);
    // The value may shrink to 0.65 of its size, from 14 down to about 9.1, so a long figure still
    // fits a narrow tile. The caption below passes 1 for the same factor.
    auto* valueLabel = new FittingLabel(
        value, roundedTextFont(14, FontWeight::Bold), [] { return white(); }, 0.65, Qt::AlignHCenter, tile);
    valueLabel->setObjectName(QStringLiteral("metricValue"));
    stack->addWidget(valueLabel);
    auto* caption = new FittingLabel(
        label, roundedTextFont(8, FontWeight::Bold, 0.6), [] { return white(0.72); }, 1, Qt::AlignHCenter,
        tile);
    stack->addWidget(caption);
    // Tiles share the width of their row but keep the height of their content, so spare vertical
    // room does not stretch them.
    tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return tile;
}

QWidget* remainingMetric(double value, const QString& suffix, bool isComplete, QWidget* parent)
{
    auto* tile = new RoundedPanel(14, &AppPalette::softTint, parent);
    tile->setObjectName(QStringLiteral("remainingMetric"));
    // When isComplete is set, `value` is ignored: both the visible figure and the accessible name
    // carry the tick. The caller decides completeness; nothing here compares the value with zero.
    const QString figure = isComplete ? QStringLiteral("\u2713") : gradeNumber(value);
    tile->setAccessibleName(suffix + QStringLiteral(": ") + figure);
    auto* stack = new QVBoxLayout(tile);
    stack->setContentsMargins(4, 10, 4, 10);
    stack->setSpacing(3);
    auto* number = new ThemedLabel(figure, roundedTextFont(18, FontWeight::Bold),
        isComplete ? ColorFn(&AppPalette::green) : ColorFn(&AppPalette::ink), false, tile);
    number->setObjectName(QStringLiteral("remainingFigure"));
    number->setAlignment(Qt::AlignCenter);
    stack->addWidget(number);
    auto* caption = new ThemedLabel(
        suffix, roundedTextFont(8, FontWeight::Bold, 0.5), &AppPalette::secondaryInk, false, tile);
    caption->setAlignment(Qt::AlignCenter);
    stack->addWidget(caption);
    tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return tile;
}

QWidget* targetProgressRow(const QString& label, double value, double target, ColorFn color, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("targetProgressRow"));
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(5);
    auto* header = new QHBoxLayout;
    const QFont font = roundedTextFont(10, FontWeight::Bold);
    header->addWidget(new ThemedLabel(label, font, &AppPalette::secondaryInk, false, box));
    header->addStretch(1);
    // The text shows the value and target as given, while the bar gets its fraction from
    // targetProgressFraction. Any limiting of the bar therefore does not alter the figures.
    auto* figures = new ThemedLabel(gradeNumber(value) + QStringLiteral(" / ") + gradeNumber(target), font,
        &AppPalette::secondaryInk, false, box);
    figures->setObjectName(QStringLiteral("progressFigures"));
    header->addWidget(figures);
    stack->addLayout(header);
    auto* bar = new ProgressCapsule(&AppPalette::softTint, std::move(color), box);
    bar->setObjectName(QStringLiteral("progressBar"));
    bar->setFraction(targetProgressFraction(value, target));
    stack->addWidget(bar);
    return box;
}

// Both callbacks may be empty, in which case the matching action does nothing. The entry's name
// and percentage are copied into labels here, so a changed score needs a new row.
ScoreRow::ScoreRow(const GradeScoreEntry& score, const std::optional<QString>& badge,
    std::function<void()> onEdit, std::function<void()> onDelete, QWidget* parent)
    : ClickablePanel(15, &AppPalette::softTint, parent)
{
    setObjectName(QStringLiteral("scoreRow"));
    const QString percent = gradeNumber(score.percentage) + QStringLiteral("%");
    // The badge is part of the spoken name, so that a dropped score is recognisable without seeing
    // the dimming: for example "Lab 2, 85%, DROPPED".
    setAccessibleName(
        score.name + QStringLiteral(", ") + percent + (badge ? QStringLiteral(", ") + *badge : QString()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(11, 11, 11, 11);
    row->setSpacing(11);
    row->addWidget(new SymbolBadge(
        QStringLiteral("percent"), 12, &AppPalette::accent, QSize(32, 32), SymbolBadge::Shape::RoundedSquare,
        [] { return withOpacity(AppPalette::accent(), 0.1); }, 10, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name
        = new ThemedLabel(score.name, roundedTextFont(13, FontWeight::Bold), &AppPalette::ink, true, this);
    name->setObjectName(QStringLiteral("scoreName"));
    texts->addWidget(name);
    if (badge) {
        auto* badgeLabel = new ThemedLabel(
            *badge, roundedTextFont(8, FontWeight::Bold, 0.7), &AppPalette::warning, false, this);
        badgeLabel->setObjectName(QStringLiteral("scoreBadge"));
        texts->addWidget(badgeLabel);
    }
    row->addLayout(texts, 1);
    auto* value
        = new ThemedLabel(percent, roundedTextFont(14, FontWeight::Bold), &AppPalette::ink, false, this);
    value->setObjectName(QStringLiteral("scorePercentage"));
    row->addWidget(value);

    // The menu is a child of the row and is built once, then reused each time the button is
    // clicked. It is deleted along with the row.
    m_menu = new QMenu(this);
    QAction* edit = addLiteralAction(m_menu, tr("Edit"));
    edit->setObjectName(QStringLiteral("editAction"));
    QAction* remove = addLiteralAction(m_menu, tr("Delete"));
    remove->setObjectName(QStringLiteral("deleteAction"));
    // The destructive item carries its symbol in the warning colour.
    const auto applyIcons = [edit, remove] {
        edit->setIcon(platform::symbolIcon(QStringLiteral("pencil"), AppPalette::ink(), 16));
        remove->setIcon(platform::symbolIcon(QStringLiteral("trash"), AppPalette::warning(), 16));
    };
    applyIcons();
    onThemeChange(this, applyIcons);
    auto* button = new CircleSymbolButton(
        QStringLiteral("ellipsis"), 13, &AppPalette::secondaryInk, [] { return QColor(Qt::transparent); }, 30,
        this);
    button->setObjectName(QStringLiteral("scoreMenuButton"));
    button->setAccessibleName(tr("More actions for %1").arg(score.name));
    m_menuButton = button;
    row->addWidget(button);
    connect(button, &QAbstractButton::clicked, this,
        [this, button] { popUpMenuBelow(m_menu, button); });
    // This handler copies onEdit because the row's own click handler further down needs it too.
    // That later one moves it, so it has to stay last; in the reverse order the menu's Edit could
    // be left with an empty function and silently do nothing.
    connect(edit, &QAction::triggered, this, [onEdit] {
        if (onEdit)
            onEdit();
    });
    connect(remove, &QAction::triggered, this, [onDelete] {
        if (onDelete)
            onDelete();
    });
    // Clicking the row runs the same callback as the Edit action, so the two ways of editing
    // cannot differ.
    connect(this, &ClickablePanel::clicked, this, [onEdit = std::move(onEdit)] {
        if (onEdit)
            onEdit();
    });
    // Menu colours follow the theme like the rest of the row.
    const auto applyMenuColors = [this] {
        QPalette pal = m_menu->palette();
        pal.setColor(QPalette::Window, AppPalette::card());
        pal.setColor(QPalette::WindowText, AppPalette::ink());
        pal.setColor(QPalette::Text, AppPalette::ink());
        pal.setColor(QPalette::ButtonText, AppPalette::ink());
        m_menu->setPalette(pal);
    };
    applyMenuColors();
    onThemeChange(this, applyMenuColors);
}

// QWidget::actions() lists actions in the order they were added, so index 0 is Edit and index 1 is
// Delete. Callers that pick by index depend on the order in the constructor.
QList<QAction*> ScoreRow::menuActions() const
{
    return m_menu->actions();
}

QWidget* gradeEmptyState(const QString& icon, const QString& title, const QString& detail, QWidget* parent)
{
    auto* panel = new RoundedPanel(16, &AppPalette::softTint, parent);
    panel->setObjectName(QStringLiteral("gradeEmptyState"));
    auto* stack = new QVBoxLayout(panel);
    stack->setContentsMargins(14, 20, 14, 20);
    stack->setSpacing(7);
    stack->addWidget(
        new SymbolBadge(icon, 21, &AppPalette::accent, QSize(26, 26), SymbolBadge::Shape::None, {}, 0, panel),
        0, Qt::AlignHCenter);
    auto* titleLabel
        = new ThemedLabel(title, roundedTextFont(13, FontWeight::Bold), &AppPalette::ink, true, panel);
    titleLabel->setAlignment(Qt::AlignCenter);
    stack->addWidget(titleLabel);
    auto* detailLabel = new ThemedLabel(
        detail, roundedTextFont(10, FontWeight::Medium), &AppPalette::secondaryInk, true, panel);
    detailLabel->setAlignment(Qt::AlignCenter);
    stack->addWidget(detailLabel);
    return panel;
}

QWidget* availabilityNotice(const QString& course, QWidget* parent)
{
    // The outer holder takes the full width of the page, while the coloured box inside it can be
    // narrower.
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("availabilityNotice"));
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* box = new RoundedPanel(
        17, [] { return byMode(0.09, 0.16, AppPalette::blue()); }, holder);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(14, 14, 14, 14);
    const QString text = QObject::tr(
        "%1 is not in your current timetable, but you can still use this tracker and your entries will "
        "remain saved on this device.")
                             .arg(course);
    inner->addWidget(symbolLabel(QStringLiteral("info.circle.fill"), text,
        roundedTextFont(12, FontWeight::Medium), &AppPalette::secondaryInk, true, box));
    box->setAccessibleName(text);
    row->addWidget(box);
    // A stretch item is expanding even with factor 0. It takes the width left over, so a box whose
    // size policy does not expand stays at its preferred width.
    row->addStretch(0);
    return holder;
}

QWidget* additionalGradeNotice(const QString& symbol, const QString& text, ColorFn tint, QWidget* parent)
{
    // `tint` is moved into the colour function and called from there together with byMode, so both
    // the hue and the opacity follow the theme.
    auto* box = new RoundedPanel(
        17, [tint = std::move(tint)] { return byMode(0.16, 0.14, tint()); }, parent);
    box->setObjectName(QStringLiteral("gradeNotice"));
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(14, 14, 14, 14);
    inner->addWidget(symbolLabel(
        symbol, text, roundedTextFont(11, FontWeight::Medium), &AppPalette::secondaryInk, true, box));
    return box;
}

QAbstractButton* gradeAddButton(QWidget* parent)
{
    // Free functions have no tr() of their own, so these strings belong to the "QObject"
    // translation context, while those passed to QCoreApplication::translate here belong to
    // "GradeBlocks". Moving a string from one to the other loses its translation until the
    // catalogue is updated.
    auto* button = new FilledButton(
        QStringLiteral("plus"), QObject::tr("Add"), roundedTextFont(12, FontWeight::Bold),
        [] { return white(); }, &prominentFill, 17, QMargins(12, 9, 12, 9), parent);
    button->setObjectName(QStringLiteral("addButton"));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The size is frozen from the hint of the finished button, so this must come after the text,
    // font and margins are set. Changing the text later would not resize it.
    button->setFixedSize(button->sizeHint());
    return button;
}

QAbstractButton* gradeResetButton(const QString& text, QWidget* parent)
{
    // The side margins are 0 because the width is expected to come from the layout around the
    // button; only the 13 above and below shape it.
    auto* button = new FilledButton(
        QStringLiteral("arrow.counterclockwise"), text, roundedTextFont(13, FontWeight::Bold),
        &AppPalette::warning, [] { return withOpacity(AppPalette::warning(), 0.1); }, 16,
        QMargins(0, 13, 0, 13), parent);
    button->setObjectName(QStringLiteral("resetButton"));
    return button;
}

// Blocks in a nested event loop until the user answers. It only asks: the caller does the
// resetting when the result is true.
bool confirmGradeReset(QWidget* parent, const QString& title, const QString& message)
{
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("resetConfirmation"));
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(title);
    box.setText(title);
    box.setInformativeText(message);
    QPushButton* reset = box.addButton(QObject::tr("Reset grades"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so Enter with the initial focus, Escape
    // and closing the window all end in false. Only a deliberate press of the reset button gives
    // true.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // The result is judged by button identity because exec() returns an opaque value for custom
    // buttons. `reset` belongs to `box`, so the comparison has to happen while the box still
    // exists.
    return box.clickedButton() == reset;
}

QWidget* gradeDivider(QWidget* parent)
{
    // A rule rather than a one-point panel: a panel insets its outline by half a point on each
    // side, which leaves nothing to fill at one point of height.
    auto* line = new Rule(&strokeTint, parent);
    line->setObjectName(QStringLiteral("gradeDivider"));
    return line;
}

QWidget* weightRowText(const QString& title, const QString& detail, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    stack->addWidget(
        new ThemedLabel(title, roundedTextFont(13, FontWeight::Bold), &AppPalette::ink, true, box));
    stack->addWidget(new ThemedLabel(
        detail, roundedTextFont(10, FontWeight::Medium), &AppPalette::secondaryInk, true, box));
    return box;
}

ClickablePanel* additionalAssessmentRow(const QString& title, const QString& detail, const QString& icon,
    ColorFn color, std::optional<double> score, std::function<void()> action, QWidget* parent)
{
    auto* row = new ClickablePanel(
        12, [] { return QColor(Qt::transparent); }, parent);
    row->setObjectName(QStringLiteral("assessmentRow"));
    // This tests whether a score is present, not its value: an entered 0 is shown as a percentage,
    // and only a missing score invites the user to add one.
    const QString scoreText = score ? gradeNumber(*score) + QStringLiteral("%") : QObject::tr("Add score");
    row->setAccessibleName(title + QStringLiteral(", ") + scoreText);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // `color` is used plain for the symbol and again, captured by copy, for the faint tile behind
    // it, at 10 % in light mode and 16 % in dark mode.
    layout->addWidget(new SymbolBadge(
        icon, 15, color, QSize(38, 38), SymbolBadge::Shape::RoundedSquare,
        [color] { return byMode(0.10, 0.16, color()); }, 11, row));
    layout->addWidget(weightRowText(title, detail, row), 1);
    auto* value = score
        ? new ThemedLabel(scoreText, roundedTextFont(14, FontWeight::Bold), &AppPalette::ink, false, row)
        : new ThemedLabel(scoreText, roundedTextFont(11, FontWeight::Bold), &AppPalette::accent, false, row);
    value->setObjectName(QStringLiteral("assessmentScore"));
    layout->addWidget(value);
    layout->addWidget(new SymbolBadge(QStringLiteral("chevron.right"), 9, &AppPalette::secondaryInk,
        QSize(12, 12), SymbolBadge::Shape::None, {}, 0, row));
    // The row is also the receiver, so the connection and the captured action go away with it. An
    // empty action is allowed and makes the click do nothing.
    QObject::connect(row, &ClickablePanel::clicked, row, [action = std::move(action)] {
        if (action)
            action();
    });
    return row;
}

ThemedLabel* gradeCaption(const QString& text, double tracking, QWidget* parent)
{
    // The text is passed on as it is, without a change of case here, so supply it already
    // translated and in the case wanted.
    return new ThemedLabel(
        text, roundedTextFont(11, FontWeight::Bold, tracking), &AppPalette::secondaryInk, false, parent);
}

QWidget* gradeSummaryCard(const QString& badgeText, const QString& badgeCaption, const QString& headline,
    double headlineSize, const QString& detail, const QList<GradeSummaryMetric>& metrics,
    std::function<QList<QColor>()> colors, double lightShadow, double darkShadow, QWidget* parent)
{
    // The gradient and its shadow each keep a copy of `colors` and call it for themselves, so what
    // it captures must stay valid for as long as the card lives.
    auto* card = new GradientPanel(
        26, colors,
        [colors, lightShadow, darkShadow]() -> std::optional<CardShadow> {
            const QList<QColor> c = colors();
            // first() must not be called on an empty list, so a card without colours gets no
            // shadow at all.
            if (c.isEmpty())
                return std::nullopt;
            return CardShadow { withOpacity(c.first(), AppPalette::isDarkMode() ? darkShadow : lightShadow),
                20, QPointF(0, 9) };
        },
        parent);
    card->setObjectName(QStringLiteral("gradeSummary"));
    // The caption in sentence case: read aloud, capitals may be spelled out.
    const QString caption = badgeCaption.left(1) + badgeCaption.mid(1).toLower();
    // gradeSummaryText reads this property back by name, so the key must match in both places. The
    // three values go into a single arg() call, which fills all places at once; a "%" followed by
    // a digit inside one value is then not taken for a placeholder.
    card->setProperty("summaryText", QStringLiteral("%1 %2, %3").arg(caption, headline, badgeText));
    auto* outer = new QVBoxLayout(card);
    // The margins the panel came with are read first, then cleared and added to the layout's own:
    // a left margin of 20 would become 20 + 18 = 38. Without the clearing they would count twice,
    // since a layout already works inside its widget's contents margins.
    const QMargins room = card->contentsMargins();
    card->setContentsMargins(0, 0, 0, 0);
    outer->setContentsMargins(room.left() + 18, room.top() + 18, room.right() + 18, room.bottom() + 18);
    outer->setSpacing(17);

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    auto* badge = new RoundedPanel(
        25, [] { return white(0.16); }, card);
    badge->setFixedSize(100, 100);
    auto* badgeStack = new QVBoxLayout(badge);
    badgeStack->setContentsMargins(4, 8, 4, 8);
    badgeStack->setSpacing(2);
    // The badge has a fixed size of 100 by 100, so longer text has to shrink instead: from 42 down
    // to 0.6 of that, about 25.
    auto* letter = new FittingLabel(
        badgeText, roundedTextFont(42, FontWeight::Black), [] { return white(); }, 0.6, Qt::AlignHCenter,
        badge);
    letter->setObjectName(QStringLiteral("summaryBadge"));
    badgeStack->addStretch(1);
    badgeStack->addWidget(letter);
    auto* badgeLabel = new ThemedLabel(
        badgeCaption, roundedTextFont(9, FontWeight::Bold, 1.2), [] { return white(0.72); }, false, badge);
    badgeLabel->setAlignment(Qt::AlignCenter);
    badgeStack->addWidget(badgeLabel);
    badgeStack->addStretch(1);
    top->addWidget(badge, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(7);
    // Equal stretches above and below keep the texts vertically centred beside the badge when they
    // are shorter than it.
    texts->addStretch(1);
    auto* headlineLabel = new ThemedLabel(
        headline, roundedTextFont(headlineSize, FontWeight::Bold), [] { return white(); }, true, card);
    headlineLabel->setObjectName(QStringLiteral("summaryHeadline"));
    texts->addWidget(headlineLabel);
    texts->addWidget(new ThemedLabel(
        detail, roundedTextFont(12, FontWeight::Medium), [] { return white(0.8); }, true, card));
    texts->addStretch(1);
    top->addLayout(texts, 1);
    outer->addLayout(top);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(9);
    // An equal stretch factor of 1 lets the tiles share the card's width, however many metrics the
    // course supplies.
    for (const GradeSummaryMetric& metric : metrics)
        tiles->addWidget(summaryMetric(metric.value, metric.label, metric.icon, card), 1);
    outer->addLayout(tiles);
    return card;
}

SectionStack::SectionStack(int spacing, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
}

// The signature must cover everything `build` puts on screen, callbacks' captured values included;
// whatever it leaves out stays stale until something else changes it. `build` runs at once, at
// most one time per call, and may return null for a section that has nothing to show.
void SectionStack::setSection(int index, const QString& signature, const std::function<QWidget*()>& build)
{
    // Sections may be set in any order. Setting index 3 first creates entries 0 to 3, and the
    // skipped ones stay unbuilt and take no place in the layout.
    while (m_entries.size() <= index)
        m_entries.append(Entry {});
    // This reference must stay valid across build(), so `build` must not call setSection on the
    // same stack: appending entries can move them in memory.
    Entry& entry = m_entries[index];
    // The `built` flag tells a new entry from one built with an empty signature. It also means a
    // section that returned null is not built again while its signature stays the same.
    if (entry.built && entry.signature == signature)
        return;
    QWidget* next = build();
    // Position among the sections that exist before this one.
    int position = 0;
    // The layout holds only sections that have a widget, so the index alone is not the place to
    // insert at. With sections 0 and 2 shown and 1 empty, section 3 goes to position 2.
    for (int i = 0; i < index; ++i)
        position += m_entries[i].widget ? 1 : 0;
    if (entry.widget) {
        m_layout->removeWidget(entry.widget);
        entry.widget->hide();
        // Deletion waits for the event loop because the rebuild may have been started by a widget
        // inside the old section, such as a row's Delete action, whose signal is still being
        // handled. Hiding it first takes it off the screen at once.
        entry.widget->deleteLater();
    }
    entry.widget = next;
    entry.signature = signature;
    entry.built = true;
    if (next) {
        // Changing a widget's parent hides it in Qt, so it is shown only after it has been given
        // its parent and its place in the layout.
        next->setParent(this);
        m_layout->insertWidget(position, next);
        showInParent(next);
        // A section made anew among others would otherwise come last to a screen reader (before
        // others) or last in the window's Tab chain (after the controls above the page).
        if (m_layout->count() > 1)
            FocusOrder::orderAsLaidOut(this);
    }
}

// Null means either that the index has not been reached yet or that the section has nothing to
// show. Do not keep the pointer across a setSection call, which may replace the widget.
QWidget* SectionStack::section(int index) const
{
    return index < m_entries.size() ? m_entries[index].widget : nullptr;
}

QVBoxLayout* droppableScoreList(const QList<GradeScoreEntry>& scores, const QSet<QUuid>& dropped,
    std::function<void(const GradeScoreEntry&)> onEdit, std::function<void(const QUuid&)> onDelete, QWidget* parent)
{
    // The layout is returned without a parent, so the caller has to add it to another one. The
    // rows themselves belong to `parent` from the start.
    auto* list = new QVBoxLayout;
    list->setSpacing(9);
    for (const GradeScoreEntry& entry : scores) {
        const bool isDropped = dropped.contains(entry.id);
        // Each row captures its own copy of the entry, or just its id for deleting, so `scores`
        // need not outlive this call. ScoreRow's check for empty callbacks sees only these
        // wrappers, so onEdit and onDelete must themselves be set: calling an empty std::function
        // throws.
        auto* row = new ScoreRow(
            entry, isDropped ? std::optional<QString>(QCoreApplication::translate("GradeBlocks", "DROPPED")) : std::nullopt,
            [onEdit, entry] { onEdit(entry); }, [onDelete, id = entry.id] { onDelete(id); }, parent);
        if (isDropped) {
            // One effect per dropped row is needed, because a QGraphicsEffect can serve only one
            // widget at a time. The row takes ownership of it.
            auto* dim = new QGraphicsOpacityEffect(row);
            dim->setOpacity(0.66);
            row->setGraphicsEffect(dim);
        }
        row->setProperty("dropped", isDropped);
        list->addWidget(row);
    }
    return list;
}

QString gradeSummaryText(const QWidget* card)
{
    // A widget that was not made by gradeSummaryCard lacks the property and yields an empty
    // string. The pointer itself must not be null.
    return card->property("summaryText").toString();
}

QWidget* estimateSummaryCard(const QString& letter, std::optional<double> estimate, const QString& detail,
    const QList<GradeSummaryMetric>& metrics, std::function<QList<QColor>()> colors, QWidget* parent)
{
    // An estimate of 0 still counts as an estimate and is shown as a percentage; only a missing
    // one gives the "No scores yet" headline. The last two figures are the shadow's opacity, 0.2
    // in light mode and 0.16 in dark mode.
    return gradeSummaryCard(letter, QCoreApplication::translate("GradeBlocks", "ESTIMATE"),
        estimate ? gradeNumber(*estimate) + QStringLiteral("%")
                 : QCoreApplication::translate("GradeBlocks", "No scores yet"),
        24, detail, metrics, std::move(colors), 0.2, 0.16, parent);
}

QWidget* scoreListCard(const ScoreListCardContent& content, QWidget* parent)
{
    auto* card = new GradeCard(14, parent);
    card->setObjectName(content.objectName);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(gradeCaption(content.caption, 1, card));
    auto* line = new ThemedLabel(content.averageLine, roundedTextFont(15, FontWeight::Bold), &AppPalette::ink, true, card);
    line->setObjectName(content.averageLineName);
    titles->addWidget(line);
    header->addLayout(titles, 1);
    auto* add = gradeAddButton(card);
    // The callback is copied out of `content`, which may be a temporary. It is called without a
    // check, so onAdd must be set.
    QObject::connect(add, &QAbstractButton::clicked, card, [onAdd = content.onAdd] { onAdd(); });
    header->addWidget(add, 0, Qt::AlignVCenter);
    card->stack()->addLayout(header);

    // The two branches add different things: the empty state is a widget, the score list a layout
    // whose rows already have the card as their parent.
    if (content.scores.isEmpty())
        card->stack()->addWidget(gradeEmptyState(content.emptySymbol, content.emptyTitle, content.emptyDetail, card));
    else
        card->stack()->addLayout(droppableScoreList(content.scores, content.dropped, content.onEdit, content.onDelete, card));
    card->stack()->addWidget(symbolLabel(content.footnoteSymbol, content.footnote, roundedTextFont(10, FontWeight::Medium),
        &AppPalette::secondaryInk, true, card));
    return card;
}

QString gradeComponentDetail(const GradeComponentLook& look)
{
    // The date is decoded as UTF-8, so it may hold any character, whereas assessmentListCard reads
    // the icon name as Latin-1. Both are copied into a QString here or there, so the result does
    // not point into `look`.
    return gradeNumber(look.weight) + QStringLiteral("% · ") + QString::fromUtf8(look.date);
}

QWidget* assessmentListCard(const QString& caption, ColorFn color, const QList<AssessmentRowContent>& rows, QWidget* parent)
{
    auto* card = new GradeCard(13, parent);
    card->setObjectName(QStringLiteral("assessmentsCard"));
    card->stack()->addWidget(gradeCaption(caption, 1, card));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const AssessmentRowContent& row = rows[i];
        card->stack()->addWidget(additionalAssessmentRow(row.title, gradeComponentDetail(row.look),
            QString::fromLatin1(row.look.icon), color, row.score, row.action, card));
        // A divider goes between rows but not after the last: three rows get dividers after 0 and
        // 1. The index is signed, so size() - 1 would be -1 for an empty list rather than a huge
        // number.
        if (i < rows.size() - 1)
            card->stack()->addWidget(gradeDivider(card));
    }
    return card;
}

QString gradeSignature(std::optional<double> value)
{
    // Seventeen significant digits are enough to tell any two different doubles apart, so even a
    // tiny edit changes the signature and triggers a rebuild. A missing value gives "-", which no
    // number produces, so it stays distinct from 0.
    return value ? QString::number(*value, 'g', 17) : QStringLiteral("-");
}
