/*
 * Builds the scrolling page that explains to the user how timetables are ranked. The constructor
 * lays out a header, an introduction, a card with the current settings, the step cards with a
 * formula card among them, and a footnote, all in one column inside a scroll area. Cards are plain
 * framed widgets that must also be registered with the column, which paints their backgrounds.
 * After construction only the settings card changes: new fields replace the stored ones and that
 * card is rebuilt inside its lasting frame.
 */
#include "builder/views/algorithm_explanation_view.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "builder/views/ranking_explanation_cards.h"
#include "kit/themed_widgets.h"
#include "catalog/app_theme.h"
#include "platform/ui/colors.h"

using platform::FontWeight;

namespace {

// The page's cards: black at 5 %, blur 16, 8 points down.
CardShadow pageCardShadow()
{
    return CardShadow{platform::srgb(0, 0, 0, 0.05), 16.0, QPointF(0, 8)};
}

// One row of the fixed step table. The icon name is read as Latin-1 and so must stay plain ASCII,
// while title and explanation are read as UTF-8 because they may hold typographic quotes and
// dashes.
struct StepText {
    int number;
    const char* icon;
    const char* title;
    const char* explanation;
};

// Shown verbatim: these texts describe what the search does and are not looked up.
const StepText kSteps[] = {
    {1, "calendar.badge.checkmark", "Build valid schedules",
     "The builder checks the courses with the fewest available sections first and rejects a combination as soon as "
     "two meetings overlap or a meeting touches one of your blocked times. It keeps up to 200 of the strongest "
     "complete schedules. Exceptionally large searches use a safety limit so they cannot exhaust your device\u2019s "
     "memory."},
    {2, "chart.bar.fill", "Score five-day balance",
     "Each course counts once on every weekday when it meets. The algorithm compares Monday through Friday with a "
     "perfectly even spread. A balanced week approaches 100%; putting everything on one weekday approaches 0%. "
     "Weekend meetings do not affect this score."},
    {3, "star.fill", "Score professors",
     "Ratings are divided by five, then averaged by course so every course has equal influence. Co-instructors are "
     "averaged together. An unmatched, unrated, staff, or unspecified instructor receives a neutral 2.5 out of "
     "5\u2014not a penalty. When Strongly avoid low ratings is on, any matched rating below your threshold reduces "
     "the entire schedule score by 75%."},
    {4, "clock.fill", "Score preferred time",
     "When Morning or Afternoon is selected, the score is the percentage of all scheduled class minutes inside your "
     "custom time window. A class half inside the window contributes 50% for that meeting. Choosing Any time "
     "removes this signal from ranking."},
    {6, "arrow.up.arrow.down", "Sort and break ties",
     "Higher combined scores appear first. Exact ties are resolved by five-day balance, then matched professor "
     "average, then preferred-time fit, and finally a stable section identifier. If ranking is turned off, options "
     "are ordered by fewer distinct class days and then by identifier."},
};

// A card's content padded 17 points; the column paints the card beneath it.
QWidget* framedCard(QWidget* content, const QString& objectName)
{
    // Created without a parent; adding the frame to a layout installed on a widget gives it one,
    // and with it an owner.
    auto* frame = new QWidget;
    frame->setObjectName(objectName);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(17, 17, 17, 17);
    layout->setSpacing(13);
    // Null content yields an empty frame whose layout can be filled later, as the settings card
    // does.
    if (content)
        layout->addWidget(content);
    return frame;
}

QWidget* stepCard(const StepText& step)
{
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    const QString title = QString::fromUtf8(step.title);
    stack->addLayout(makeStepHeader(step.number, QString::fromLatin1(step.icon), title));
    stack->addWidget(new ThemedLabel(QString::fromUtf8(step.explanation), roundedTextFont(13, FontWeight::Medium),
                                     &AppPalette::secondaryInk, true));
    // The name carries the step's own number, not its table position, so the last card is
    // stepCard6 and there is no stepCard5.
    QWidget* card = framedCard(content, QStringLiteral("stepCard%1").arg(step.number));
    card->setAccessibleName(title);
    return card;
}

}  // namespace

AlgorithmExplanationView::AlgorithmExplanationView(AlgorithmExplanationFields fields, QWidget* parent)
    : QWidget(parent), m_fields(std::move(fields))
{
    setObjectName(QStringLiteral("algorithmExplanationView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("algorithmScroll"));
    // Text to read with nothing to press: the frame takes the keyboard to scroll, by the screen's name.
    m_scroll->setAccessibleName(tr("How ranking works"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The column follows the viewport's width, so the page fits without sideways scrolling, which
    // has no bar here.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hides the bar only; the wheel and the keyboard still scroll.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll);

    m_column = new CardColumn(&AppPalette::canvas, 23, &AppPalette::card, pageCardShadow());
    auto* rows = new QVBoxLayout(m_column);
    rows->setContentsMargins(20, 0, 20, 0);
    rows->setSpacing(16);

    // Header: back button, centred title, and an empty box as wide as the button.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 18, 0, 12);
    header->setSpacing(0);  // not the page's row spacing, which would push the title off centre
    auto* back = new CircleSymbolButton(QStringLiteral("chevron.left"), 16, &AppPalette::ink, &AppPalette::card, 42);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAccessibleName(tr("Back to settings"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        // Read from m_fields at the click rather than captured, so a callback replaced through
        // setFields takes effect without reconnecting. An empty callback makes the button do
        // nothing.
        if (m_fields.onBack)
            m_fields.onBack();
    });
    header->addWidget(back);
    // Equal stretches on both sides of the title share the spare width, and the 42 points at the
    // end match the button's 42, so the title sits in the middle of the row.
    header->addStretch(1);
    auto* title = new ThemedLabel(tr("How ranking works"), roundedTextFont(18, FontWeight::Bold), &AppPalette::ink);
    title->setObjectName(QStringLiteral("pageTitle"));
    header->addWidget(title);
    header->addStretch(1);
    header->addSpacing(42);
    rows->addLayout(header);

    auto* intro = new QVBoxLayout;
    intro->setSpacing(8);
    intro->setContentsMargins(0, 0, 0, 4);
    intro->addWidget(new ThemedLabel(tr("UNDER THE HOOD"), roundedTextFont(12, FontWeight::Bold, 1.7), &AppPalette::accent));
    intro->addWidget(new ThemedLabel(tr("From courses to ranked options"), roundedTextFont(29, FontWeight::Bold),
                                     &AppPalette::ink, true));
    intro->addWidget(new ThemedLabel(tr("Every timetable retained by the search is scored on the same 0\u2013100% scale. "
                                        "Your weights decide how strongly each score affects the final order."),
                                     roundedTextFont(15, FontWeight::Medium), &AppPalette::secondaryInk, true));
    rows->addLayout(intro);

    m_currentSetupFrame = framedCard(nullptr, QStringLiteral("currentSetupFrame"));
    // The cast is sound because framedCard installs a QVBoxLayout on every frame it makes.
    m_currentSetupLayout = static_cast<QVBoxLayout*>(m_currentSetupFrame->layout());
    // Must come after the layout pointer is set, since the rebuild adds the new card through it.
    rebuildCurrentSetup();
    rows->addWidget(m_currentSetupFrame);
    // The frame is registered, not the card inside it, so the registration stays good when
    // setFields swaps the content.
    m_column->addCard(m_currentSetupFrame);

    for (const StepText& step : kSteps) {
        // The table goes from 4 to 6, and the formula card takes the place between them. It is
        // created only on meeting number 6, so renumbering that row would drop the formula from
        // the page.
        if (step.number == 6) {
            QWidget* formula = framedCard(new FormulaCard, QStringLiteral("formulaFrame"));
            rows->addWidget(formula);
            m_column->addCard(formula);
        }
        QWidget* card = stepCard(step);
        rows->addWidget(card);
        m_column->addCard(card);
    }

    auto* footnote = new ThemedLabel(tr("Ratings are a user-submitted snapshot from Rate My Professors and may be "
                                        "incomplete. Ranking changes order only; it never makes an otherwise valid "
                                        "section ineligible."),
                                     roundedTextFont(11, FontWeight::Medium), &AppPalette::secondaryInk, true);
    footnote->setObjectName(QStringLiteral("footnote"));
    // The page's bottom space lives here, as the column's own bottom margin is 0.
    footnote->setContentsMargins(4, 0, 4, 32);
    rows->addWidget(footnote);
    // Takes up leftover height on a tall window, so the cards stay packed at the top instead of
    // spreading apart.
    rows->addStretch(1);

    // Called once the column has its layout and content; the scroll area takes ownership of the
    // column.
    m_scroll->setWidget(m_column);
}

void AlgorithmExplanationView::setFields(AlgorithmExplanationFields fields)
{
    // Replaces the whole set, the back callback included, so a caller must pass every field and
    // not just the changed ones. It has to precede the rebuild, which reads m_fields.
    m_fields = std::move(fields);
    rebuildCurrentSetup();
}

void AlgorithmExplanationView::rebuildCurrentSetup()
{
    // The constructor's call has no earlier card to remove.
    if (m_currentSetup) {
        m_currentSetupLayout->removeWidget(m_currentSetup);
        // Removing a widget from a layout does not destroy it, so the old card is deleted
        // explicitly. Deleting at once, rather than later from the event loop, means the old and
        // new cards never share the frame.
        delete m_currentSetup;
    }
    m_currentSetup = new CurrentSetupCard(m_fields);
    m_currentSetupLayout->addWidget(m_currentSetup);
}
