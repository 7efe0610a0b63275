/*
 * Keeps the pending class reminders in step with the timetable. refresh() lists the reminders
 * already pending, works out the coming classes, removes what is no longer wanted and adds the
 * rest; clear() only removes. Both enter the same gate first and hold the pass until they finish,
 * and both recognise their own reminders by an identifier prefix. Only requestAuthorization() asks
 * the user for permission; refresh() merely checks it.
 */
#include "calendar/class_reminder_scheduler.h"

#include <QCoreApplication>
#include <QSet>

#include "platform/foundation/dates.h"
#include "platform/foundation/text.h"

using platform::NotificationRequest;

ClassReminderScheduler::ClassReminderScheduler(platform::NotificationCenter& center, std::optional<QTimeZone> zone)
    : m_center(center), m_zone(std::move(zone))
{
}

QTimeZone ClassReminderScheduler::timeZone() const
{
    // Looked up on each call, so without a fixed zone a change of the system zone takes effect at
    // the next refresh.
    return m_zone.value_or(QTimeZone::systemTimeZone());
}

QCoro::Task<bool> ClassReminderScheduler::requestAuthorization()
{
    const auto status = co_await m_center.authorizationStatus();
    if (platform::allowsNotifications(status))
        co_return true;
    // The user is asked only while no decision exists; an earlier refusal returns false without
    // another prompt.
    if (status != platform::AuthorizationStatus::notDetermined)
        co_return false;
    const auto answer = co_await m_center.requestAuthorization(platform::AuthorizationOption::alert
                                                               | platform::AuthorizationOption::sound);
    // A request that brings no answer counts as a refusal.
    co_return answer.value_or(false);
}

namespace {

// Filtering by prefix keeps notifications that belong to other features out of every removal.
QStringList ownIdentifiers(const QList<NotificationRequest>& pending, const QString& prefix)
{
    QStringList ids;
    for (const auto& r : pending)
        if (r.identifier.startsWith(prefix))
            ids.append(r.identifier);
    return ids;
}

}  // namespace

QCoro::Task<> ClassReminderScheduler::clear()
{
    // The pass must stay a named local: it is held across the awaits below until the coroutine
    // ends.
    const auto pass = co_await m_gate.enter();
    if (!pass)
        co_return;
    const auto pending = co_await m_center.pendingRequests();
    const QStringList own = ownIdentifiers(pending, identifierPrefix());
    co_await m_center.removePendingRequests(own);
}

// Returns false only when notifications are not allowed; being switched off or getting no pass
// counts as success. The choices and the time are taken by value because the coroutine suspends,
// and a caller's objects might be gone when it resumes.
QCoro::Task<bool> ClassReminderScheduler::refresh(bool isEnabled, int leadMinutes, QList<ScheduledCourseChoice> choices,
                                                  QDateTime now)
{
    const auto pass = co_await m_gate.enter();
    if (!pass)
        co_return true;
    const QList<NotificationRequest> pending = co_await m_center.pendingRequests();
    const QStringList existing = ownIdentifiers(pending, identifierPrefix());
    if (!isEnabled) {
        co_await m_center.removePendingRequests(existing);
        co_return true;
    }
    const platform::AuthorizationStatus status = co_await m_center.authorizationStatus();
    if (!platform::allowsNotifications(status)) {
        co_await m_center.removePendingRequests(existing);
        co_return false;
    }
    const QTimeZone zone = timeZone();
    const QList<Occurrence> wanted = upcomingOccurrences(choices, leadMinutes, now, zone);
    QList<NotificationRequest> requests;
    QSet<QString> wantedIds;
    for (int i = 0; i < wanted.size(); ++i) {
        requests.append(notificationRequest(wanted[i], leadMinutes, i, zone));
        wantedIds.insert(requests.constLast().identifier);
    }
    // Identifiers hold the class start and the list position, not the lead time. When the first
    // class has passed, the next moves from position 1 to 0, so its old identifier becomes stale.
    // Wanted requests are added even if already pending, since a new lead time or room changes the
    // content but not the identifier.
    QStringList stale;
    for (const QString& id : existing)
        if (!wantedIds.contains(id))
            stale.append(id);
    co_await m_center.removePendingRequests(stale);
    // A failed addition leaves that class without a reminder; the others still go in.
    for (auto& request : requests)
        co_await m_center.add(std::move(request));
    co_return true;
}

QList<ClassReminderScheduler::Occurrence> ClassReminderScheduler::upcomingOccurrences(
    const QList<ScheduledCourseChoice>& choices, int leadMinutes, const QDateTime& now, const QTimeZone& zone)
{
    QList<Occurrence> out;
    if (!zone.isValid() || !now.isValid())
        return out;
    // The date is taken in the timetable's zone, which can differ from the date in the zone that
    // `now` carries.
    const QDate today = now.toTimeZone(zone).date();
    QDate day = std::max(today, termFirstDay());
    const QDate last = termLastDay();
    // Widened before multiplying, so a large lead cannot overflow int.
    const qint64 leadSeconds = qint64(leadMinutes) * 60;

    // The half-term of each choice, worked out once.
    QList<std::optional<FallHalfTerm>> halves;
    halves.reserve(choices.size());
    for (const auto& choice : choices)
        halves.append(choice.course.fallHalfTerm());

    for (; day.isValid() && day <= last; day = day.addDays(1)) {
        const int weekday = platform::weekdayOf(day);
        for (qsizetype c = 0; c < choices.size(); ++c) {
            const ScheduledCourseChoice& choice = choices[c];
            // An empty entry means the course has no half-term and is kept on every day of the
            // term.
            if (halves[c] && !fallHalfTermContains(*halves[c], day))
                continue;
            // Starts are tracked per course and day: two meetings of one course at 9:00 give one
            // reminder, for the meeting listed first, while two courses at 9:00 give one each.
            QSet<int> startsSeen;
            for (const CourseMeeting& meeting : choice.option.meetings) {
                if (meeting.weekday != weekday)
                    continue;
                if (startsSeen.contains(meeting.startMinutes))
                    continue;
                startsSeen.insert(meeting.startMinutes);
                // The wall-clock time on that date, so a daylight-saving day keeps the class in place.
                const QDateTime classStart = platform::wallClock(day, meeting.startMinutes, zone);
                if (!classStart.isValid())
                    continue;
                // Subtracts elapsed time: a 9:00 class with a lead of 10 fires at 8:50, and one at
                // 0:05 fires at 23:55 the day before.
                const QDateTime fire = classStart.addSecs(-leadSeconds);
                if (!fire.isValid())
                    continue;
                // Strictly later: a reminder due exactly now is dropped.
                if (fire > now)
                    out.append(Occurrence{choice.course, meeting, classStart, fire});
            }
        }
    }
    // Ties go by course code, then by the order found. A repeatable order matters because the
    // position becomes part of the identifier.
    std::stable_sort(out.begin(), out.end(), [](const Occurrence& a, const Occurrence& b) {
        if (a.notificationDate != b.notificationDate)
            return a.notificationDate < b.notificationDate;
        return platform::localizedStandardCompare(a.course.code, b.course.code) < 0;
    });
    // Cutting after the sort keeps the earliest reminders.
    if (out.size() > kCap)
        out.resize(kCap);
    return out;
}

NotificationRequest ClassReminderScheduler::notificationRequest(const Occurrence& occurrence, int leadMinutes,
                                                                int index, const QTimeZone& zone)
{
    // The identifier must start with the prefix, or later passes would not find the reminder. A
    // class at 2026-08-31 09:00 UTC in position 0 gets the prefix followed by "1788166800.0"; the
    // position separates classes that start together.
    NotificationRequest request;
    request.identifier = identifierPrefix() + QString::number(occurrence.classStart.toSecsSinceEpoch()) + u'.'
                         + QString::number(index);
    // The word stays plural whatever the number: the text is fixed.
    request.content.title = QCoreApplication::translate("ClassReminderScheduler", "%1 starts in %2 minutes")
                                .arg(occurrence.course.code, QString::number(leadMinutes));
    request.content.body = occurrence.course.title + QStringLiteral(" \u2022 ") + occurrence.meeting.location;
    request.content.defaultSound = true;
    // The zone must be the one the occurrences were computed in, so that the trigger's calendar
    // fields name the same moment.
    request.trigger = platform::CalendarTrigger::matching(occurrence.notificationDate, zone);
    return request;
}
