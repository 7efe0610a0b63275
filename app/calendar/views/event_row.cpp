/*
 * Fills the agenda's timeline row with one class meeting. The constructor copies the event, so the
 * row does not depend on the caller's list. content() turns that copy into times and text lines
 * through the base's keptContent, and the same lines supply both the card and the accessible name.
 */
#include "calendar/views/event_row.h"

#include "calendar/model/calendar_texts.h"
#include "kit/themed_widgets.h"

EventRow::EventRow(const ScheduleEvent& event, bool isLast, bool isInactiveHalfTerm, bool highlightsLowRating,
                   std::function<void()> onSelect, QWidget* parent)
    : AgendaTimelineRow(std::move(onSelect), parent), m_event(event), m_isLast(isLast),
      m_inactive(isInactiveHalfTerm), m_lowRated(highlightsLowRating)
{
    setObjectName(QStringLiteral("eventRow"));
    // The call reaches this class's own content() even during construction, and the members it
    // reads are already set by the initialiser list.
    const AgendaRowContent c = content();
    QStringList parts;
    for (const AgendaTextLine& line : c.lines)
        parts.append(line.text);
    setAccessibleName(c.startTime + QStringLiteral(", ") + c.endTime + QStringLiteral(", ") + parts.join(u", "));
    setAccessibleDescription(hint(m_inactive));
}

QString EventRow::hint(bool isInactiveHalfTerm)
{
    return isInactiveHalfTerm ? tr("This half-term class is inactive on the selected date. Opens course details.")
                              : tr("Opens course details");
}

AgendaRowContent EventRow::content() const
{
    // keptContent needs data that never changes: a setter for the event or a flag would leave the
    // old texts showing until the language or the locale changed.
    return keptContent([this] { return madeContent(); });
}

AgendaRowContent EventRow::madeContent() const
{
    using platform::FontWeight;
    // Lines name an ink, not a colour, so the kept content need not be made again when the theme
    // changes.
    AgendaRowContent c;
    c.startTime = calendarClockTime(m_event.start);
    c.endTime = calendarClockTime(m_event.end());
    c.isLast = m_isLast;
    c.outlined = m_lowRated;
    c.icon = m_event.course.icon;
    c.lines.append({{}, m_event.course.title, roundedTextFont(17, FontWeight::Bold), AgendaInk::Ink, 2});
    // Shown with an empty location too: the pin alone.
    c.lines.append({QStringLiteral("mappin.and.ellipse"), m_event.meeting.location,
                    roundedTextFont(12, FontWeight::Medium), AgendaInk::SecondaryInk, 0});
    c.lines.append({{}, (m_event.course.code + QStringLiteral("  \u2022  ") + m_event.meeting.sectionLabel).toUpper(),
                    roundedTextFont(10, FontWeight::Bold, 1.1), AgendaInk::RowAccent, 0});
    if (m_lowRated)
        c.lines.append({QStringLiteral("exclamationmark.triangle.fill"), tr("LOW PROFESSOR RATING"),
                        roundedTextFont(9, FontWeight::Bold, 0.8), AgendaInk::Warning, 0});
    return c;
}

QColor EventRow::rowAccent() const
{
    return courseAccentColor(m_event.course.accent);
}
