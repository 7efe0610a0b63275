#include "todos/model/todo_screen_rules.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimeZone>
#include <algorithm>

#include "platform/foundation/formats.h"
#include "platform/foundation/text.h"
#include "todos/model/todo_list_model.h"

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("TodoListView", text);
}

// The end may be 1440 but the start may not, and an empty block fails: 1380–1440 passes, 600–600
// does not.
bool validBlock(const std::optional<int>& start, const std::optional<int>& end)
{
    return start && end && *start >= 0 && *start <= 1439 && *end >= 1 && *end <= 1440 && *start < *end;
}

}  // namespace

QString todoShortDate(const QDateTime& date, const QLocale& locale)
{
    if (!date.isValid())
        return {};
    // Every row of a long list writes a date, and the locale's pattern is costly to look up;
    // the few distinct days written are kept per locale.
    thread_local QHash<QString, QHash<qint64, QString>> written;
    QHash<qint64, QString>& days = written[locale.bcp47Name()];
    const QDate day = date.toLocalTime().date();
    const auto found = days.constFind(day.toJulianDay());
    if (found != days.cend())
        return *found;
    // Bounds the cache by dropping all days of this locale at once; they are written again when
    // next asked for.
    if (days.size() > 2048)
        days.clear();
    const QString text = platform::skeletonText(day, QStringLiteral("MMMd"), locale);
    days.insert(day.toJulianDay(), text);
    return text;
}

TodoStatusLine todoStatusLine(const TodoItem& item, const QDateTime& now, const QLocale& locale)
{
    // A completed task with no completion instant falls through and is described by its due date
    // instead.
    if (item.isCompleted && item.completedAt)
        return {tr("Completed %1").arg(todoShortDate(*item.completedAt, locale)), QStringLiteral("checkmark"),
                TodoStatusTone::green};
    if (item.dueDate) {
        QString suffix;
        if (const auto range = item.timeRangeText())
            suffix = QStringLiteral("  \u2022  ") + *range;
        const QTimeZone zone = QTimeZone::systemTimeZone();  // looked up once: it costs a file lookup
        // Whole days are compared, so a task due at 9:00 today is not overdue at 15:00.
        const bool overdue = todoStartOfDay(*item.dueDate, zone) < todoStartOfDay(now, zone);
        return {tr("Due %1%2").arg(todoShortDate(*item.dueDate, locale), suffix), QStringLiteral("calendar"),
                overdue ? TodoStatusTone::accent : TodoStatusTone::secondary};
    }
    return {tr("No due date"), QStringLiteral("calendar.badge.minus"), TodoStatusTone::secondary};
}

bool todoCanExtendDeadline(const TodoItem& item)
{
    return !item.isCompleted && item.dueDate.has_value();
}

QString todoListName(qsizetype count, const QLocale& locale)
{
    return tr("Tasks, %1").arg(locale.toString(count));
}

void TodoTimeRange::pickStart(const QTime& time)
{
    const int m = time.hour() * 60 + time.minute();
    // The cap leaves room for 15 minutes before midnight. Picking 23:50 gives 1430, cut to 1425;
    // an end of 600 then moves to 1440, as 1485 would pass the day's end.
    startMinutes = std::min(m, 1425);
    if (startMinutes >= endMinutes)
        endMinutes = startMinutes + 60 < 1440 ? startMinutes + 60 : 1440;
}

void TodoTimeRange::pickEnd(const QTime& time)
{
    const int m = time.hour() * 60 + time.minute();
    if (m == 0) {
        endMinutes = 1440;
        return;
    }
    // With a start of 540, picking 9:05 (545) gives 555.
    const int floor = startMinutes + 15 < 1440 ? startMinutes + 15 : 1440;
    endMinutes = std::max(floor, m);
}

QTime TodoTimeRange::displayTime(int minutes)
{
    // The remainder of a negative number is negative in C++, hence the added day: -30 becomes 1410
    // (23:30), and 1440 becomes 0.
    const int wrapped = ((minutes % 1440) + 1440) % 1440;
    return QTime(wrapped / 60, wrapped % 60);
}

QList<Course> todoCoursesByCode(QList<Course> courses)
{
    platform::stableSortLocalized(courses, [](const Course& c) { return c.code; });
    return courses;
}

TodoEditorState TodoEditorState::seed(const TodoItem& item, const QList<Course>& courses, const QList<TodoTag>& tags,
                                      const std::optional<Course>& lockedCourse, const QDateTime& now)
{
    TodoEditorState s;
    QSet<QString> keys;
    for (const Course& course : courses)
        keys.insert(course.id());
    // A locked course wins over the task's own. A course key not in the list leaves courseID
    // empty, which save stores as no course.
    if (lockedCourse)
        s.courseID = lockedCourse->id();
    else if (item.courseID && keys.contains(*item.courseID))
        s.courseID = *item.courseID;
    s.title = item.title;
    s.hasDueDate = item.dueDate.has_value();
    // Today is only a prefilled value here: save ignores it unless a due date or a scheduled time
    // is switched on.
    s.dueDate = item.dueDate ? *item.dueDate : todoStartOfDay(now);
    if (!item.startMinutes) {
        s.hasScheduledTime = false;
        s.range.startMinutes = 540;
    } else {
        s.range.startMinutes = *item.startMinutes;
        s.hasScheduledTime = validBlock(item.startMinutes, item.endMinutes);
    }
    // The end is filled in apart from the start, so a start of 660 with no end gives 660–600. The
    // switch is then off, and setHasScheduledTime mends the range when it is turned on.
    s.range.endMinutes = item.endMinutes.value_or(600);
    s.isCompleted = item.isCompleted;
    for (const QString& name : item.tags) {
        const auto match = std::find_if(tags.begin(), tags.end(),
                                        [&](const TodoTag& tag) { return todoTagNamesMatch(tag.name, name); });
        // Takes the tag list's spelling, since toggleTag and save look names up exactly: a stored
        // "work" becomes "Work" if the tag is written so.
        s.selectedTags.insert(match != tags.end() ? match->name : name);
    }
    return s;
}

void TodoEditorState::setHasScheduledTime(bool on)
{
    if (on == hasScheduledTime)
        return;
    hasScheduledTime = on;
    // Switching off keeps the due date and the range, so switching on again brings back the same
    // block.
    if (!on)
        return;
    hasDueDate = true;
    // A stored range that no calendar shows (600 with no end opens as 600–600) would be saved
    // as a timed task that never appears: start the block over by the start rule instead.
    if (!validBlock(range.startMinutes, range.endMinutes)) {
        const int start = std::clamp(range.startMinutes, 0, 1425);
        range.startMinutes = start;
        range.endMinutes = std::min(start + 60, 1440);
    }
}

void TodoEditorState::toggleTag(const TodoTag& tag)
{
    if (selectedTags.contains(tag.name))
        selectedTags.remove(tag.name);
    else
        selectedTags.insert(tag.name);
}

bool TodoEditorState::canSave() const
{
    return !title.trimmed().isEmpty();
}

std::optional<TodoItem> TodoEditorState::save(const TodoItem& original, const QList<TodoTag>& tags,
                                              const std::optional<Course>& lockedCourse, const QDateTime& now) const
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Starts from a fresh task: only the id and the completion instant are taken from the
    // original, so a date, time or course switched off in the editor does not linger.
    TodoItem item;
    item.id = original.id;
    item.title = trimmed;
    item.isCompleted = isCompleted;
    if (lockedCourse)
        item.courseID = lockedCourse->id();
    else if (!courseID.isEmpty())
        item.courseID = courseID;
    if (hasDueDate || hasScheduledTime)
        item.dueDate = todoStartOfDay(dueDate);
    if (hasScheduledTime) {
        item.startMinutes = range.startMinutes;
        item.endMinutes = range.endMinutes;
    }
    // A task that was already completed keeps its first completion instant; one reopened in the
    // editor loses it.
    if (isCompleted)
        item.completedAt = original.completedAt ? *original.completedAt : now;
    // Walking the tag list rather than the set gives the names a steady order, and drops selected
    // names that are no longer tags.
    for (const TodoTag& tag : tags) {
        if (selectedTags.contains(tag.name))
            item.tags.append(tag.name);
    }
    return item;
}

bool todoCanAddTag(const QString& name, const QList<TodoTag>& tags)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    return std::none_of(tags.begin(), tags.end(), [&](const TodoTag& tag) { return todoTagNamesMatch(tag.name, trimmed); });
}

int todoTagTaskCount(const TodoTag& tag, const QList<TodoItem>& items)
{
    return int(std::count_if(items.begin(), items.end(), [&](const TodoItem& item) {
        return std::any_of(item.tags.begin(), item.tags.end(),
                           [&](const QString& name) { return todoTagNamesMatch(name, tag.name); });
    }));
}

QList<TodoItem> todoItemsWithoutTag(const TodoTag& tag, const QList<TodoItem>& items)
{
    // The loop changes this copy, so the caller's list keeps its tags.
    QList<TodoItem> out = items;
    for (TodoItem& item : out)
        item.tags.removeIf([&](const QString& name) { return todoTagNamesMatch(name, tag.name); });
    return out;
}
