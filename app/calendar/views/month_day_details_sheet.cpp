/*
 * Builds the modal sheet for one day: a bar with the date and a Done button above a scrolling
 * column with the item count and the rows. rebuildRows() makes all rows from m_entries, at
 * construction and again after each setEntries(), with meetings as EventRow and tasks as TaskCard.
 * A tap on either kind runs the same closure, which hands the entry to Context::pick and then
 * rejects the dialog. Context::pick may be empty, but accent and isInactive are called without a
 * test and must be set.
 */
#include "calendar/views/month_day_details_sheet.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "calendar/model/calendar_texts.h"
#include "calendar/views/event_row.h"
#include "catalog/app_theme.h"
#include "kit/kit_button.h"
#include "kit/themed_widgets.h"
#include "kit/tinted_button.h"
#include "platform/foundation/formats.h"
#include "platform/ui/colors.h"

using platform::FontWeight;

namespace {

// A task deadline: a card with the checklist symbol, the title over its time range, and a pencil.
class TaskCard : public KitButton {
public:
    TaskCard(const TodoItem& item, ColorFn accent, QWidget* parent) : KitButton(parent), m_item(item), m_accent(std::move(accent))
    {
        setObjectName(QStringLiteral("dayDetailsTask"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(MonthDayDetailsSheet::taskAccessibleName(item));
        setAccessibleDescription(MonthDayDetailsSheet::tr("Opens task editor"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The height is fixed once from the fonts. With line heights of 21 and 16 the text block
        // is 21 + 5 + 16 = 42, above the floor of 24, and the 16 pixel insets at top and bottom
        // make the card 74 tall.
        setFixedHeight(sizeHint().height());
    }
    QSize sizeHint() const override
    {
        const double title = QFontMetricsF(titleFont()).height();
        const double detail = QFontMetricsF(detailFont()).height();
        return QSize(300, int(std::ceil(std::max(title + 5 + detail, 24.0) + 32)));
    }

protected:
    static QFont titleFont() { return platform::roundedFont(17, FontWeight::Semibold); }
    static QFont detailFont() { return platform::roundedFont(13, FontWeight::Regular); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        p.fillPath(roundedCardPath(r, 16), isDown() ? platform::blend(AppPalette::card(), AppPalette::ink(), 0.05)
                                                     : AppPalette::card());
        // A pen 2 wide is centred on its path, so the path lies 1 inside the card and its radius
        // is 15 rather than 16; on the card's own edge, half the ring would be cut off.
        if (hasFocus())
            p.strokePath(roundedCardPath(r.adjusted(1, 1, -1, -1), 15), QPen(AppPalette::accent(), 2));
        const QRectF inner = r.adjusted(16, 16, -16, -16);
        paintSymbol(p, QStringLiteral("checklist"), QRectF(inner.left(), inner.top(), 22, inner.height()),
                    symbolPointsBesideText(17), m_accent());
        // The text gives up 16 + 22 + 14 = 52 pixels on the left for inset, symbol and gap, and
        // the same on the right for the pencil. A card 400 wide leaves 296 for the title, which is
        // elided there.
        const double textX = inner.left() + 22 + 14;
        const double textWidth = inner.right() - 22 - 14 - textX;
        const QFontMetricsF tm(titleFont());
        const QFontMetricsF dm(detailFont());
        // This sum must match the one in sizeHint(), or the two lines no longer fit between the
        // insets.
        const double block = tm.height() + 5 + dm.height();
        const double top = inner.top() + (inner.height() - block) / 2;
        p.setFont(titleFont());
        p.setPen(AppPalette::ink());
        p.drawText(QRectF(textX, top, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   tm.elidedText(m_item.title, Qt::ElideRight, textWidth));
        p.setFont(detailFont());
        p.setPen(AppPalette::secondaryInk());
        p.drawText(QRectF(textX, top + tm.height() + 5, textWidth, dm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   m_item.timeRangeText().value_or(MonthDayDetailsSheet::tr("Due this day")));
        paintSymbol(p, QStringLiteral("pencil"), QRectF(inner.right() - 22, inner.top(), 22, inner.height()),
                    symbolPointsBesideText(15), AppPalette::secondaryInk());
    }

private:
    // A copy, so the card does not depend on the sheet's list, which setEntries() replaces.
    TodoItem m_item;
    // Asked at every paint and not kept as a colour, so a repaint after a theme change shows the
    // new accent.
    ColorFn m_accent;
};

}  // namespace

QString MonthDayDetailsSheet::title(const QDateTime& day)
{
    return platform::skeletonText(day, QStringLiteral("EEEEMMMd"));
}

QString MonthDayDetailsSheet::taskAccessibleName(const TodoItem& item)
{
    return tr("Edit ") + item.title + QStringLiteral(", ") + item.timeRangeText().value_or(tr("due this day"));
}

MonthDayDetailsSheet::MonthDayDetailsSheet(const QDateTime& day, QList<MonthEntry> entries, Context context,
                                           QWidget* parent)
    : QDialog(parent), m_day(day), m_entries(std::move(entries)), m_context(std::move(context))
{
    setObjectName(QStringLiteral("monthDayDetails"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title(day));
    resize(560, 620);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The bar: the day inline, "Done" as the confirming action.
    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(20, 12, 16, 8);
    auto* heading = new ThemedLabel(title(day), roundedTextFont(17, FontWeight::Bold), [] { return AppPalette::ink(); });
    heading->setObjectName(QStringLiteral("dayDetailsTitle"));
    barLayout->addWidget(heading);
    barLayout->addStretch(1);
    auto* done = new TintedButton(tr("Done"), roundedTextFont(15, FontWeight::Semibold), [] { return AppPalette::accent(); });
    done->setObjectName(QStringLiteral("dayDetailsDone"));
    // Done, and a pick too, end in reject(), so the dialog's result does not tell them apart. An
    // owner learns of a pick only through Context::pick and should watch finished, which reject()
    // sends.
    connect(done, &QAbstractButton::clicked, this, &QDialog::reject);
    barLayout->addWidget(done);
    outer->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    // The keyboard moves through the controls inside; the frame around them is no Tab stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Made without a parent: setWidget() below hands it to the scroll area, which then owns it.
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(page);
    // The page fills the sheet's width, but the column of rows stops growing at 760 when the sheet
    // is made wider.
    column->setMaximumWidth(760);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(20, 20, 20, 20);
    columnLayout->setSpacing(14);
    m_count = new ThemedLabel(QString(), roundedTextFont(14, FontWeight::Semibold), [] { return AppPalette::secondaryInk(); });
    m_count->setObjectName(QStringLiteral("dayDetailsCount"));
    columnLayout->addWidget(m_count);
    m_rows = new QWidget(column);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(14);
    columnLayout->addWidget(m_rows);
    // Takes up the spare height, so that a short list stays at the top instead of spreading over
    // the sheet.
    columnLayout->addStretch(1);
    pageLayout->addWidget(column, 1);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);

    // paintEvent() asks for the canvas colour anew each time, so a repaint is all the background
    // needs.
    onThemeChange(this, [this] { update(); });
    // Has to come after the layouts above, since it fills m_count and m_rowsLayout.
    rebuildRows();
}

void MonthDayDetailsSheet::setEntries(QList<MonthEntry> entries, QSet<QString> highlightedLowRatedCourseIDs)
{
    m_entries = std::move(entries);
    // Only the highlighted courses are replaced; the callbacks of the context stay those given at
    // construction.
    m_context.highlightedLowRatedCourseIDs = std::move(highlightedLowRatedCourseIDs);
    rebuildRows();
}

void MonthDayDetailsSheet::rebuildRows()
{
    m_count->setText(eventCountText(m_entries.size()));
    // takeAt() gives up the layout item but not the widget it holds, so both are deleted, and it
    // returns null once the layout is empty. The rows go at once, not through deleteLater(), so
    // this must not be reached from inside a row's own click.
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_entries.isEmpty()) {
        auto* empty = new QWidget(m_rows);
        empty->setObjectName(QStringLiteral("dayDetailsEmpty"));
        auto* l = new QHBoxLayout(empty);
        l->setContentsMargins(0, 28, 0, 28);
        l->addWidget(new SymbolBadge(QStringLiteral("cup.and.saucer.fill"), symbolPointsBesideText(17),
                                     [] { return AppPalette::ink(); }));
        l->addWidget(new ThemedLabel(tr("Nothing on the calendar"), roundedTextFont(17, FontWeight::Regular),
                                     [] { return AppPalette::ink(); }));
        l->addStretch(1);
        m_rowsLayout->addWidget(empty);
        return;
    }
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        // A copy for the closures below, which run long after this loop's variable has gone.
        const MonthEntry entry = m_entries[i];
        // The order matters: reject() sends finished before it returns, and the month page looks
        // for the stored pick in its handler. Rejecting first would close the sheet with no pick
        // to open.
        const auto pick = [this, entry] {
            if (m_context.pick)
                m_context.pick(entry);
            reject();
        };
        if (const ScheduleEvent* event = entry.event()) {
            // Only the final entry can be marked as last. With a class followed by a task, the
            // class sits at index 0 of 2 and is not marked, so its connector leads on to the
            // task's card.
            auto* row = new EventRow(*event, i == m_entries.size() - 1, m_context.isInactive(entry),
                                     m_context.highlightedLowRatedCourseIDs.contains(event->course.id()), pick, m_rows);
            m_rowsLayout->addWidget(row);
        } else {
            auto* card = new TaskCard(*entry.todo(), [accent = m_context.accent, entry] { return accent(entry); }, m_rows);
            connect(card, &QAbstractButton::clicked, this, pick);
            m_rowsLayout->addWidget(card);
        }
    }
}

void MonthDayDetailsSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The scroll area's viewport and the page do not fill their backgrounds, so this fill is what
    // shows between and around the rows.
    p.fillRect(rect(), AppPalette::canvas());
}
