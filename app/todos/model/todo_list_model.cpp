#include "todos/model/todo_list_model.h"

#include <QCollatorSortKey>
#include <QHash>
#include <QLocale>
#include <QTimeZone>
#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

#include "catalog/raw_value.h"
#include "platform/foundation/dates.h"
#include "platform/foundation/text.h"
#include "todos/model/todo_title_memo.h"

QString rawValue(TodoListFilter filter)
{
    switch (filter) {
    case TodoListFilter::active:
        return QStringLiteral("Active");
    case TodoListFilter::completed:
        return QStringLiteral("Completed");
    }
    return {};
}

std::optional<TodoListFilter> todoListFilterFromRawValue(const QString& raw)
{
    return caseWithText(kAllTodoListFilters, raw, [](TodoListFilter f) { return rawValue(f); });
}

QDateTime todoStartOfDay(const QDateTime& instant, const QTimeZone& zone)
{
    return platform::startOfDay(instant.toTimeZone(zone).date(), zone);
}

QDateTime todoStartOfDay(const QDateTime& instant)
{
    return todoStartOfDay(instant, QTimeZone::systemTimeZone());
}

bool todoTagNamesMatch(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

TodoListModel::TodoListModel(platform::Binding<QList<TodoItem>> items_, platform::Binding<QList<TodoTag>> tags_,
                             QList<Course> courses_, std::optional<Course> scopedCourse_,
                             std::function<void()> onCompleted_, const platform::Clock& clock)
    : items(std::move(items_)),
      tags(std::move(tags_)),
      courses(std::move(courses_)),
      scopedCourse(std::move(scopedCourse_)),
      onCompleted(std::move(onCompleted_)),
      m_clock(&clock)
{
    if (scopedCourse)
        selectedCourseID = scopedCourse->id();
    selectedDueDate = todoStartOfDay(m_clock->now());
}

void TodoListModel::resetViewState()
{
    *this = TodoListModel(items, tags, courses, scopedCourse, onCompleted, *m_clock);
}

QList<TodoItem> TodoListModel::relevantItems() const
{
    QList<TodoItem> all = items.value();
    if (!scopedCourse)
        return all;
    const QString key = scopedCourse->id();
    all.removeIf([&](const TodoItem& item) { return !item.courseID || *item.courseID != key; });
    return all;
}

int TodoListModel::remainingCount() const
{
    const auto relevant = relevantItems();
    return int(std::count_if(relevant.begin(), relevant.end(), [](const TodoItem& i) { return !i.isCompleted; }));
}

int TodoListModel::completedCount() const
{
    const auto relevant = relevantItems();
    return int(std::count_if(relevant.begin(), relevant.end(), [](const TodoItem& i) { return i.isCompleted; }));
}

bool TodoListModel::passesFilters(const TodoItem& item) const
{
    const bool statusPasses = filter == TodoListFilter::active ? !item.isCompleted : item.isCompleted;
    if (!statusPasses)
        return false;
    if (!selectedFilterTag)
        return true;
    return std::any_of(item.tags.begin(), item.tags.end(),
                       [&](const QString& name) { return todoTagNamesMatch(name, *selectedFilterTag); });
}

QList<TodoItem> TodoListModel::visibleItems() const
{
    QList<TodoItem> list = relevantItems();
    list.removeIf([&](const TodoItem& item) { return !passesFilters(item); });
    return list;
}

namespace {

// Titles' collation keys for the current locale, each made once: the page sorts the same titles
// every time it opens and after every change, and collating a title costs far more than finding
// it. Looked up once per sort (making a QLocale to compare is not free either).
TodoTitleMemo<QCollatorSortKey>& titleSortKeys()
{
    struct Cache {
        QLocale locale;
        TodoTitleMemo<QCollatorSortKey> keys{50000, 50000};
    };
    thread_local Cache cache;
    const QLocale locale;
    if (cache.locale != locale) {
        cache.keys.clear();
        cache.locale = locale;
    }
    return cache.keys;
}

}  // namespace

QCollatorSortKey todoTitleSortKey(const QString& title)
{
    return titleSortKeys().get(title, [&] { return platform::localizedSortKey(title); });
}

namespace {

// Stable-sorts `order` by `less`, which compares positions in `order` (keys made in its order).
template <typename Less>
void stableSortByPosition(std::vector<int>& order, Less less)
{
    std::vector<int> at(order.size());
    std::iota(at.begin(), at.end(), 0);
    std::stable_sort(at.begin(), at.end(), less);
    std::vector<int> sortedOrder;
    sortedOrder.reserve(order.size());
    for (int i : at)
        sortedOrder.push_back(order[size_t(i)]);
    order = std::move(sortedOrder);
}

// The tasks of `list` at the indices `order` holds, in its order.
QList<TodoItem> picked(const QList<TodoItem>& list, const std::vector<int>& order)
{
    QList<TodoItem> out;
    out.reserve(qsizetype(order.size()));
    for (int index : order)
        out.append(list[index]);
    return out;
}

}  // namespace

QList<TodoItem> TodoListModel::sorted(const QList<TodoItem>& list) const
{
    std::vector<int> order(size_t(list.size()));
    std::iota(order.begin(), order.end(), 0);
    sortInDisplayOrder(list, order);
    return picked(list, order);
}

void TodoListModel::sortInDisplayOrder(const QList<TodoItem>& list, std::vector<int>& order) const
{
    if (filter == TodoListFilter::completed) {
        // Latest completion first; a missing completion time counts as the distant past.
        std::vector<qint64> completed;
        completed.reserve(order.size());
        for (int index : order) {
            const TodoItem& item = list[index];
            completed.push_back(item.completedAt ? item.completedAt->toMSecsSinceEpoch()
                                                 : std::numeric_limits<qint64>::min());
        }
        stableSortByPosition(order, [&](int a, int b) { return completed[size_t(a)] > completed[size_t(b)]; });
    } else {
        // Dated before undated, earlier due date first, then title; each title collated once.
        struct Key {
            bool undated;
            qint64 due;
            QCollatorSortKey title;
        };
        TodoTitleMemo<QCollatorSortKey>& titleKeys = titleSortKeys();
        std::vector<Key> keys;
        keys.reserve(order.size());
        for (int index : order) {
            const TodoItem& item = list[index];
            keys.push_back({!item.dueDate, item.dueDate ? item.dueDate->toMSecsSinceEpoch() : 0,
                            titleKeys.get(item.title, [&] { return platform::localizedSortKey(item.title); })});
        }
        stableSortByPosition(order, [&](int a, int b) {
            const Key& ka = keys[size_t(a)];
            const Key& kb = keys[size_t(b)];
            if (ka.undated != kb.undated)
                return kb.undated;
            if (!ka.undated && ka.due != kb.due)
                return ka.due < kb.due;
            return ka.title.compare(kb.title) < 0;
        });
    }
}

QList<TodoCourseGroup> TodoListModel::groups() const
{
    QList<Course> courseList = scopedCourse ? QList<Course>{*scopedCourse} : courses;
    platform::stableSortLocalized(courseList, [](const Course& c) { return c.code; });
    // Tasks are sorted into buckets by index, one per course key (the first course with it), and
    // copied once, into their section in display order.
    QStringList keys;
    std::vector<int> bucketOf;  // per course of courseList
    for (const Course& course : std::as_const(courseList)) {
        const QString key = course.id();
        qsizetype at = keys.indexOf(key);
        if (at < 0) {
            at = keys.size();
            keys.append(key);
        }
        bucketOf.push_back(int(at));
    }
    const QList<TodoItem> all = relevantItems();
    std::vector<std::vector<int>> buckets(size_t(keys.size()));
    std::vector<int> general;
    for (int i = 0; i < all.size(); ++i) {
        const TodoItem& item = all[i];
        if (!passesFilters(item))
            continue;
        const qsizetype at = item.courseID ? keys.indexOf(*item.courseID) : -1;
        (at >= 0 ? buckets[size_t(at)] : general).push_back(i);
    }
    const auto section = [&](std::vector<int> order) {
        sortInDisplayOrder(all, order);
        return picked(all, order);
    };

    QList<TodoCourseGroup> result;
    for (qsizetype c = 0; c < courseList.size(); ++c) {
        const std::vector<int>& bucket = buckets[size_t(bucketOf[size_t(c)])];
        if (bucket.empty())
            continue;
        const Course& course = courseList[c];
        result.append({keys[bucketOf[size_t(c)]], course.code, course.title, course.accent, section(bucket)});
    }
    if (!scopedCourse && !general.empty())
        result.append({QStringLiteral("general"), QStringLiteral("General"), QStringLiteral("Tasks not tied to a course"),
                       std::nullopt, section(std::move(general))});
    return result;
}

bool TodoListModel::isOverdue(const QDateTime& date) const
{
    return todoStartOfDay(date) < todoStartOfDay(m_clock->now());
}

std::optional<TodoTag> TodoListModel::tag(const QString& name) const
{
    for (const TodoTag& candidate : tags.value()) {
        if (todoTagNamesMatch(candidate.name, name))
            return candidate;
    }
    return std::nullopt;
}

std::optional<Course> TodoListModel::selectedCourse() const
{
    for (const Course& course : courses) {
        if (course.id() == selectedCourseID)
            return course;
    }
    return std::nullopt;
}

void TodoListModel::toggleComposerTag(const TodoTag& tag)
{
    if (selectedTags.contains(tag.name))
        selectedTags.remove(tag.name);
    else
        selectedTags.insert(tag.name);
}

std::optional<TodoItem> TodoListModel::composedItem() const
{
    const QString title = newItemTitle.trimmed();
    if (title.isEmpty())
        return std::nullopt;
    TodoItem item;
    item.id = QUuid::createUuid();
    item.title = title;
    if (scopedCourse)
        item.courseID = scopedCourse->id();
    else if (!selectedCourseID.isEmpty())
        item.courseID = selectedCourseID;
    item.dueDate = todoStartOfDay(selectedDueDate);
    if (hasScheduledTime) {
        item.startMinutes = selectedStartMinutes;
        item.endMinutes = selectedEndMinutes;
    }
    // Tags in the tag list's order, whatever order they were chosen in.
    for (const TodoTag& tag : tags.value()) {
        if (selectedTags.contains(tag.name))
            item.tags.append(tag.name);
    }
    return item;
}

namespace {

// The same instant, in UTC, as a read of the stored list gives every date back: an edit's new
// date held so reads back as itself, and the write hands the readers the edited list instead of
// a copy of every task with the read one put in.
QDateTime asStoredReadsIt(const QDateTime& date)
{
    return date.toTimeZone(QTimeZone::utc());
}

qsizetype indexOfID(const QList<TodoItem>& list, const QUuid& id)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].id == id)
            return i;
    }
    return -1;
}

}  // namespace

bool TodoListModel::addItem()
{
    const auto item = composedItem();
    if (!item)
        return false;
    QList<TodoItem> list = items.value();
    list.append(*item);
    if (list.last().dueDate)
        list.last().dueDate = asStoredReadsIt(*list.last().dueDate);
    items.set(list);
    newItemTitle.clear();
    hasScheduledTime = false;
    selectedTags.clear();
    return true;
}

void TodoListModel::update(const TodoItem& item)
{
    QList<TodoItem> list = items.value();
    const qsizetype index = indexOfID(list, item.id);
    if (index < 0)
        return;
    const bool wasCompleted = list[index].isCompleted;
    list[index] = item;
    items.set(list);
    if (!wasCompleted && item.isCompleted && onCompleted)
        onCompleted();
}

void TodoListModel::toggle(const TodoItem& item)
{
    QList<TodoItem> list = items.value();
    const qsizetype index = indexOfID(list, item.id);
    if (index < 0)
        return;
    TodoItem& stored = list[index];
    const bool wasCompleted = stored.isCompleted;
    stored.isCompleted = !wasCompleted;
    // Flag and completion time go out in one write, so persistence, reminders and sync run once.
    stored.completedAt = stored.isCompleted ? std::optional<QDateTime>(asStoredReadsIt(m_clock->now())) : std::nullopt;
    items.set(list);
    if (!wasCompleted && onCompleted)
        onCompleted();
}

void TodoListModel::extendDeadline(const TodoItem& item)
{
    QList<TodoItem> list = items.value();
    const qsizetype index = indexOfID(list, item.id);
    if (index < 0)
        return;
    TodoItem& stored = list[index];
    if (stored.isCompleted || !stored.dueDate)
        return;
    // One calendar day on the local wall clock: the start of a day stays the start of a day,
    // also across a daylight-saving change.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime local = stored.dueDate->toTimeZone(zone);
    const QDateTime next = platform::wallClock(local.date().addDays(1),
                                               local.time().msecsSinceStartOfDay() / 60000, zone)
                               .addMSecs(local.time().msecsSinceStartOfDay() % 60000);
    if (!next.isValid())
        return;
    stored.dueDate = asStoredReadsIt(next);
    items.set(list);
}

void TodoListModel::remove(const TodoItem& item)
{
    QList<TodoItem> list = items.value();
    list.removeIf([&](const TodoItem& stored) { return stored.id == item.id; });
    items.set(list);
}
