/*
 * Turns stored course data into display strings and a map-search URL, without keeping state.
 * Missing or unusable input yields a translated fallback word, or no URL at all, so callers need
 * not check it beforehand.
 */
#include "setup/course_detail_texts.h"

#include <QCoreApplication>
#include <QLocale>

#include "catalog/time_label.h"
#include "platform/foundation/dates.h"

namespace coursedetail {

namespace {

// Free functions have no class to supply a translation context, so it is named here; changing it
// would detach the existing translations.
QString tr(const char* text)
{
    return QCoreApplication::translate("CourseDetailView", text);
}

// Percent-encodes everything but the unreserved characters (letters, digits, "-", ".", "_", "~"),
// as UTF-8.
QByteArray strictQueryValue(const QString& value)
{
    return value.toUtf8().toPercentEncoding();
}

}  // namespace

QString professorText(const QString& instructor)
{
    const QString trimmed = instructor.trimmed();
    return trimmed.isEmpty() ? tr("Staff") : trimmed;
}

QString dayText(int weekday)
{
    const std::optional<int> qtDay = platform::qtDayOfWeek(weekday);
    return qtDay ? QLocale().dayName(*qtDay, QLocale::LongFormat) : tr("Meeting");
}

QString timesAndRoomText(const CourseMeeting& meeting)
{
    return timeLabel(meeting.startMinutes) + u'\u2013' + timeLabel(meeting.endMinutes) + QStringLiteral("  \u2022  ")
           + meeting.location;
}

QString descriptionText(const Course& course)
{
    // Passing the three values in one arg() call replaces them in a single pass, so a title
    // containing "%2" stays as written.
    return tr("%1 is offered by the %2 department during %3.").arg(course.title, course.department, tr("Fall 2026"));
}

std::optional<QUrl> mapsURL(const QString& location)
{
    const QString trimmed = location.trimmed();
    if (trimmed.isEmpty() || trimmed.toLower() == u"tba")
        return std::nullopt;
    const QByteArray query = "api=1&query=" + strictQueryValue(trimmed + QStringLiteral(", Orvane College"));
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("www.google.com"));
    url.setPath(QStringLiteral("/maps/search/"));
    // The query is already encoded ("A&B" became "A%26B"), and strict mode rejects malformed input
    // instead of repairing it; the validity check below catches that.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

}  // namespace coursedetail
