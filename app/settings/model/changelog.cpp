/*
 * Holds a fixed table of changes and builds two header strings from a map of version information.
 * applicationInfo gathers that map from the running application; versionTitle and buildLine then
 * read it through textOr, which supplies a fallback for what is absent. Because the map and the
 * change list are parameters, both strings can be built from other data without touching the
 * application object. The order of the table matters, since buildLine takes the commit number from
 * the first entry.
 */
#include "settings/model/changelog.h"

#include <QCoreApplication>

namespace {

// Looks up one key and returns its text or the fallback. QVariantMap::value gives an invalid
// QVariant for an absent key, whose type is not QString, so absence and a wrong type take the same
// path. The integer 42 under CFBundleVersion therefore gives the fallback, while the string "42"
// is returned as it is.
QString textOr(const QVariantMap& info, const char* key, const QString& fallback)
{
    const QVariant value = info.value(QString::fromLatin1(key));
    // Only a real text counts: a number or a list under the key is treated as missing.
    if (value.typeId() != QMetaType::QString)
        return fallback;
    // An empty string passes the type test and is returned empty; the fallback covers absence and
    // wrong types, not emptiness.
    return value.toString();
}

}  // namespace

namespace Changelog {

// Each entry fills ChangelogChange by position: number, hash, date, title, detail. Swapping two of
// the texts would still compile, as all four are strings. A new entry belongs at the top, because
// buildLine reads the first number and isMarkerFilled picks position 0. The numbers fall from
// entry to entry but have a gap, 72 being followed by 70, so a number can't be worked out from a
// position.
const QList<ChangelogChange>& builtInChanges()
{
    // Built once, on the first call; later calls return the same list, so the reference stays
    // valid after the function returns. Adjacent literals within an entry are joined without a
    // separator, so a piece that is continued on the next line needs its own trailing space.
    static const QList<ChangelogChange> changes = {
        {72, "CURRENT", "Oct 2, 2026", "Match the Mac window to your appearance",
         QString::fromUtf8("The native Mac window now follows the app\u2019s light or dark appearance, including "
                           "immediately after changing Settings. This fixes the unreadable dark title text above the "
                           "sidebar when the app uses dark mode while macOS uses light mode.")},
        {70, "069616e", "Oct 1, 2026", "See a whole month on Mac",
         QString::fromUtf8("Added a Mac-only Month calendar with recurring classes, active task deadlines, highlighted "
                           "dates, month navigation, and a Today shortcut. Select a day to see all events, open course "
                           "details, or edit a task. Keyboard month navigation uses Command\u2013Left/Right while Month "
                           "is selected; existing page shortcuts remain available.")},
        {69, "b3e7a2f", "Oct 1, 2026", "Extend task deadlines with one tap",
         "Overdue and upcoming tasks gain a quick action that pushes the deadline back by a day without opening the editor."},
        {68, "5c09d41", "Oct 1, 2026", "Explain Keychain signing failures",
         "Sync now explains Keychain errors caused by missing signing entitlements and says how to fix them."},
        {67, "e81f3c6", "Oct 1, 2026", "Guide users through GitHub sync setup",
         "A step-by-step guide walks through creating a private repository and a fine-grained token for sync."},
        {66, "2a4d9b8", "Oct 1, 2026", "Choose optional iCloud or GitHub sync",
         "Planner data can now stay in sync across devices through iCloud or a private GitHub repository, or stay local."},
        {65, "9f61e07", "Oct 1, 2026", "Plan on iPad and Mac",
         "Larger screens get a sidebar layout, keyboard shortcuts, and a menu of planner commands."},
        {64, "47bc5d3", "Oct 1, 2026", "Preserve shared Xcode build settings",
         "Project build settings shared by every target are kept in one place so local changes no longer overwrite them."},
        {63, "187955c", "Sep 22, 2026 at 10:55 AM", "Organize tasks with custom tags",
         "Added reusable color-coded task tags, multi-tag assignment while creating or editing tasks, tag filters, "
         "persistent tag management, and tag-aware JSON and CSV import and export."},
        {62, "d4a08e1", "Sep 21, 2026 at 6:12 PM", "Track Econ 1 and Philosophy 1T grades",
         "Added gradebooks for Econ 1 and Philosophy 1T with their graded categories and running averages."},
        {61, "7e2b5f9", "Sep 21, 2026 at 11:40 AM", "Expand Grades with labs, explanations, and Math 27",
         "Grades now cover lab sections, explain how each course is weighted, and include a Math 27 gradebook."},
        {60, "c15f8a3", "Sep 20, 2026 at 4:27 PM", "Track CS35 grades throughout the semester",
         "A CS35 gradebook records assignments and exams and shows the projected course grade as scores come in."},
        {59, "08d3e6b", "Sep 19, 2026 at 9:03 PM", "Organize the app into focused source files",
         "Large source files were split into smaller files by feature to keep the code easier to follow."},
        {58, "f2a9c14", "Sep 19, 2026 at 1:15 PM", "Follow classes from the Lock Screen",
         "Lock Screen widgets show the current or next class with its room and the time remaining."},
        {57, "6b70e2d", "Sep 18, 2026 at 5:48 PM", "Follow every class from the Home Screen",
         "A Home Screen widget shows the class in progress, what comes next, and a timeline of the day."},
        {56, "a93c5e0", "Sep 18, 2026 at 10:22 AM", "Wake up based on the day's first class",
         "Optional wake-up alarms are timed from the first class of each day, with a cutoff for late starts."},
        {55, "3d8f471", "Sep 17, 2026 at 7:36 PM", "Give every main destination more room",
         "The main pages use the full width of the screen and keep their headers compact."},
        {54, "e4c2b98", "Sep 17, 2026 at 2:05 PM", "Preview the future campus map",
         "A campus map page previews where buildings and rooms will be shown in a later update."},
        {53, "1f6a3d2", "Sep 16, 2026 at 8:51 PM", "Task insights, schedule sharing, and reminder demos",
         "Added task statistics, sharing the timetable as a PDF, and demonstrations of class and morning reminders."},
        {52, "b58e0c7", "Sep 16, 2026 at 12:19 PM", "Dark themes, detailed history, and faster taps",
         "Every color theme gains a dark variant, the changelog shows more detail, and buttons respond sooner."},
        {51, "72d4f1a", "Sep 15, 2026 at 6:44 PM", "Show the current update in the changelog",
         "The newest change is marked as current at the top of the changelog timeline."},
        {50, "c9a1e63", "Sep 15, 2026 at 9:30 AM", "Import, search, reminders, themes, and changelog",
         "Added task import, settings search, class reminders, color themes, and a changelog of recent work."},
        {49, "4e07b5c", "Sep 14, 2026 at 3:58 PM", "Organize Settings and customize exports",
         "Settings are grouped into pages, and task exports let you choose which fields to include."},
        {48, "8b3f2e9", "Sep 13, 2026 at 8:14 PM", "Restore back navigation while changing courses",
         "Changing courses from Settings can be cancelled again, returning to the previous selection."},
        {47, "d6e914b", "Sep 13, 2026 at 11:02 AM", "Smooth Settings navigation",
         "Opening and leaving Settings pages now slides smoothly without flicker."},
        {46, "05a7c8d", "Sep 12, 2026 at 5:37 PM", "Implement current-timetable import",
         "An existing timetable can be added by hand or read from a screenshot of the registration page."},
        {45, "a2f6d03", "Sep 12, 2026 at 10:45 AM", "Add first-launch setup choices",
         "On first launch you choose between building a new timetable and adding the one you registered."},
        {44, "e7b1940", "Sep 11, 2026 at 7:26 PM", "Export tasks as JSON or CSV",
         "Tasks can be exported as JSON or CSV files with their courses, due dates, and completion."},
        {43, "3c58fa6", "Sep 11, 2026 at 1:09 PM", "Swipe back from Settings",
         "A swipe from the leading edge leaves a Settings page or closes Settings."},
        {42, "96d2c17", "Sep 10, 2026 at 6:33 PM", "Add schedule screen swipe navigation",
         "Schedule options can be browsed by swiping between them."},
        {41, "f40e8b5", "Sep 10, 2026 at 9:48 AM", "Optimize schedule generation",
         "Timetable options are generated faster by ruling out clashing sections earlier."},
        {40, "2b9d6a1", "Sep 9, 2026 at 4:12 PM", "Fix Agenda clipping",
         "Long class and task titles in the Agenda no longer get cut off at the edge."},
        {39, "c7e3058", "Sep 8, 2026 at 8:57 PM", "Add next-week navigation",
         "The week view can move forward to next week and back to the current one."},
        {38, "58a1dc4", "Sep 8, 2026 at 12:40 PM", "Make schedule paging interruptible",
         "Paging between schedule options can be interrupted by a new swipe mid-animation."},
        {37, "0d6f2b9", "Sep 7, 2026 at 3:21 PM", "Place timed tasks on the calendar",
         "Tasks with a scheduled time now appear in the calendar beside the classes of that day."},
        {36, "9e4a7c0", "Sep 6, 2026 at 7:05 PM", "Edit existing tasks",
         "Tasks can be opened and edited after they have been created."},
        {35, "61b8e3f", "Sep 5, 2026 at 11:18 AM", "Improve rapid navigation",
         "Tapping quickly between pages no longer leaves screens half-shown."},
        {34, "b2c0f96", "Sep 4, 2026 at 5:42 PM", "Course details and celebrations",
         "Tapping a class opens its course details, and completing tasks can trigger a celebration."},
        {33, "d01743c", "Sep 3, 2026 at 2:48 PM", "Expand course tasks and stabilize navigation",
         "Added course grouping and due dates while hardening animated tab changes."},
    };
    return changes;
}

// Collects the version details into the map that versionTitle and buildLine expect. An unset item
// is left out, so that textOr sees it as absent. With neither item set the map is empty, and the
// title reads "TamberPlan 1.0".
QVariantMap applicationInfo()
{
    QVariantMap info;
    const QString version = QCoreApplication::applicationVersion();
    // Without this test an unset version would be stored as an empty string, which textOr accepts,
    // and the title would end after the app's name.
    if (!version.isEmpty())
        info.insert(QStringLiteral("CFBundleShortVersionString"), version);
    // applicationVersion is static and needs no application object, but property is called on one,
    // so the pointer is checked first.
    if (QCoreApplication::instance()) {
        const QVariant build = QCoreApplication::instance()->property("CFBundleVersion");
        // property returns an invalid QVariant for a name that was not set. A valid value goes in
        // with its own type, so a build set as an integer is kept here and turned down later by
        // textOr.
        if (build.isValid())
            info.insert(QStringLiteral("CFBundleVersion"), build);
    }
    return info;
}

QString versionTitle(const QVariantMap& info)
{
    return QStringLiteral("TamberPlan ") + textOr(info, "CFBundleShortVersionString", QStringLiteral("1.0"));
}

QString buildLine(const QVariantMap& info, const QList<ChangelogChange>& changes)
{
    // first() must not be called on an empty list, so emptiness is tested before it. The built-in
    // table gives 72, the record's own number and not the count of entries.
    const qint64 number = changes.isEmpty() ? 65 : changes.first().commitNumber;
    // The first arg fills %1 with the build text, the second fills %2 with the number. A plain %2
    // applies no locale, so 1234 gets no grouping sign. An empty map with the built-in table gives
    // "BUILD 1 • COMMIT #72".
    return QStringLiteral("BUILD %1 \u2022 COMMIT #%2")
        .arg(textOr(info, "CFBundleVersion", QStringLiteral("1")))
        .arg(number);
}

}  // namespace Changelog
