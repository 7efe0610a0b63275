/*
 * Lets the user edit a start and an end time that live outside the widget, reached only through
 * four functions. A pick goes through a window rule together with the other bound value, is
 * written through the matching setter, and then both pickers are reloaded from the getters. The
 * widget holds no minutes of its own, so a change made elsewhere shows up only after a call to
 * refresh.
 */
#include "builder/views/preferred_time_window_editor.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "builder/views/ranking_controls_logic.h"
#include "kit/themed_widgets.h"
#include "catalog/app_theme.h"

using platform::FontWeight;

// The arguments are output only: both pointers are overwritten without looking at their old
// values. The widgets have no parent until the returned row is added to a layout installed on a
// widget, which then owns them.
QLayout* makeTimeRangeRow(CaptionedTimePicker*& from, CaptionedTimePicker*& until)
{
    from = new CaptionedTimePicker(QCoreApplication::translate("PreferredTimeWindowEditor", "FROM"));
    from->setObjectName(QStringLiteral("fromPicker"));
    until = new CaptionedTimePicker(QCoreApplication::translate("PreferredTimeWindowEditor", "UNTIL"));
    until->setObjectName(QStringLiteral("untilPicker"));
    auto* row = new QHBoxLayout;
    row->setSpacing(9);
    // The pickers keep their compact size at the leading edge; the arrow is as tall as the
    // fields and sits on the row's bottom, so it lines up with the fields' centre.
    row->addWidget(from, 0, Qt::AlignBottom);
    auto* arrow = new SymbolBadge(QStringLiteral("arrow.right"), 11, &AppPalette::secondaryInk,
                                  QSize(14, from->fieldHeight()));
    arrow->setObjectName(QStringLiteral("rangeArrow"));
    row->addWidget(arrow, 0, Qt::AlignBottom);
    row->addWidget(until, 0, Qt::AlignBottom);
    row->addStretch(1);
    return row;
}

// All four functions must be callable for as long as the editor lives: the getters already run
// during construction, and calling an empty std::function throws.
PreferredTimeWindowEditor::PreferredTimeWindowEditor(const QString& title, std::function<qint64()> startMinutes,
                                                     std::function<void(qint64)> setStartMinutes,
                                                     std::function<qint64()> endMinutes,
                                                     std::function<void(qint64)> setEndMinutes, bool isEnabled,
                                                     QWidget* parent)
    : QWidget(parent), m_startMinutes(std::move(startMinutes)), m_setStartMinutes(std::move(setStartMinutes)),
      m_endMinutes(std::move(endMinutes)), m_setEndMinutes(std::move(setEndMinutes))
{
    setObjectName(QStringLiteral("preferredTimeWindowEditor"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(10);
    auto* heading = new ThemedLabel(title.toUpper(), roundedTextFont(9, FontWeight::Bold, 1.1), &AppPalette::secondaryInk);
    heading->setObjectName(QStringLiteral("windowTitle"));
    stack->addWidget(heading);

    // Sets m_start and m_end, so it has to come before the connections and the first refresh,
    // which dereference them.
    stack->addLayout(makeTimeRangeRow(m_start, m_end));
    stack->addWidget(new ThemedLabel(tr("Schedule options score higher for the share of class minutes inside this window."),
                                     roundedTextFont(10, FontWeight::Medium), &AppPalette::secondaryInk, true));

    // Each pick reads the other bound value at that moment and writes exactly one setting.
    connect(m_start, &CaptionedTimePicker::picked, this, [this](const QTime& time) {
        // The stored start can differ from the picked time, because the rule also weighs the
        // current end. The refresh that follows replaces the picked time on screen with the value
        // really stored.
        m_setStartMinutes(windowStartAfterPick(minutesFromTime(time), m_endMinutes()));
        refresh();
    });
    connect(m_end, &CaptionedTimePicker::picked, this, [this](const QTime& time) {
        m_setEndMinutes(windowEndAfterPick(minutesFromTime(time), m_startMinutes()));
        refresh();
    });

    setEnabled(isEnabled);
    refresh();
    repaintOnThemeChange(this);
}

void PreferredTimeWindowEditor::refresh()
{
    m_start->showTime(pickerTime(m_startMinutes()));
    m_end->showTime(pickerTime(m_endMinutes()));
}

// The canvas colour is read at each paint, so a theme change needs only the repaint requested in
// the constructor.
void PreferredTimeWindowEditor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedCardPath(rect(), 18), AppPalette::canvas());
}
