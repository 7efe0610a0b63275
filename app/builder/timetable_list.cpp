/*
 * Turns a timetable's section indices into full values when a list is first read. Both builders
 * walk the picks in timetable order and look each index up in the parts shared by the whole
 * search. Event building also asks for meeting starts, which are placed together on the first
 * request and then reused by every timetable sharing those parts.
 */
#include "builder/timetable_list.h"

#include <QTimeZone>

#include "catalog/meeting_start.h"

const QDateTime& TimetableParts::start(int meeting) const
{
    std::call_once(m_placedOnce, [this] {
        // Sized before the validity check, so with an invalid week each lookup below still finds a
        // slot, holding an invalid time.
        m_placed.resize(qsizetype(distinctStarts.size()));
        if (!weekStart.isValid())
            return;
        const QTimeZone zone = QTimeZone::systemTimeZone();
        // The date is taken in the system zone, the same one the meetings are placed in.
        const QDate monday = weekStart.toTimeZone(zone).date();
        for (size_t i = 0; i < distinctStarts.size(); ++i)
            m_placed[qsizetype(i)] = placedMeetingStart(monday, distinctStarts[i].first, distinctStarts[i].second, zone);
    });
    return m_placed.at(meetingStarts[size_t(meeting)]);
}

namespace timetablelist {

QList<ScheduledCourseChoice> buildChoices(const TimetablePicks& picks)
{
    QList<ScheduledCourseChoice> out;
    out.reserve(picks.sections.size());
    // Needs non-null parts; TimetableList::build() returns an empty list before getting here
    // without them.
    for (int p : picks.sections)
        out.append(picks.parts->sections[p]);
    return out;
}

QList<ScheduleEvent> buildEvents(const TimetablePicks& picks)
{
    const TimetableParts& parts = *picks.parts;
    QList<ScheduleEvent> out;
    qsizetype meetingCount = 0;
    // Adjacent offsets give a section's meeting count: with offsets 0, 2, 5, section 1 has 5 - 2 =
    // 3. The sum is an upper bound, as unplaced meetings are skipped below.
    for (int p : picks.sections)
        meetingCount += parts.meetingsBegin[size_t(p) + 1] - parts.meetingsBegin[size_t(p)];
    out.reserve(meetingCount);
    quint32 k = 0;
    for (int p : picks.sections) {
        const ScheduledCourseChoice& section = parts.sections[p];
        for (qsizetype m = 0; m < section.option.meetings.size(); ++m) {
            const QDateTime& start = parts.start(parts.meetingsBegin[size_t(p)] + int(m));
            if (!start.isValid())
                continue;
            // The variant and version bits live elsewhere, so the result is still a version-4 UUID.
            QUuid id = picks.idSeed;
            // XOR with distinct k gives distinct ids from one seed: k = 258 flips bit 0 of byte 6
            // and bit 1 of byte 7. Since k advances only for placed meetings, it matches the
            // event's position in the list.
            id.data4[4] ^= uchar(k >> 24);
            id.data4[5] ^= uchar(k >> 16);
            id.data4[6] ^= uchar(k >> 8);
            id.data4[7] ^= uchar(k);
            ++k;
            const CourseMeeting& meeting = section.option.meetings[m];
            out.append({id, section.course, section.option, meeting, start, meeting.endMinutes - meeting.startMinutes});
        }
    }
    return out;
}

}  // namespace timetablelist
