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
#include "platform/foundation/background_task.h"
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
    std::shared_ptr<const Derived> known = std::move(m_derived);
    *this = TodoListModel(items, tags, courses, scopedCourse, onCompleted, *m_clock);
    m_derived = std::move(known);
}

struct TodoListModel::Derived {
    // What it was made from: the list itself (held, so that its buffer stays this list's), and
    // every input besides it that the sections depend on.
    QList<TodoItem> list;
    QList<Course> courses;
    std::optional<Course> scopedCourse;
    TodoListFilter filter = TodoListFilter::active;
    std::optional<QString> filterTag;
    QLocale locale;  // of the titles' collation
    // Of the tasks in scope.
    int remaining = 0;
    int completed = 0;
    // The sections' courses in code order, the distinct course keys, and each course's key.
    QList<Course> courseList;
    QStringList keys;
    std::vector<int> bucketOf;
    // The shown tasks' positions in `list`, in display order: one bucket per key, then "General".
    std::vector<std::vector<int>> buckets;

    bool madeFor(const TodoListModel& model, const QLocale& now) const
    {
        return filter == model.filter && filterTag == model.selectedFilterTag && scopedCourse == model.scopedCourse
               && courses == model.courses && locale == now;
    }
    std::vector<int>& bucket(const TodoItem& item)
    {
        const qsizetype at = item.courseID ? keys.indexOf(*item.courseID) : -1;
        return buckets[size_t(at >= 0 ? at : keys.size())];
    }
    void count(const TodoItem& item, int sign)
    {
        (item.isCompleted ? completed : remaining) += sign;
    }
};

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
    return derived().remaining;
}

int TodoListModel::completedCount() const
{
    return derived().completed;
}

bool TodoListModel::isRelevant(const TodoItem& item) const
{
    return !scopedCourse || (item.courseID && *item.courseID == scopedCourse->id());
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

// The display order's keys. On the completed page: latest completion first, a missing completion
// time counting as the distant past.
qint64 completionKey(const TodoItem& item)
{
    return item.completedAt ? item.completedAt->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// Elsewhere: dated before undated, earlier due date first, then title.
struct DueKey {
    bool undated;
    qint64 due;
    QCollatorSortKey title;
};

DueKey dueKey(const TodoItem& item, TodoTitleMemo<QCollatorSortKey>& titleKeys)
{
    return {!item.dueDate, item.dueDate ? item.dueDate->toMSecsSinceEpoch() : 0,
            titleKeys.get(item.title, [&] { return platform::localizedSortKey(item.title); })};
}

// Negative when `a` shows first, zero when the keys tie.
int compareDue(const DueKey& a, const DueKey& b)
{
    if (a.undated != b.undated)
        return a.undated ? 1 : -1;
    if (!a.undated && a.due != b.due)
        return a.due < b.due ? -1 : 1;
    return a.title.compare(b.title);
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
        std::vector<qint64> completed;
        completed.reserve(order.size());
        for (int index : order)
            completed.push_back(completionKey(list[index]));
        stableSortByPosition(order, [&](int a, int b) { return completed[size_t(a)] > completed[size_t(b)]; });
    } else {
        // Each title collated once.
        TodoTitleMemo<QCollatorSortKey>& titleKeys = titleSortKeys();
        std::vector<DueKey> keys;
        keys.reserve(order.size());
        for (int index : order)
            keys.push_back(dueKey(list[index], titleKeys));
        stableSortByPosition(order, [&](int a, int b) { return compareDue(keys[size_t(a)], keys[size_t(b)]) < 0; });
    }
}

bool TodoListModel::displaysBefore(const QList<TodoItem>& list, int a, int b) const
{
    if (filter == TodoListFilter::completed) {
        const qint64 ca = completionKey(list[a]);
        const qint64 cb = completionKey(list[b]);
        return ca != cb ? ca > cb : a < b;
    }
    TodoTitleMemo<QCollatorSortKey>& titleKeys = titleSortKeys();
    const int due = compareDue(dueKey(list[a], titleKeys), dueKey(list[b], titleKeys));
    return due != 0 ? due < 0 : a < b;
}


namespace {

// More tasks than this changed or added since the sections were made: they are made afresh.
constexpr qsizetype kMostRederived = 64;

// A list long enough that taking it apart is worth handing to the pool.
constexpr qsizetype kLeastReleasedInBackground = 256;

using todofields::sameDate;
using todofields::sameText;

// Whether two tasks stand alike in the counts and the sections: the same scope, status, tags,
// course and sort keys. (What a row shows besides is read from the list when the sections are.)
bool standAlike(const TodoItem& a, const TodoItem& b)
{
    if (a.isCompleted != b.isCompleted || a.courseID.has_value() != b.courseID.has_value()
        || (a.courseID && !sameText(*a.courseID, *b.courseID)) || !sameText(a.title, b.title)
        || !sameDate(a.dueDate, b.dueDate) || !sameDate(a.completedAt, b.completedAt))
        return false;
    return (a.tags.constData() == b.tags.constData() && a.tags.size() == b.tags.size()) || a.tags == b.tags;
}

}  // namespace

std::shared_ptr<const TodoListModel::Derived> TodoListModel::derive(const QList<TodoItem>& list) const
{
    auto made = std::make_shared<Derived>();
    Derived& d = *made;
    d.list = list;
    d.courses = courses;
    d.scopedCourse = scopedCourse;
    d.filter = filter;
    d.filterTag = selectedFilterTag;
    d.courseList = scopedCourse ? QList<Course>{*scopedCourse} : courses;
    platform::stableSortLocalized(d.courseList, [](const Course& c) { return c.code; });
    // Tasks are sorted into buckets by position, one per course key (the first course with it).
    for (const Course& course : std::as_const(d.courseList)) {
        const QString key = course.id();
        qsizetype at = d.keys.indexOf(key);
        if (at < 0) {
            at = d.keys.size();
            d.keys.append(key);
        }
        d.bucketOf.push_back(int(at));
    }
    d.buckets.resize(size_t(d.keys.size()) + 1);
    for (int i = 0; i < list.size(); ++i) {
        const TodoItem& item = list[i];
        if (!isRelevant(item))
            continue;
        d.count(item, 1);
        if (passesFilters(item))
            d.bucket(item).push_back(i);
    }
    for (std::vector<int>& bucket : d.buckets)
        sortInDisplayOrder(list, bucket);
    return made;
}

std::shared_ptr<const TodoListModel::Derived> TodoListModel::rederive(const Derived& known,
                                                                       const QList<TodoItem>& list) const
{
    const qsizetype common = known.list.size();
    if (list.size() < common || list.size() - common > kMostRederived)
        return nullptr;
    std::vector<int> changed;
    const TodoItem* before = known.list.constData();
    const TodoItem* after = list.constData();
    for (qsizetype i = 0; i < common; ++i) {
        if (!standAlike(before[i], after[i])) {
            changed.push_back(int(i));
            if (qsizetype(changed.size()) > kMostRederived)
                return nullptr;
        }
    }
    auto made = std::make_shared<Derived>(known);
    Derived& d = *made;
    d.list = list;
    // Each changed task leaves the place it had, then every changed or added one is put where the
    // display order puts it: among the tasks that stayed, a stable sort's place is the one that
    // orders by the sort keys and then by position in the list.
    for (int i : changed) {
        if (!isRelevant(before[i]))
            continue;
        d.count(before[i], -1);
        if (!passesFilters(before[i]))
            continue;
        std::vector<int>& bucket = d.bucket(before[i]);
        const auto at = std::find(bucket.begin(), bucket.end(), i);
        if (at == bucket.end())
            return nullptr;
        bucket.erase(at);
    }
    for (qsizetype i = common; i < list.size(); ++i)
        changed.push_back(int(i));
    for (int i : changed) {
        if (!isRelevant(after[i]))
            continue;
        d.count(after[i], 1);
        if (!passesFilters(after[i]))
            continue;
        std::vector<int>& bucket = d.bucket(after[i]);
        bucket.insert(std::lower_bound(bucket.begin(), bucket.end(), i,
                                       [&](int a, int b) { return displaysBefore(list, a, b); }),
                      i);
    }
    return made;
}

const TodoListModel::Derived& TodoListModel::derived() const
{
    const QList<TodoItem> list = items.value();
    const QLocale locale;
    std::shared_ptr<const Derived> next;
    if (m_derived && m_derived->madeFor(*this, locale)) {
        if (m_derived->list.constData() == list.constData() && m_derived->list.size() == list.size())
            return *m_derived;
        next = rederive(*m_derived, list);
    }
    if (!next)
        next = derive(list);
    std::shared_ptr<const Derived> last = std::exchange(m_derived, std::move(next));
    // It may hold the last copy of thousands of tasks: those are let go on the pool.
    if (last && last.use_count() == 1 && last->list.size() >= kLeastReleasedInBackground)
        platform::releaseInBackground(std::move(last));
    return *m_derived;
}

QList<TodoCourseGroup> TodoListModel::groups() const
{
    const Derived& d = derived();
    QList<TodoCourseGroup> result;
    for (qsizetype c = 0; c < d.courseList.size(); ++c) {
        const std::vector<int>& bucket = d.buckets[size_t(d.bucketOf[size_t(c)])];
        if (bucket.empty())
            continue;
        const Course& course = d.courseList[c];
        result.append({d.keys[d.bucketOf[size_t(c)]], course.code, course.title, course.accent, picked(d.list, bucket)});
    }
    const std::vector<int>& general = d.buckets.back();
    if (!scopedCourse && !general.empty())
        result.append({QStringLiteral("general"), QStringLiteral("General"), QStringLiteral("Tasks not tied to a course"),
                       std::nullopt, picked(d.list, general)});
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
