#pragma once
// The planner's small texts, as pure functions of their inputs.
#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/notifications/notification_center.h"

// The displayed week's range without the year: "Sep 7–13" within one month, "Aug 31 – Sep 6"
// across two (months compared by number alone, so "Dec 28 – Jan 3").
QString weekRangeTitle(const QDate& weekStart, const QLocale& locale = QLocale());

// Whole minutes as hours and minutes: 90 → "1h 30m", 45 → "0h 45m", 600 → "10h", 1500 → "25h".
QString durationText(qint64 minutes);

// The week summary's line: "5 events  •  7h 30m scheduled" (the word stays "events" for 1).
QString weekSummaryLine(qint64 count, qint64 minutes);

// "This week" for the current week, else "Next week".
QString weekStateTitle(bool isCurrentWeek);

// The sidebar's "3 courses in your timetable" ("1 course …", "0 courses …").
QString courseCountText(qint64 count);

// The agenda's count capsule: "1 event", otherwise "N events" (0 included).
QString agendaCountText(qint64 count);

// A day cell's spoken count: "N events" for every N, 1 included.
QString dayEventsAccessibilityValue(qint64 count);

namespace platform {
struct StoreFailure;
class UserDefaults;
}

// Why a file could not be written, in plain words for a sentence: "the disk is full" (ENOSPC),
// "your disk quota is used up" (EDQUOT), "the folder is on a read-only file system" (EROFS),
// "TamberPlan has no permission to write there" (EACCES, EPERM), "the device failed to write"
// (EIO), else the system's own text of the error ("the file could not be written" without one).
QString storeFailureCause(int error);
// The same for a failure of the store: what sits in the file's place ("the settings file there
// is not a regular file", "… is too large to read", "… belongs to another user, so TamberPlan
// does not read it", "TamberPlan has no permission to read the settings file there"), "another
// program keeps changing the settings file", what is in the place of its lock file ("another
// program holds the settings file's lock “…”", "“…” is in the way of the settings file's lock"),
// or the cause of a refused write as above.
QString storeFailureCause(const platform::StoreFailure& failure);

// The window's words while the planner's data cannot be stored: the title, and the detail that
// names the cause and the folder and says that the changes are kept and saved later.
struct StoreFailureNotice {
    QString title;
    QString detail;
};
StoreFailureNotice storeFailureNotice(const platform::StoreFailure& failure);
// The window's words while another program keeps changing the settings file and every change of
// the planner is stored all the same: that the file is read again once it settles.
StoreFailureNotice fileKeepsChangingNotice(const platform::StoreFailure& failure);
// The window's words while the planner runs without the settings file it found at the start,
// which held no settings and was kept as `keptPath`: where to find it, and that a settings file
// put back is read and joined with the changes made meanwhile.
StoreFailureNotice keptAsideAtStartNotice(const QString& keptPath);
// The window's words, said once, when the reminders' file held no readable permission answer
// while a reminder kind was on: the switches are kept, and what became of the file.
StoreFailureNotice lostReminderFileNotice(const platform::LostAuthorization& lost);
// The window's words while a stored list (tasks, tags, the timetable, blocked times) that could not
// be read is kept aside in the settings file (under its key + ".unreadable"), which the planner
// does not show: which list, and the key it is kept under. nullopt when none is.
std::optional<StoreFailureNotice> unreadableListNotice(const platform::UserDefaults& store);
// Whether a change of `key` may change that notice.
bool mayChangeUnreadableListNotice(const QString& key);

// What the user knows by name among `keys` of the planner's store, each once, in this order:
// "tasks", "tags", "timetable", "blocked times", "grades", "settings" (every other key is a
// setting; a kept ".unreadable" copy counts as what it is a copy of).
QStringList storedDataNames(const QStringList& keys);
// "tasks", "tasks and tags", "tasks, tags and settings".
QString joinedDataNames(const QStringList& names);

// The close prompt's words when changes to `keys` cannot be stored.
struct UnsavedChangesPrompt {
    QString text;
    QString detail;
};
UnsavedChangesPrompt unsavedChangesPrompt(const QStringList& keys, const platform::StoreFailure& failure);

// The line said on the terminal when the planner ends with changes to `keys` it could not store
// in `filePath`, because of `error` (see storeFailureCause), or of `failure`.
QString unstoredAtExitLine(const QStringList& keys, const QString& filePath, int error);
QString unstoredAtExitLine(const QStringList& keys, const platform::StoreFailure& failure);
