/*
 * Two pickers edit one time range, which alone holds the state. A pick goes into the range first,
 * then both pickers are shown again from it, and only then is the range reported.
 */
#include "todos/views/todo_time_range_editor.h"

#include <QHBoxLayout>

#include "catalog/app_theme.h"
#include "kit/themed_widgets.h"

TodoTimeRangeEditor::TodoTimeRangeEditor(TodoTimeRange range, QWidget* parent) : QWidget(parent), m_range(range)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    // The captions are shown as they stand.
    m_start = new CaptionedTimePicker(QStringLiteral("START"));
    m_start->setObjectName(QStringLiteral("todoTimeStart"));
    m_end = new CaptionedTimePicker(QStringLiteral("END"));
    m_end->setObjectName(QStringLiteral("todoTimeEnd"));
    // The pickers are made without a parent; adding them to this widget's layout makes them its
    // children, deleted with it.
    row->addWidget(m_start);
    row->addWidget(new SymbolBadge(QStringLiteral("arrow.right"), symbolPointsBesideText(11), &AppPalette::secondaryInk), 0,
                   Qt::AlignBottom);
    row->addWidget(m_end);
    // Takes up the spare width, so the pickers stay together at the leading edge.
    row->addStretch(1);
    connect(m_start, &CaptionedTimePicker::picked, this, [this](const QTime& time) {
        m_range.pickStart(time);
        display();
        emit rangeChanged(m_range);
    });
    connect(m_end, &CaptionedTimePicker::picked, this, [this](const QTime& time) {
        m_range.pickEnd(time);
        display();
        emit rangeChanged(m_range);
    });
    display();
}

void TodoTimeRangeEditor::setRange(TodoTimeRange range)
{
    m_range = range;
    display();
}

void TodoTimeRangeEditor::display()
{
    // Both ends are refreshed after either pick, so neither picker can lag behind the range.
    m_start->showTime(TodoTimeRange::displayTime(m_range.startMinutes));
    m_end->showTime(TodoTimeRange::displayTime(m_range.endMinutes));
}
