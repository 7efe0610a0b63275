#include "builder/views/schedule_pdf_layout.h"

#include <QCoreApplication>
#include <algorithm>

#include "catalog/saved_schedule.h"
#include "catalog/time_label.h"
#include "platform/foundation/formats.h"
#include "platform/foundation/text.h"

namespace schedulepdf {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SchedulePDFBuilder", text);
}

}  // namespace

QString weekdayName(int weekday)
{
    static const char* const names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    if (weekday < 1 || weekday > 7)
        return QStringLiteral("Day");
    return QString::fromLatin1(names[weekday - 1]);
}

QString sectionLine(const CourseOption& option)
{
    QString instructor = option.instructor;
    instructor.replace(u',', QStringLiteral(", "));
    return QStringLiteral("Section ") + option.sectionLabel + QStringLiteral(" \u2022 ") + instructor;
}

QString meetingLine(const CourseMeeting& meeting)
{
    const QString separator = QStringLiteral("  \u2022  ");
    return weekdayName(meeting.weekday) + separator + timeLabel(meeting.startMinutes) + QChar(0x2013)
           + timeLabel(meeting.endMinutes) + separator + meeting.location;
}

QList<CourseMeeting> orderedMeetings(const QList<CourseMeeting>& meetings)
{
    QList<CourseMeeting> sorted = meetings;
    std::stable_sort(sorted.begin(), sorted.end(), [](const CourseMeeting& a, const CourseMeeting& b) {
        if (a.weekday != b.weekday)
            return a.weekday < b.weekday;
        return a.startMinutes < b.startMinutes;
    });
    return sorted;
}

double cardHeight(qsizetype meetingCount)
{
    return 76 + kMeetingLineSpacing * double(std::max<qsizetype>(meetingCount, 1));
}

QString subtitle(qsizetype courseCount, const QDateTime& generatedAt, const QLocale& locale)
{
    return tr("Fall 2026 \u2022 %1 courses \u2022 Generated %2")
        .arg(courseCount)
        .arg(platform::skeletonText(generatedAt, QStringLiteral("yMMMdjmm"), locale,
                                    generatedAt.timeZone()));
}

Plan plan(const QList<ScheduledCourseChoice>& choices, const QDateTime& generatedAt, const QLocale& locale)
{
    Plan result;
    double y = 0;

    auto beginPage = [&](bool isContinuation) {
        Page page;
        page.number = int(result.pages.size()) + 1;
        page.isContinuation = isContinuation;
        if (isContinuation) {
            page.title = tr("TamberPlan Schedule \u2014 continued");
            y = kContinuationTop;
        } else {
            page.title = tr("My TamberPlan Schedule");
            page.subtitle = subtitle(choices.size(), generatedAt, locale);
            y = kFirstPageTop;
        }
        result.pages.append(page);
    };

    beginPage(false);

    QList<ScheduledCourseChoice> sorted = choices;
    platform::stableSortLocalized(sorted, [](const ScheduledCourseChoice& c) { return c.course.code; });

    for (const ScheduledCourseChoice& choice : sorted) {
        const qsizetype n = choice.option.meetings.size();
        const double height = cardHeight(n);
        if (y + height > kBottomLimit) {
            result.pages.last().footer = tr("Page %1").arg(result.pages.last().number);
            beginPage(true);
        }
        Card card;
        card.top = y;
        card.height = height;
        card.code = choice.course.code;
        card.title = choice.course.title;
        card.sectionLine = sectionLine(choice.option);
        if (n == 0) {
            card.timeToBeAnnounced = true;
            card.meetingLines << tr("Meeting time to be announced");
        } else {
            for (const CourseMeeting& meeting : orderedMeetings(choice.option.meetings))
                card.meetingLines << meetingLine(meeting);
        }
        result.pages.last().cards.append(card);
        y = card.top + 52 + kMeetingLineSpacing * double(std::max<qsizetype>(n, 1)) + 18;
    }

    result.pages.last().footer =
        tr("Page %1 \u2022 Exported from TamberPlan").arg(result.pages.last().number);
    return result;
}

}  // namespace schedulepdf
