#include "builder/views/schedule_options_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "kit/live_status.h"
#include "kit/painting.h"
#include "builder/views/schedule_option_card_view.h"
#include "builder/views/schedule_option_texts.h"
#include "kit/themed_widgets.h"
#include "catalog/app_theme.h"
#include "platform/ui/fonts.h"

using platform::FontWeight;
using platform::roundedFont;

namespace {

constexpr int kSideMargin = 20;
constexpr int kCardSpacing = 14;
constexpr int kBottomSpace = 28;
constexpr int kTitleBlockBottom = 22;

// The empty state's rounded card (no shadow), filled with the theme's card colour.
class EmptyStateCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintCardBackground(p, QRectF(rect()), 24, AppPalette::card());
    }
};

}  // namespace

// The cards of the list, placed one under the other and created only when they come near the
// visible part of the scroll area: a result of 200 options builds a handful of cards at first.
class OptionCardList : public QWidget {
public:
    OptionCardList(QWidget* viewport, QWidget* parent) : QWidget(parent), m_viewport(viewport)
    {
        setObjectName(QStringLiteral("optionCardList"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    struct Options {
        QList<TimeExclusion> exclusions;
        bool showsRanking = false;
        PreferredClassTime preferred = PreferredClassTime::none;
        bool penalizes = false;
        bool highlights = false;
        bool dims = false;
    };

    void setCandidates(const QList<TimetableCandidate>& candidates, const Options& options,
                       std::function<void(qsizetype)> onSelect)
    {
        // New results may arrive from inside a card's own click (the host reacts to a
        // selection at once): old cards go away only after that click has returned.
        for (ScheduleOptionCardView* card : std::as_const(m_cards)) {
            if (card) {
                card->hide();
                card->deleteLater();
            }
        }
        m_cards = QList<ScheduleOptionCardView*>(candidates.size(), nullptr);
        m_candidates = candidates;
        m_options = options;
        m_onSelect = std::move(onSelect);
        m_contents.clear();
        m_contents.reserve(candidates.size());
        for (qsizetype i = 0; i < candidates.size(); ++i)
            m_contents.append(optionCardContent(int(i + 1), candidates[i], options.showsRanking, options.preferred,
                                                options.penalizes, options.highlights));
        m_tops.clear();
        m_topsWidth = -1;
        updateGeometry();
        placeCards();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const auto& tops = cardTops(width);
        return tops.isEmpty() ? 0 : int(tops.last());
    }
    QSize sizeHint() const override { return QSize(360, heightForWidth(360)); }

    // Creates the cards near the visible part and places every created card.
    void placeCards()
    {
        if (m_candidates.isEmpty() || width() <= 0)
            return;
        const auto& tops = cardTops(width());
        const QMargins shadow = ScheduleOptionCardView::shadowMargins();
        const int cardWidth = std::max(0, width() - 2 * kSideMargin);
        QRect visible(0, 0, width(), height());
        if (m_viewport) {
            const QPoint origin = mapFrom(m_viewport, QPoint(0, 0));
            visible = QRect(origin, m_viewport->size());
            visible.adjust(0, -m_viewport->height(), 0, m_viewport->height());  // one screen ahead each way
        }
        bool created = false;
        for (qsizetype i = 0; i < m_candidates.size(); ++i) {
            const int top = int(tops[i]);
            const int bottom = top + int(m_heights[i]);
            const bool near = bottom >= visible.top() && top <= visible.bottom();
            if (!m_cards[i] && near) {
                const qsizetype index = i;
                m_cards[i] = new ScheduleOptionCardView(
                    int(i + 1), m_candidates[i], m_options.exclusions, m_options.showsRanking, m_options.preferred,
                    m_options.penalizes, m_options.highlights, m_options.dims,
                    [this, index] {
                        if (m_onSelect)
                            m_onSelect(index);
                    },
                    this);
                created = true;
            }
            if (ScheduleOptionCardView* card = m_cards[i]) {
                const QRect geometry(kSideMargin - shadow.left(), top - shadow.top(),
                                     cardWidth + shadow.left() + shadow.right(),
                                     bottom - top + shadow.top() + shadow.bottom());
                if (card->geometry() != geometry)
                    card->setGeometry(geometry);
                if (!card->isVisible() && isVisible())
                    card->show();
            }
        }
        if (created) {
            // Each card's shadow falls on the next card's top edge only if the next lies below.
            // Tab moves through the cards in their order, whichever were created first.
            ScheduleOptionCardView* previous = nullptr;
            for (ScheduleOptionCardView* card : std::as_const(m_cards)) {
                if (!card)
                    continue;
                card->raise();
                if (previous)
                    QWidget::setTabOrder(previous, card);
                previous = card;
            }
        }
    }

    ScheduleOptionCardView* card(qsizetype index) const { return m_cards.value(index); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        placeCards();
    }
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        placeCards();
    }

private:
    // The top of every card's face (the title block's bottom space above the first one), and after the last entry
    // the list's full height (with the bottom space below the last card).
    const QList<double>& cardTops(int width) const
    {
        if (width == m_topsWidth && m_tops.size() == m_candidates.size() + 1)
            return m_tops;
        const double cardWidth = std::max(0, width - 2 * kSideMargin);
        m_tops.clear();
        m_tops.reserve(m_contents.size() + 1);
        double y = std::max(kTitleBlockBottom, ScheduleOptionCardView::shadowMargins().top());
        m_heights.clear();
        for (const OptionCardContent& content : m_contents) {
            m_tops.append(y);
            m_heights.append(optionCardHeight(cardWidth, content));
            y += m_heights.last() + kCardSpacing;
        }
        // The last card has no spacing after it but the list's bottom space instead.
        m_tops.append(y - (m_contents.isEmpty() ? 0 : kCardSpacing) + kBottomSpace);
        m_topsWidth = width;
        return m_tops;
    }

    QWidget* m_viewport;
    QList<TimetableCandidate> m_candidates;
    QList<OptionCardContent> m_contents;
    QList<ScheduleOptionCardView*> m_cards;
    Options m_options;
    std::function<void(qsizetype)> m_onSelect;
    mutable QList<double> m_tops;
    mutable QList<double> m_heights;  // of each card's face
    mutable int m_topsWidth = -1;
};

ScheduleOptionsView::ScheduleOptionsView(const QList<TimetableCandidate>& candidates, bool searchWasLimited,
                                         const QList<TimeExclusion>& timeExclusions, bool showsRanking,
                                         PreferredClassTime preferredClassTime, bool penalizesLowRatedProfessors,
                                         bool highlightsLowRatedProfessors, bool dimsInactiveHalfTermCourses,
                                         std::function<void()> onBack,
                                         std::function<void(const TimetableCandidate&)> onSelect, QWidget* parent)
    : QWidget(parent), m_onBack(std::move(onBack)), m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("scheduleOptionsView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scheduleOptionsScroll"));
    // The keyboard moves through the controls inside; the frame around them is no Tab stop.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll);

    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header row: back button, centred title, and a clear twin of the button for balance.
    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(kSideMargin, 18, kSideMargin, 24);
    auto* back = new PaintedButton(PaintedButton::Shape::Circle, &AppPalette::card, &AppPalette::ink);
    back->setObjectName(QStringLiteral("backButton"));
    back->setSymbol(QStringLiteral("chevron.left"), symbolPointsBesideText(16));
    back->setFixedDiameter(42);
    back->setAccessibleName(tr("Back to course picker"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (m_onBack)
            m_onBack();
    });
    m_back = back;
    headerRow->addWidget(back);
    headerRow->addStretch(1);
    auto* header = new ThemedLabel(tr("Schedule options"), roundedFont(18, FontWeight::Bold), &AppPalette::ink);
    header->setObjectName(QStringLiteral("scheduleOptionsHeader"));
    headerRow->addWidget(header);
    headerRow->addStretch(1);
    headerRow->addSpacing(42);
    column->addLayout(headerRow);

    // Title block.
    auto* titleBlock = new QVBoxLayout;
    titleBlock->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    titleBlock->setSpacing(9);
    m_heading = new ThemedLabel(QString(), roundedTextFont(12, FontWeight::Bold, 1.7), &AppPalette::accent);
    m_heading->setObjectName(QStringLiteral("resultsHeading"));
    m_title = new ThemedLabel(QString(), roundedFont(30, FontWeight::Bold), &AppPalette::ink);
    m_title->setObjectName(QStringLiteral("resultsTitle"));
    m_title->setWordWrap(true);
    m_description = new ThemedLabel(QString(), roundedFont(15, FontWeight::Medium), &AppPalette::secondaryInk);
    m_description->setObjectName(QStringLiteral("resultsDescription"));
    m_description->setWordWrap(true);
    titleBlock->addWidget(m_heading);
    titleBlock->addWidget(m_title);
    titleBlock->addWidget(m_description);
    column->addLayout(titleBlock);

    // Empty state, with room on both sides like the list.
    m_emptyRow = new QWidget;
    auto* emptyRow = new QHBoxLayout(m_emptyRow);
    emptyRow->setContentsMargins(kSideMargin, kTitleBlockBottom, kSideMargin, kBottomSpace);
    m_emptyCard = new EmptyStateCard;
    m_emptyCard->setObjectName(QStringLiteral("noResultsCard"));
    auto* empty = new QVBoxLayout(m_emptyCard);
    empty->setContentsMargins(20, 34, 20, 34);
    empty->setSpacing(15);
    auto* icon = new SymbolBadge(QStringLiteral("calendar.badge.exclamationmark"), symbolPointsBesideText(30),
                                &AppPalette::accent);
    empty->addWidget(icon, 0, Qt::AlignHCenter);
    auto* emptyTitle = new ThemedLabel(tr("Try another course mix"), roundedFont(18, FontWeight::Bold),
                                        &AppPalette::ink);
    emptyTitle->setAlignment(Qt::AlignHCenter);
    empty->addWidget(emptyTitle);
    m_emptyHint = new ThemedLabel(QString(), roundedFont(13, FontWeight::Medium), &AppPalette::secondaryInk);
    m_emptyHint->setObjectName(QStringLiteral("noResultsHint"));
    m_emptyHint->setAlignment(Qt::AlignHCenter);
    m_emptyHint->setWordWrap(true);
    empty->addWidget(m_emptyHint);
    auto* edit = new PaintedButton(PaintedButton::Shape::Capsule, &prominentFill, [] { return QColor(Qt::white); });
    edit->setObjectName(QStringLiteral("editCoursesButton"));
    edit->setText(tr("Edit courses"));
    edit->setFont(roundedFont(14, FontWeight::Bold));
    edit->setPadding(20, 12);
    connect(edit, &QAbstractButton::clicked, this, [this] {
        if (m_onBack)
            m_onBack();
    });
    empty->addWidget(edit, 0, Qt::AlignHCenter);
    emptyRow->addWidget(m_emptyCard);
    column->addWidget(m_emptyRow);

    // The cards: the list starts with the title block's bottom space (which also holds the
    // first card's shadow) and ends with the bottom space.
    m_list = new OptionCardList(m_scroll->viewport(), page);
    column->addWidget(m_list);
    column->addStretch(1);

    m_scroll->setWidget(page);
    page->setAutoFillBackground(false);  // setWidget turns it on; the page's host paints the canvas
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_list, [this] { m_list->placeCards(); });
    m_scroll->viewport()->installEventFilter(this);
    repaintOnThemeChange(this);

    setResults(candidates, searchWasLimited, timeExclusions, showsRanking, preferredClassTime, penalizesLowRatedProfessors,
               highlightsLowRatedProfessors, dimsInactiveHalfTermCourses);
}

ScheduleOptionsView::~ScheduleOptionsView() = default;

void ScheduleOptionsView::setResults(const QList<TimetableCandidate>& candidates, bool searchWasLimited,
                                     const QList<TimeExclusion>& timeExclusions, bool showsRanking,
                                     PreferredClassTime preferredClassTime, bool penalizesLowRatedProfessors,
                                     bool highlightsLowRatedProfessors, bool dimsInactiveHalfTermCourses)
{
    m_candidates = candidates;
    m_limited = searchWasLimited;
    m_exclusions = timeExclusions;
    m_showsRanking = showsRanking;
    m_preferred = preferredClassTime;
    m_penalizes = penalizesLowRatedProfessors;
    m_highlights = highlightsLowRatedProfessors;
    m_dims = dimsInactiveHalfTermCourses;
    rebuild();
}

void ScheduleOptionsView::rebuild()
{
    const qsizetype n = m_candidates.size();
    m_heading->setText(scheduleOptionsHeading(n, m_limited, m_showsRanking));
    m_title->setText(scheduleOptionsTitle(n, m_limited));
    m_description->setText(scheduleOptionsDescription(n, m_limited, m_showsRanking));
    m_emptyHint->setText(scheduleOptionsEmptyHint(m_limited));
    // The build's result is read with the control the screen opens on (its back button), so a
    // screen reader says it as the screen shows; and again on the next results while it is there.
    const QString result = resultText();
    if (m_back->hasFocus())
        announce(this, result);
    else
        readWithFocus(m_back, result);
    m_emptyRow->setVisible(n == 0);
    m_list->setVisible(n > 0);
    OptionCardList::Options options{m_exclusions, m_showsRanking, m_preferred, m_penalizes, m_highlights, m_dims};
    m_list->setCandidates(m_candidates, options, [this](qsizetype index) {
        if (m_onSelect && index >= 0 && index < m_candidates.size())
            m_onSelect(m_candidates[index]);
    });
}

QString ScheduleOptionsView::resultText() const
{
    return m_title->text() + QStringLiteral(". ") + m_description->text();
}

bool ScheduleOptionsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        m_list->placeCards();
    return QWidget::eventFilter(watched, event);
}
