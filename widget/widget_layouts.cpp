/*
 * Turns a resolved WidgetStatus into plain layout values holding the texts, sizes, colours and
 * dates to draw, without painting anything. Home-screen and accessory families have one builder
 * each, and both switch on the status kind: the two class kinds copy from the status's occurrence,
 * the others take fixed texts. Both builders pass rooms through locationText, while only the
 * home-screen one uses accentColor and homeEmpty. Nothing is remembered between calls.
 */
#include "widget/widget_layouts.h"

#include <QCoreApplication>

#include "platform/ui/colors.h"

namespace tamberwidget {

QColor accentColor(const QString& name)
{
    struct Row {
        const char* name;
        double r, g, b;
    };
    static const Row kPalette[] = {
        {"blue", 0.28, 0.58, 0.96}, {"green", 0.30, 0.76, 0.48}, {"plum", 0.68, 0.42, 0.88},
        {"gold", 0.97, 0.68, 0.24}, {"teal", 0.22, 0.76, 0.76},  {"indigo", 0.46, 0.52, 0.96},
        {"rose", 0.92, 0.39, 0.61},
    };
    // The comparison is case-sensitive, so "blue" matches the first row while "Blue" or an empty
    // name runs through the whole table to the fallback.
    for (const Row& row : kPalette)
        if (name == QLatin1String(row.name))
            return platform::srgb(row.r, row.g, row.b);
    return platform::srgb(0.96, 0.40, 0.38);
}

QColor emptyStateIconColor()
{
    // These are the same components as accentColor's fallback, written out separately, so a change
    // to one does not carry over to the other.
    return platform::srgb(0.96, 0.40, 0.38);
}

QColor backgroundGradientStart()
{
    return platform::srgb(0.12, 0.13, 0.16);
}

QColor backgroundGradientEnd()
{
    return platform::srgb(0.19, 0.12, 0.15);
}

QString locationText(const QString& location)
{
    // Only an empty string is replaced; a room made of spaces is returned unchanged.
    return location.isEmpty() ? QStringLiteral("Location unavailable") : location;
}

namespace {
// The pointers refer to string literals, which live as long as the program, so a triple can be
// returned by value. The texts are later read as Latin-1.
struct EmptyTriple {
    const char* icon;
    const char* title;
    const char* detail;
};

EmptyTriple homeEmpty(WidgetStatus::Kind kind)
{
    switch (kind) {
    case WidgetStatus::Kind::NoTimedClasses:
        return {"clock.badge.questionmark", "No class times", "Your saved courses have no timed meetings"};
    case WidgetStatus::Kind::NoUpcomingClasses:
        return {"checkmark.circle.fill", "Classes complete", "Nothing else is scheduled"};
    // Serves NoSchedule; homeScreenLayout handles the two class kinds itself and never passes them
    // here.
    default:
        return {"calendar.badge.plus", "Add your timetable", "Open TamberPlan to get started"};
    }
}
}  // namespace

HomeScreenLayout homeScreenLayout(const WidgetStatus& status, WidgetFamily family, const QDate& today,
                                  const QTimeZone& zone)
{
    HomeScreenLayout layout;
    // Every family other than SystemSmall gets the wide form.
    layout.wide = family != WidgetFamily::SystemSmall;
    const bool small = !layout.wide;
    switch (status.kind) {
    case WidgetStatus::Kind::InClass:
    case WidgetStatus::Kind::UpNext: {
        // Both class kinds must arrive with an occurrence, because it is dereferenced without a
        // check.
        const ClassOccurrence& o = *status.occurrence;
        const bool current = status.kind == WidgetStatus::Kind::InClass;
        layout.kind = current ? HomeScreenLayout::Kind::CurrentClass : HomeScreenLayout::Kind::NextClass;
        layout.spacing = current ? (small ? 8 : 10) : (small ? 7 : 9);
        layout.courseCode = o.meeting.courseCode;
        layout.codePointSize = small ? 22 : 26;
        // On the small family the title stays nullopt, which differs from a title that is present
        // but empty.
        if (layout.wide)
            layout.courseTitle = o.meeting.courseTitle;
        layout.location = locationText(o.meeting.location);
        layout.accent = accentColor(o.meeting.accent);
        layout.start = o.start;
        layout.end = o.end;
        // The date is taken after conversion to the zone, since one instant can fall on two dates:
        // 23:30 UTC is already tomorrow at UTC+2. The caller's today must be reckoned in the same
        // zone.
        layout.startIsToday = o.start.toTimeZone(zone).date() == today;
        break;
    }
    default: {
        const EmptyTriple t = homeEmpty(status.kind);
        layout.kind = HomeScreenLayout::Kind::Empty;
        layout.spacing = 9;
        layout.icon = QString::fromLatin1(t.icon);
        layout.title = QString::fromLatin1(t.title);
        layout.detail = QString::fromLatin1(t.detail);
        layout.detailLineLimit = small ? 2 : 1;
        break;
    }
    }
    return layout;
}

AccessoryLayout accessoryLayout(const WidgetStatus& status)
{
    AccessoryLayout a;
    a.status = status.kind;
    // With no default here, a compiler can warn about a newly added kind, whereas homeScreenLayout
    // would treat it as empty.
    switch (status.kind) {
    case WidgetStatus::Kind::InClass:
    case WidgetStatus::Kind::UpNext: {
        const ClassOccurrence& o = *status.occurrence;
        const bool current = status.kind == WidgetStatus::Kind::InClass;
        a.symbol = current ? QStringLiteral("book.closed.fill") : QStringLiteral("clock.fill");
        a.courseCode = o.meeting.courseCode;
        // remove() edits in place, so it works on a copy: "CPSC 035" gives "CPSC035" and
        // courseCode keeps its space.
        a.faceCode = QString(o.meeting.courseCode).remove(QLatin1Char(' '));
        a.location = locationText(o.meeting.location);
        a.start = o.start;
        a.end = o.end;
        const QString separator = QStringLiteral(" \u00B7 ");
        // The lead ends in the separator so the live part can follow directly, as in "Next: CPSC
        // 035 · ".
        a.inlineLead = current ? o.meeting.courseCode + separator
                               : QStringLiteral("Next: ") + o.meeting.courseCode + separator;
        if (current) {
            a.accessibleLabel = o.meeting.courseCode;
            a.accessibleValue = QCoreApplication::translate("ClassProgressWidget", "Class in progress");
        } else {
            a.title = QCoreApplication::translate("ClassProgressWidget", "UP NEXT");
            a.accessibleLabel = QCoreApplication::translate("ClassProgressWidget", "Next class, %1").arg(o.meeting.courseCode);
        }
        break;
    }
    // From here on the kinds have no occurrence to read, so codes, location and dates keep their
    // defaults.
    case WidgetStatus::Kind::NoSchedule:
        a.symbol = QStringLiteral("calendar.badge.plus");
        a.inlineLead = QCoreApplication::translate("ClassProgressWidget", "Open TamberPlan to add your timetable");
        a.accessibleLabel = QStringLiteral("Add timetable");
        a.title = QStringLiteral("Add your timetable");
        a.detail = QStringLiteral("Open TamberPlan to get started");
        break;
    case WidgetStatus::Kind::NoTimedClasses:
        a.symbol = QStringLiteral("clock.badge.questionmark");
        a.inlineLead = QCoreApplication::translate("ClassProgressWidget", "No timed classes");
        a.accessibleLabel = QStringLiteral("No timed classes");
        a.title = QStringLiteral("No timed classes");
        a.detail = QStringLiteral("Check your saved schedule");
        break;
    case WidgetStatus::Kind::NoUpcomingClasses:
        a.symbol = QStringLiteral("checkmark.circle.fill");
        a.inlineLead = QCoreApplication::translate("ClassProgressWidget", "Classes complete");
        a.accessibleLabel = QStringLiteral("Classes complete");
        a.title = QStringLiteral("Classes complete");
        a.detail = QStringLiteral("Nothing else is scheduled");
        break;
    }
    return a;
}

}  // namespace tamberwidget
