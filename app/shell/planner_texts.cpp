/*
 * Turns counts, dates, error numbers and store failures into sentences for the window, the close
 * prompt and the terminal. The larger texts are assembled from smaller ones: a StoreFailure goes
 * through storeFailureCause(), changed keys go through storedDataNames() and joinedDataNames(),
 * and the results fill the markers of a translated sentence. No state is kept apart from a
 * constant list of keys, which unreadableListNotice() and mayChangeUnreadableListNotice() both
 * consult so that they agree on which lists matter.
 */
#include "shell/planner_texts.h"

#include <QCoreApplication>
#include <QDir>

#include <cerrno>


#include "platform/defaults/user_defaults.h"
#include "platform/foundation/formats.h"
#include "shell/planner_settings.h"

QString weekRangeTitle(const QDate& weekStart, const QLocale& locale)
{
    const QDate end = weekStart.addDays(6);
    // An invalid start, or one so late that six more days leave QDate's range, gives nothing to
    // print, so the title falls back to “This week”.
    if (!weekStart.isValid() || !end.isValid())
        return weekStateTitle(true);
    const QString start = platform::skeletonText(weekStart, QStringLiteral("MMMd"), locale);
    // Seven days cross at most one month boundary, so comparing month numbers is enough even over
    // New Year: 28 December plus 6 days is 3 January, 12 against 1.
    if (weekStart.month() != end.month())
        return start + QStringLiteral(" \u2013 ") + platform::skeletonText(end, QStringLiteral("MMMd"), locale);
    return start + QStringLiteral("\u2013") + platform::skeletonText(end, QStringLiteral("d"), locale);
}

QString durationText(qint64 minutes)
{
    const qint64 hours = minutes / 60;
    // What is left after whole hours: 135 gives 2 and 135 - 120 = 15. Hours are not wrapped into
    // days.
    const qint64 rest = minutes - 60 * hours;
    if (rest != 0)
        return QStringLiteral("%1h %2m").arg(hours).arg(rest);
    return QStringLiteral("%1h").arg(hours);
}

QString weekSummaryLine(qint64 count, qint64 minutes)
{
    // The count goes in first and is plain digits, so it cannot bring in a marker that the second
    // arg() would mistake for %2.
    return QCoreApplication::translate("WeekSummary", "%1 events  \u2022  %2 scheduled").arg(count).arg(durationText(minutes));
}

QString weekStateTitle(bool isCurrentWeek)
{
    return isCurrentWeek ? QCoreApplication::translate("WeekSummary", "This week")
                         : QCoreApplication::translate("WeekSummary", "Next week");
}

QString courseCountText(qint64 count)
{
    return count == 1 ? QCoreApplication::translate("PlannerSidebar", "%1 course in your timetable").arg(count)
                      : QCoreApplication::translate("PlannerSidebar", "%1 courses in your timetable").arg(count);
}

QString agendaCountText(qint64 count)
{
    return count == 1 ? QCoreApplication::translate("AgendaPage", "%1 event").arg(count)
                      : QCoreApplication::translate("AgendaPage", "%1 events").arg(count);
}

QString dayEventsAccessibilityValue(qint64 count)
{
    return QCoreApplication::translate("DayPicker", "%1 events").arg(count);
}

QString storeFailureCause(int error)
{
    const char* context = "StoreFailure";
    // Numbers with a wording of their own return from the switch; others leave it for the system's
    // text below. Zero is caught here because it stands for a failure without an error number,
    // about which the system has nothing to say.
    switch (error) {
    case ENOSPC: return QCoreApplication::translate(context, "the disk is full");
    case EDQUOT: return QCoreApplication::translate(context, "your disk quota is used up");
    case EROFS: return QCoreApplication::translate(context, "the folder is on a read-only file system");
    case EACCES:
    case EPERM: return QCoreApplication::translate(context, "TamberPlan has no permission to write there");
    case EIO: return QCoreApplication::translate(context, "the device failed to write");
    case 0: return QCoreApplication::translate(context, "the file could not be written");
    }
    return QCoreApplication::translate(context, "the system reported “%1”").arg(qt_error_string(error));
}

QString storeFailureCause(const platform::StoreFailure& failure)
{
    const char* context = "StoreFailure";
    using Cause = platform::StoreFailure::Cause;
    // The causes that return here ignore failure.error. Cause::write leaves the switch to be
    // described by its error number, and so would a cause added to the enum without a case.
    switch (failure.cause) {
    case Cause::notRegularFile:
        return QCoreApplication::translate(context, "the settings file there is not a regular file");
    case Cause::tooLarge: return QCoreApplication::translate(context, "the settings file there is too large to read");
    case Cause::otherOwner:
        return QCoreApplication::translate(context,
                                           "the settings file there belongs to another user, so TamberPlan does not "
                                           "read it");
    case Cause::noReadPermission:
        return QCoreApplication::translate(context, "TamberPlan has no permission to read the settings file there");
    case Cause::keepsChanging:
        return QCoreApplication::translate(context, "another program keeps changing the settings file");
    case Cause::lockHeld:
        return QCoreApplication::translate(context, "another program holds the settings file’s lock “%1”")
            .arg(QDir::toNativeSeparators(failure.filePath + QStringLiteral(".lock")));
    case Cause::lockInTheWay:
        return QCoreApplication::translate(context,
                                           "“%1”, in the place of the settings file’s lock, is not a lock file, so "
                                           "TamberPlan leaves it as it is")
            .arg(QDir::toNativeSeparators(failure.filePath + QStringLiteral(".lock")));
    case Cause::write: break;
    }
    return storeFailureCause(failure.error);
}

StoreFailureNotice storeFailureNotice(const platform::StoreFailure& failure)
{
    const char* context = "StoreFailure";
    // The multi-argument arg() replaces the markers in one pass, so a folder whose name contains
    // “%2” is printed as it stands. Chained calls would put the cause into the folder's name too.
    return {QCoreApplication::translate(context, "Your changes aren’t saved yet"),
            QCoreApplication::translate(context,
                                        "TamberPlan can’t save to %1: %2. Your changes are kept while TamberPlan "
                                        "stays open, and saved automatically as soon as that works again.")
                .arg(QDir::toNativeSeparators(failure.folder()), storeFailureCause(failure))};
}

StoreFailureNotice fileKeepsChangingNotice(const platform::StoreFailure& failure)
{
    const char* context = "StoreFailure";
    return {QCoreApplication::translate(context, "Another program keeps changing your settings"),
            QCoreApplication::translate(context,
                                        "Your changes are saved in %1. TamberPlan shows what the other program "
                                        "changed there once the file stops changing.")
                .arg(QDir::toNativeSeparators(failure.folder()))};
}

StoreFailureNotice keptAsideAtStartNotice(const QString& keptPath)
{
    const char* context = "StoreFailure";
    return {QCoreApplication::translate(context, "Your settings file couldn’t be read"),
            QCoreApplication::translate(context,
                                        "It holds no settings, so TamberPlan kept it as %1 and started without it. "
                                        "Put a readable settings file back in its place and TamberPlan reads it, "
                                        "keeping your changes.")
                .arg(QDir::toNativeSeparators(keptPath))};
}

StoreFailureNotice lostReminderFileNotice(const platform::LostAuthorization& lost)
{
    using Cause = platform::LostAuthorization::Cause;
    const char* context = "ReminderFile";
    const QString path = QDir::toNativeSeparators(lost.path);
    // Closes all four messages below, so it is translated once and passed as the last argument.
    const QString kept = QCoreApplication::translate(context, "Your reminders stay on.");
    switch (lost.cause) {
    case Cause::inTheWay:
        return {QCoreApplication::translate(context, "Your reminders file couldn’t be read"),
                QCoreApplication::translate(context,
                                            "Something that isn’t a reminders file is at %1. TamberPlan shows your "
                                            "reminders while it runs, but can’t save them until that is moved. %2")
                    .arg(path, kept)};
    case Cause::unreadable:
        // Without a kept copy the markers are the path and the closing sentence; with one, %2
        // becomes the copy's path and the closing sentence moves to %3. The arguments must follow
        // the template chosen.
        return {QCoreApplication::translate(context, "Your reminders file was replaced"),
                (lost.keptAs.isEmpty()
                     ? QCoreApplication::translate(context, "%1 was empty or damaged, so TamberPlan made a new one. %2")
                           .arg(path, kept)
                     : QCoreApplication::translate(context,
                                                   "%1 was damaged, so TamberPlan kept it as %2 and made a new one. %3")
                           .arg(path, QDir::toNativeSeparators(lost.keptAs), kept))};
    case Cause::missing:
        break;
    }
    return {QCoreApplication::translate(context, "Your reminders file was replaced"),
            QCoreApplication::translate(context, "%1 was missing, so TamberPlan made a new one. %2").arg(path, kept)};
}

namespace {

const QStringList& storedLists()
{
    using namespace PlannerSettings;
    // Built on first use and shared afterwards. The order decides which list
    // unreadableListNotice() names when several have copies set aside; a key left out here is
    // neither looked for nor reacted to.
    static const QStringList lists = {todoItems.key(), todoTags.key(), savedSchedule.key(), classTimeExclusions.key()};
    return lists;
}

}  // namespace

std::optional<StoreFailureNotice> unreadableListNotice(const platform::UserDefaults& store)
{
    const char* context = "StoreFailure";
    // Stops at the first list with a copy aside: if both tasks and blocked times are affected, the
    // notice speaks of tasks until that copy is gone, and then of blocked times.
    for (const QString& list : storedLists()) {
        const QString aside = platform::UserDefaults::unreadableKey(list);
        // (Told from the copy kept aside: deciding whether the list itself reads would decode a
        // long list on the window's thread at every change from outside.)
        if (!store.contains(aside))
            continue;
        const QString what = storedDataNames({list}).value(0);
        return StoreFailureNotice{
            QCoreApplication::translate(context, "Some of your %1 couldn’t be read").arg(what),
            QCoreApplication::translate(context,
                                        "The %1 stored in %2 can’t be read, so TamberPlan doesn’t show them. They "
                                        "are kept as they were under the key “%3” in that file.")
                .arg(what, QDir::toNativeSeparators(store.filePath()), aside)};
    }
    return std::nullopt;
}

bool mayChangeUnreadableListNotice(const QString& key)
{
    // A plain list key gives false, since the notice looks for the copy alone, and so does the
    // copy of a key outside storedLists(). The suffix is tested first, so chopped() removes just
    // those 11 characters. It must match what unreadableKey() adds, or changes would go unnoticed.
    return key.endsWith(QLatin1String(".unreadable"))
        && storedLists().contains(key.chopped(int(qstrlen(".unreadable"))));
}

QStringList storedDataNames(const QStringList& keys)
{
    using namespace PlannerSettings;
    const char* context = "StoredData";
    // The enumerators index both arrays below and set the output order. The last one, kinds, is
    // their count, so a new kind goes before it and needs its name at the same position in names.
    enum Kind { tasks, tags, timetable, blockedTimes, grades, settings, kinds };
    bool found[kinds] = {};
    // Taken by value, since the suffix is cut from it. Setting flags makes duplicates collapse:
    // the tags key, the tasks key and the tasks key with “.unreadable” give “tasks”, “tags”.
    for (QString key : keys) {
        if (key.endsWith(QLatin1String(".unreadable")))
            key.chop(int(qstrlen(".unreadable")));
        // Exact keys are tried first, then the ending “Gradebook”, which covers any number of
        // grade keys. An unknown key counts as a setting, so a newly stored list is called
        // “settings” until it gets a branch.
        if (key == todoItems.key())
            found[tasks] = true;
        else if (key == todoTags.key())
            found[tags] = true;
        else if (key == savedSchedule.key())
            found[timetable] = true;
        else if (key == classTimeExclusions.key())
            found[blockedTimes] = true;
        else if (key.endsWith(QLatin1String("Gradebook")))
            found[grades] = true;
        else
            found[settings] = true;
    }
    const QString names[kinds] = {
        QCoreApplication::translate(context, "tasks"),      QCoreApplication::translate(context, "tags"),
        QCoreApplication::translate(context, "timetable"),  QCoreApplication::translate(context, "blocked times"),
        QCoreApplication::translate(context, "grades"),     QCoreApplication::translate(context, "settings")};
    QStringList out;
    for (int kind = 0; kind < kinds; ++kind)
        if (found[kind])
            out.append(names[kind]);
    return out;
}

QString joinedDataNames(const QStringList& names)
{
    // Covers the empty list as well, for which value(0) is an empty string; last() below must not
    // be called on one.
    if (names.size() < 2)
        return names.value(0);
    // With tasks, tags and settings, first(2) joined by the comma gives “tasks, tags”, and
    // “settings” follows the “and”.
    return QCoreApplication::translate("StoredData", "%1 and %2")
        .arg(names.first(names.size() - 1).join(QCoreApplication::translate("StoredData", ", ")), names.last());
}

UnsavedChangesPrompt unsavedChangesPrompt(const QStringList& keys, const platform::StoreFailure& failure)
{
    const char* context = "UnsavedChanges";
    const QString what = joinedDataNames(storedDataNames(keys));
    return {QCoreApplication::translate(context, "Your changes to %1 can’t be saved.").arg(what),
            QCoreApplication::translate(context,
                                        "TamberPlan can’t save to %1: %2. Choose Try Again once that is fixed, "
                                        "or quit without saving and lose these changes to %3.")
                .arg(QDir::toNativeSeparators(failure.folder()), storeFailureCause(failure), what)};
}

QString unstoredAtExitLine(const QStringList& keys, const QString& filePath, int error)
{
    return QCoreApplication::translate("UnsavedChanges",
                                       "TamberPlan could not store your changes to %1 in %2 (%3); they are lost.")
        .arg(joinedDataNames(storedDataNames(keys)), QDir::toNativeSeparators(filePath), storeFailureCause(error));
}

QString unstoredAtExitLine(const QStringList& keys, const platform::StoreFailure& failure)
{
    // The same sentence as in the overload above, so one translation serves both; here the cause
    // comes from the whole failure, which can also name a held lock. storeAtSessionEnd() prints
    // this line.
    return QCoreApplication::translate("UnsavedChanges",
                                       "TamberPlan could not store your changes to %1 in %2 (%3); they are lost.")
        .arg(joinedDataNames(storedDataNames(keys)), QDir::toNativeSeparators(failure.filePath),
             storeFailureCause(failure));
}
