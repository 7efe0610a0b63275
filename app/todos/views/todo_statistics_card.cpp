/*
 * Draws the task summary card and fills it from one computed set of figures. The constructor
 * builds the widgets with empty texts and keeps pointers to the ones that change; refresh() then
 * computes the figures and writes them in. setItems() swaps the task list and takes the same path,
 * so the widgets are made once and only their contents move. Counters are matched by slot number:
 * the slot given to statistic() must be the position of its figure in refresh()'s array.
 */
#include "todos/views/todo_statistics_card.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "kit/option_controls.h"
#include "platform/ui/colors.h"

using platform::FontWeight;

namespace {

// A counter tile on the control fill.
class StatisticTile : public RoundedPanel {
public:
    explicit StatisticTile(QWidget* parent = nullptr) : RoundedPanel(13, &AppPalette::softTint, parent)
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }
};

}  // namespace

// Keeps the clock's address, not a copy, so the clock passed in has to outlive the card. refresh()
// comes last because it writes to the percent label, the bar, the value labels and the footer,
// which must exist by then.
TodoStatisticsCard::TodoStatisticsCard(QList<TodoItem> items, TodoCalendar calendar, const platform::Clock& clock,
                                       QWidget* parent)
    : RoundedPanel(20, &AppPalette::card, parent),
      m_items(std::move(items)),
      m_calendar(std::move(calendar)),
      m_clock(&clock)
{
    setObjectName(QStringLiteral("todoStatisticsCard"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Passed as a function, not a fixed colour, so the choice between white at 14% and the accent
    // at 19% can be made again after a theme change.
    setOutline([] {
        return AppPalette::isDarkMode() ? platform::srgb(1, 1, 1, 0.14) : platform::withOpacity(AppPalette::accent(), 0.19);
    });
    repaintOnThemeChange(this);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(15, 15, 15, 15);
    stack->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new SymbolBadge(QStringLiteral("chart.bar.fill"), symbolPointsBesideText(15), &AppPalette::ink),
                      0, Qt::AlignVCenter);
    header->addWidget(new ThemedLabel(tr("Task statistics"), roundedTextFont(15, FontWeight::Bold), &AppPalette::ink), 0,
                      Qt::AlignVCenter);
    header->addStretch(1);
    m_percent = new ThemedLabel(QString(), roundedTextFont(11, FontWeight::Bold), &AppPalette::accent);
    m_percent->setObjectName(QStringLiteral("todoStatisticsPercent"));
    header->addWidget(m_percent, 0, Qt::AlignVCenter);
    stack->addLayout(header);

    m_bar = new ProgressTrack(&AppPalette::accent);
    m_bar->setAccessibleName(tr("Completion"));
    stack->addWidget(m_bar);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The labels are shown as they stand, like the data beside them.
    grid->addWidget(statistic(0, QStringLiteral("Remaining"), QStringLiteral("list.bullet"), &AppPalette::blue), 0, 0);
    grid->addWidget(statistic(1, QStringLiteral("Done this week"), QStringLiteral("checkmark.circle.fill"), &AppPalette::green),
                    0, 1);
    grid->addWidget(statistic(2, QStringLiteral("Due today"), QStringLiteral("calendar"), &AppPalette::supporting), 1, 0);
    grid->addWidget(statistic(3, QStringLiteral("Overdue"), QStringLiteral("exclamationmark.triangle.fill"),
                              &AppPalette::warning),
                    1, 1);
    stack->addLayout(grid);

    m_footer = new ThemedLabel(QString(), roundedTextFont(10, FontWeight::Medium), &AppPalette::secondaryInk, true);
    m_footer->setObjectName(QStringLiteral("todoStatisticsFooter"));
    stack->addWidget(m_footer);

    refresh();
}

// Builds one tile and records its value label in m_values[slot]; slot must be 0 to 3, the bounds
// of that array.
QWidget* TodoStatisticsCard::statistic(int slot, const QString& label, const QString& icon, ColorFn color)
{
    auto* tile = new StatisticTile;
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(9, 9, 9, 9);
    row->setSpacing(9);
    row->addWidget(new SymbolBadge(icon, symbolPointsBesideText(12), color, QSize(28, 28), SymbolBadge::Shape::RoundedSquare,
                                   [color] { return platform::withOpacity(color(), AppPalette::isDarkMode() ? 0.18 : 0.11); },
                                   9),
                   0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* value = new ThemedLabel(QString(), roundedTextFont(15, FontWeight::Bold), &AppPalette::ink);
    value->setObjectName(QStringLiteral("todoStatistic.") + label);
    auto* caption = new ThemedLabel(label, roundedTextFont(9, FontWeight::Semibold), &AppPalette::secondaryInk);
    // An explicit minimum replaces the one a label takes from its text, so a long caption cannot
    // force its column wider than the other.
    caption->setMinimumWidth(10);
    texts->addWidget(value);
    texts->addWidget(caption);
    row->addLayout(texts, 1);
    m_values[slot] = value;
    tile->setAccessibleName(label);
    return tile;
}

void TodoStatisticsCard::setItems(QList<TodoItem> items)
{
    m_items = std::move(items);
    refresh();
}

void TodoStatisticsCard::refresh()
{
    // The time is read anew here, but only the constructor and setItems() lead here, so figures
    // that depend on the time stay as they are until the next setItems().
    m_statistics = TodoStatistics::remembered(m_items, m_clock->now(), m_calendar);
    m_percent->setText(m_statistics.percentText());
    m_bar->setFraction(m_statistics.fraction);
    m_bar->setAccessibleDescription(m_statistics.percentText());
    // Index 2, for example, holds dueToday, and slot 2 is the "Due today" tile at row 1, column 0.
    const int values[4] = {m_statistics.active, m_statistics.completedThisWeek, m_statistics.dueToday,
                           m_statistics.overdue};
    for (int i = 0; i < 4; ++i) {
        m_values[i]->setText(QString::number(values[i]));
        // A value label's parent is its tile, which already carries the caption as accessible
        // name. A wrapper widget put between them would take the number away from the tile.
        m_values[i]->parentWidget()->setAccessibleDescription(QString::number(values[i]));
    }
    m_footer->setText(m_statistics.footerText());
}
