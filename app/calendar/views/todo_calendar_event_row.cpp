/*
 * Turns a task and its optional course into the texts, icon and accent of one agenda row. The
 * spoken name is joined from the same content the row reports, so the two agree.
 */
#include "calendar/views/todo_calendar_event_row.h"

#include "calendar/model/calendar_texts.h"
#include "catalog/app_theme.h"
#include "kit/themed_widgets.h"

// The body calls the virtual content(), which here resolves to this class's override and reads the
// three members, so they must be initialised first.
TodoCalendarEventRow::TodoCalendarEventRow(const TodoItem& item, const std::optional<Course>& course, bool isLast,
                                           std::function<void()> onSelect, QWidget* parent)
    : AgendaTimelineRow(std::move(onSelect), parent), m_item(item), m_course(course), m_isLast(isLast)
{
    setObjectName(QStringLiteral("todoCalendarEventRow"));
    // One element read in the order of its texts: start, end, title, overline.
    const AgendaRowContent c = content();
    QStringList parts{c.startTime, c.endTime};
    for (const AgendaTextLine& line : c.lines)
        parts.append(line.text);
    setAccessibleName(parts.join(u", "));
    setAccessibleDescription(tr("Opens task editor"));
}

AgendaRowContent TodoCalendarEventRow::content() const
{
    return keptContent([this] { return madeContent(); });
}

AgendaRowContent TodoCalendarEventRow::madeContent() const
{
    using platform::FontWeight;
    AgendaRowContent c;
    // A missing start or end counts as minute 0 and gets the same label as a real 0.
    c.startTime = calendarTimeLabel(m_item.startMinutes.value_or(0));
    c.endTime = calendarTimeLabel(m_item.endMinutes.value_or(0));
    c.isLast = m_isLast;
    c.icon = QStringLiteral("checklist");
    c.lines.append({{}, m_item.title, roundedTextFont(17, FontWeight::Bold), AgendaInk::Ink, 2});
    // A course with code AB1 gives "AB1  •  TASK"; without a course, the translated "General"
    // takes the code's place.
    c.lines.append({{}, (m_course ? m_course->code : tr("General")) + QStringLiteral("  \u2022  TASK"),
                    roundedTextFont(10, FontWeight::Bold, 1.1), AgendaInk::RowAccent, 0});
    return c;
}

QColor TodoCalendarEventRow::rowAccent() const
{
    return m_course ? courseAccentColor(m_course->accent) : AppPalette::accent();
}
