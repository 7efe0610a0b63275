/*
 * Builds the blocked-times card and keeps its rows in step with the stored list. Data moves in a
 * circle: a row or the add button writes a whole new list through the binding, the change
 * notification calls showList, and that updates the count and has BlockedTimeList match its rows
 * to the records by key. Rows hold no position in the stored list, so inserting or removing other
 * records does not mislead them. Rows that go may stay in the layout until their animation ends,
 * although they have already left the set of live rows.
 */
#include "settings/views/blocked_times_page.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "builder/views/time_exclusion_row.h"
#include "catalog/app_theme.h"
#include "kit/focus_order.h"
#include "kit/live_status.h"
#include "kit/reveal_box.h"
#include "kit/settings_kit.h"
#include "platform/ui/colors.h"
#include "settings/model/blocked_times.h"
#include "settings/views/settings_view.h"

using platform::FontWeight;
namespace B = BlockedTimes;

namespace {

using ListBinding = platform::Binding<QList<TimeExclusion>>;

// Both labels are built with the same trailing `true` and sit in a widget of their own, so that
// callers can give the column the stretch beside a fixed-size icon.
QWidget* textColumn(const QString& title, const QString& detail)
{
    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(new ThemedLabel(title, roundedTextFont(14, FontWeight::Bold), &AppPalette::ink, true));
    column->addWidget(new ThemedLabel(detail, roundedTextFont(11, FontWeight::Medium), &AppPalette::secondaryInk, true));
    return texts;
}

// The rows of the list, kept by record: an edit, a delete or a write-back from elsewhere keeps
// every row that still has its record (and whatever is being typed in it), removes the rows whose
// record has gone and adds rows for new records.
void showIfPlaced(QWidget* widget, bool visible)
{
    // Hiding is carried out even without a parent, because an explicit hide stays in force when
    // the widget is placed later. Showing is skipped then, since a child that was not hidden
    // appears with its parent anyway.
    if (widget->parentWidget() || !visible)
        widget->setVisible(visible);
}

// m_rows holds the live rows in record order. m_column can hold more than that: boxes still
// animating out remain in the layout after they have left m_rows. Code that asks for records must
// use m_rows, and code that asks whether something is still on screen must use the layout.
class BlockedTimeList : public QWidget {
public:
    BlockedTimeList(ListBinding list, QWidget* empty) : m_list(std::move(list)), m_empty(empty)
    {
        setObjectName(QStringLiteral("blockedTimeList"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(12);
        // The first pass runs before the list has a parent and without motion, so rows that
        // already exist at opening do not animate in.
        sync(false);
    }

    // Matches the rows to the stored list in three steps: take out the rows whose key has gone,
    // collect the kept and new rows in key order, then put the layout in that order. It reads the
    // binding itself, so it can be called again at any time and makes no new row for a key that
    // has one.
    void sync(bool animated)
    {
        const QList<TimeExclusion> list = m_list.value();
        const QList<B::RowKey> keys = B::rowKeys(list);
        const platform::Motion* motion = animated ? &AppAnimation::appSwipe() : nullptr;

        // Runs from the end because takeAt shifts the later rows down by one, and a forward loop
        // would skip the row after each removal.
        for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
            if (keys.contains(m_rows[i].key))
                continue;
            // The row leaves m_rows before leave() runs, as the handler there decides from m_rows
            // whether the list is empty.
            RevealBox* box = m_rows.takeAt(i).box;
            leave(box, motion);
        }
        QList<Row> ordered;
        for (const B::RowKey& key : keys) {
            auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row& r) { return r.key == key; });
            if (it != m_rows.end()) {
                // The cast holds because m_rows is filled only from makeRow, which puts a
                // TimeExclusionRow in each box. refresh() lets the kept row take up values changed
                // elsewhere.
                static_cast<TimeExclusionRow*>(it->box->content())->refresh();
                ordered.append(*it);
            } else {
                ordered.append({key, makeRow(key, motion)});
            }
        }
        m_rows = ordered;
        // Rows in record order, each before whatever is still leaving.
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            // Everything before position i is already in place, so one move per row is enough.
            // With A, B, C and B leaving, the layout is A, B, C and m_rows is A, C: at i = 1, C is
            // found at 2 and moved to 1, which gives A, C, B.
            if (m_column->indexOf(m_rows[i].box) != i) {
                m_column->removeWidget(m_rows[i].box);
                m_column->insertWidget(int(i), m_rows[i].box);
            }
        }
        // Never shown before they have a parent (while the page is made): each would open as a
        // window of its own.
        showIfPlaced(this, !m_rows.isEmpty() || m_column->count() > 0);
        // After the last record goes with motion, the empty state appears at once while the list
        // stays visible for the box still in its layout; the settled handler in leave() hides the
        // list afterwards.
        showIfPlaced(m_empty, m_rows.isEmpty());
        // Rows moved or made anew read and take Tab in the order they show.
        FocusOrder::orderAsLaidOut(this);
    }

    QList<TimeExclusionRow*> rows() const
    {
        QList<TimeExclusionRow*> out;
        for (const Row& r : m_rows)
            out.append(static_cast<TimeExclusionRow*>(r.box->content()));
        return out;
    }

private:
    struct Row {
        B::RowKey key;
        RevealBox* box = nullptr;
    };

    // Makes the box for one key and adds it at the end of the layout; sync() moves it to its
    // place. The row's callbacks look the record up by key on each call and capture copies of the
    // binding and the key, not this list.
    RevealBox* makeRow(const B::RowKey& key, const platform::Motion* motion)
    {
        const ListBinding list = m_list;
        // What the row last saw, for the moment between its record going and the row leaving.
        auto last = std::make_shared<TimeExclusion>(B::find(list.value(), key).value_or(TimeExclusion{}));
        auto* row = new TimeExclusionRow(
            [list, key, last] {
                if (std::optional<TimeExclusion> current = B::find(list.value(), key))
                    *last = *current;
                return *last;
            },
            [list, key](const TimeExclusion& edited) {
                // Read, find by identifier, replace, write; an edit whose record has gone is dropped.
                if (std::optional<QList<TimeExclusion>> changed = B::replacing(list.value(), key, edited))
                    list.set(*changed);
            },
            [list, key] { list.set(B::removing(list.value(), key.id)); }, TimeExclusionRow::mondayFirstWeekdays());
        // Without motion the box is built with `true` as its last argument and needs nothing more.
        // With motion it is built with `false` and revealed below, once it is in the layout, so
        // that the change can animate.
        auto* box = new RevealBox(row, AppTransition::appSwipe(), motion == nullptr);
        m_column->addWidget(box);
        if (motion)
            box->setRevealed(true, motion);
        return box;
    }

    // Takes over a box that is no longer in m_rows and sees to its deletion. A null motion means
    // it goes at once.
    void leave(RevealBox* box, const platform::Motion* motion)
    {
        // The record is already gone, so the row must take no clicks or typing while it animates
        // out.
        box->setEnabled(false);
        if (!motion) {
            delete box;
            return;
        }
        // Connected before setRevealed, so that a signal sent during that call is not missed. The
        // box is the sender here, hence deleteLater: a direct delete would destroy it inside its
        // own signal.
        connect(box, &RevealBox::settled, box, [this, box] {
            box->deleteLater();
            m_column->removeWidget(box);
            // Asks m_rows again when the animation ends, because a record may have been added in
            // the meantime; the list then stays visible.
            setVisible(!m_rows.isEmpty());
        });
        box->setRevealed(false, motion);
        // When no animation started there may be no end to wait for, so the box is cleared here.
        // If the handler above ran as well, the second removeWidget and deleteLater change
        // nothing. The list's visibility is then settled by the rest of sync().
        if (!box->isAnimating()) {
            m_column->removeWidget(box);
            box->deleteLater();
        }
    }

    ListBinding m_list;
    QWidget* m_empty;
    QVBoxLayout* m_column;
    QList<Row> m_rows;
};

}  // namespace

QWidget* makeBlockedTimesPage(const SettingsViewFields& f)
{
    auto* card = new SettingsCard;
    card->setObjectName(QStringLiteral("blockedTimesCard"));
    QVBoxLayout* column = card->body();

    // Header: kicker and count, then the introduction.
    auto* header = new QVBoxLayout;
    header->setSpacing(5);
    auto* kickerRow = new QHBoxLayout;
    kickerRow->addWidget(makeKicker(QObject::tr("BLOCKED CLASS TIMES")));
    kickerRow->addStretch(1);
    auto* count = new ThemedLabel(QString(), roundedTextFont(11, FontWeight::Bold), &AppPalette::accent);
    count->setObjectName(QStringLiteral("blockedTimeCount"));
    kickerRow->addWidget(count);
    header->addLayout(kickerRow);
    header->addWidget(new ThemedLabel(QObject::tr("Add times when the timetable builder should never place a class. These "
                                                  "apply the next time you build your timetable."),
                                      roundedTextFont(12, FontWeight::Medium), &AppPalette::secondaryInk, true));
    column->addLayout(header);

    // Whether blocked times are drawn in the week views and previews.
    auto* display = new QWidget;
    display->setObjectName(QStringLiteral("displayBlockedTimesRow"));
    auto* displayRow = new QHBoxLayout(display);
    displayRow->setContentsMargins(0, 0, 0, 0);
    displayRow->setSpacing(12);
    const bool shown = f.displaysBlockedTimes.value();
    auto* eye = new SymbolBadge(shown ? QStringLiteral("eye.fill") : QStringLiteral("eye.slash.fill"), 16,
                                &AppPalette::accent, QSize(40, 40), SymbolBadge::Shape::Circle,
                                [] { return platform::withOpacity(AppPalette::accent(), 0.10); });
    eye->setObjectName(QStringLiteral("displayBlockedTimesIcon"));
    eye->setFixedSize(40, 40);
    displayRow->addWidget(eye, 0, Qt::AlignVCenter);
    displayRow->addWidget(textColumn(QObject::tr("Show blocked times"),
                                     QObject::tr("Display them in week views and schedule previews")),
                          1);
    auto* toggle = new ToggleSwitch;
    toggle->setObjectName(QStringLiteral("displayBlockedTimesSwitch"));
    toggle->setAccessibleName(QObject::tr("Show blocked times"));
    toggle->setChecked(shown);
    displayRow->addWidget(toggle, 0, Qt::AlignVCenter);
    // Sets the switch and the eye from the stored flag. The click handler and the change
    // notification share it, so the two controls cannot show different values.
    const auto showDisplay = [toggle, eye, b = f.displaysBlockedTimes] {
        const bool on = b.value();
        toggle->setChecked(on);
        eye->setSymbol(on ? QStringLiteral("eye.fill") : QStringLiteral("eye.slash.fill"));
    };
    // Listens to clicked, which setChecked does not emit, so showDisplay can set the switch
    // without writing the flag again. It runs after the write to show what the binding holds, not
    // what was clicked.
    QObject::connect(toggle, &QAbstractButton::clicked, card, [b = f.displaysBlockedTimes, showDisplay](bool on) {
        b.set(on);
        showDisplay();
    });
    f.displaysBlockedTimes.onChanged(card, showDisplay);
    column->addWidget(display);
    column->addWidget(new SettingsDivider(0.14));

    // The empty state, or the rows.
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("blockedTimesEmpty"));
    auto* emptyRow = new QHBoxLayout(empty);
    emptyRow->setContentsMargins(0, 0, 0, 0);
    emptyRow->setSpacing(12);
    auto* check = new SymbolBadge(QStringLiteral("clock.badge.checkmark"), 18, &AppPalette::green, QSize(42, 42),
                                  SymbolBadge::Shape::Circle, [] { return platform::withOpacity(AppPalette::green(), 0.11); });
    check->setFixedSize(42, 42);
    emptyRow->addWidget(check, 0, Qt::AlignVCenter);
    emptyRow->addWidget(textColumn(QObject::tr("Any class time is allowed"),
                                   QObject::tr("Add a blocked range to narrow the results.")),
                        1);
    column->addWidget(empty);
    // The empty state is created and placed first because the list's constructor already shows or
    // hides it.
    auto* list = new BlockedTimeList(f.timeExclusions, empty);
    column->addWidget(list);

    auto* add = new FilledButton(QStringLiteral("plus.circle.fill"), QObject::tr("Add blocked time"),
                                 roundedTextFont(14, FontWeight::Bold), [] { return QColor(Qt::white); }, &prominentFill, 14,
                                 QMargins(14, 12, 14, 12));
    add->setObjectName(QStringLiteral("addBlockedTimeButton"));
    QObject::connect(add, &QAbstractButton::clicked, card, [card, b = f.timeExclusions] {
        // Only the stored list is changed here; the count and the new row follow from the
        // onChanged handler below.
        b.set(B::adding(b.value(), B::newBlockedTime()));
        // The new range shows above the button: a screen reader hears that it came.
        announce(card, QObject::tr("Added blocked time"));
    });
    column->addWidget(add);

    const auto showList = [card, list, count, b = f.timeExclusions](bool animated) {
        count->setText(B::countText(b.value().size()));
        list->sync(animated);
        // A row made now joins the end of the window's Tab chain: it takes Tab where it shows,
        // above "Add blocked time".
        FocusOrder::orderAsLaidOut(card);
    };
    // The list built its rows in its constructor, so this pass makes none again. It fills in the
    // count, sets the visibility now that the list is placed, and puts the Tab order of the card
    // right.
    showList(false);
    f.timeExclusions.onChanged(card, [showList] { showList(true); });
    return card;
}
