#pragma once
// The stored tasks the benchmarks of a heavy planner open with, beside the seven-course timetable
// of startup_timetable.h. A term holds 2,000 tasks, due within two months either side of today;
// the tasks past the first 2,000 are older terms', due before this term began and nearly all
// done, so the current week shows the same tasks with 2,000 and with 10,000 stored. Two
// fixtures, made by different methods: "pattern" spreads tasks evenly by index and writes them
// with the application's own writer; "random" draws them from a seeded generator (due dates
// crowded into the weeks around today, long and non-Latin titles, some tasks stored without an
// identifier, some with broken time ranges) and writes the text through QJsonDocument. "dense"
// is the pattern with every task in this term.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <random>

#include "catalog/todo_item.h"
#include "catalog/todo_tag.h"
#include "platform/foundation/dates.h"
#include "startup_timetable.h"

namespace storedtasks {

inline const QStringList kTagNames = {QStringLiteral("Lab"), QStringLiteral("Reading"), QStringLiteral("Exam"),
                               QStringLiteral("Group"), QStringLiteral("Essay")};

inline QString tagsText()
{
    QList<TodoTag> tags;
    for (int i = 0; i < kTagNames.size(); ++i)
        tags.append(TodoTag{QUuid::createUuid(), kTagNames[i], kAllTodoTagColors[size_t(i % 5)]});
    return TodoTag::encode(tags);
}

inline QStringList courseIDs()
{
    QStringList ids;
    for (const ScheduledCourseChoice& choice : startupSevenCourses())
        ids.append(choice.course.id());
    return ids;
}

struct Fixture {
    int index;
    bool dense;
    bool current() const { return dense || index < 2000; }
};

// Evenly spread by index: a quarter of this term done, due within two months either side of today.
inline QString patternTasks(int count, bool dense)
{
    const QStringList courses = courseIDs();
    const QDate today = QDate::currentDate();
    QList<TodoItem> items;
    for (int i = 0; i < count; ++i) {
        const Fixture f{i, dense};
        TodoItem item;
        item.title = QStringLiteral("Task %1 for the week").arg(i);
        item.isCompleted = f.current() ? i % 4 == 0 : i % 10 != 0;
        if (item.isCompleted)
            item.completedAt = platform::startOfDay(today.addDays(-(i % 30)), QTimeZone::systemTimeZone()).addSecs(3600);
        if (i % 8 != 7)
            item.courseID = courses[i % courses.size()];
        const int day = f.current() ? i % 121 - 60 : -61 - (i - 2000) / 8;
        item.dueDate = platform::startOfDay(today.addDays(day), QTimeZone::systemTimeZone());
        if (i % 3 == 0) {
            item.startMinutes = 480 + (i % 10) * 60;
            item.endMinutes = *item.startMinutes + 60;
        }
        if (i % 5 < 2)
            item.tags = kTagNames.mid(i % 4, 1 + i % 2);
        items.append(item);
    }
    return TodoItem::encode(items);
}

// Drawn from a seeded generator and written by QJsonDocument (sorted keys, its own number text).
// This term's due dates crowd into the weeks around today; older terms' spread over two years.
inline QString randomTasks(int count, bool dense)
{
    static const QStringList words = {QStringLiteral("read"),     QStringLiteral("chapter"), QStringLiteral("Übung"),
                                      QStringLiteral("résumé"),   QStringLiteral("problem"), QStringLiteral("set"),
                                      QStringLiteral("Ελληνικά"), QStringLiteral("日本語"),  QStringLiteral("draft"),
                                      QStringLiteral("lab"),      QStringLiteral("report"),  QStringLiteral("review")};
    std::mt19937 random(43);
    const auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const QStringList courses = courseIDs();
    const QDateTime now = QDateTime::currentDateTime();
    QJsonArray array;
    for (int i = 0; i < count; ++i) {
        const Fixture f{i, dense};
        QJsonObject task;
        if (!chance(0.05))
            task[QStringLiteral("id")] = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        QStringList title;
        for (int w = between(1, 18); w > 0; --w)
            title.append(words[between(0, int(words.size()) - 1)]);
        task[QStringLiteral("title")] = title.join(u' ');
        const bool done = chance(f.current() ? 0.25 : 0.9);
        task[QStringLiteral("isCompleted")] = done;
        if (done)
            task[QStringLiteral("completedAt")] = double(platform::referenceSeconds(now.addSecs(-between(0, 90 * 86400))));
        if (chance(0.8))
            task[QStringLiteral("courseID")] = courses[between(0, int(courses.size()) - 1)];
        if (!chance(0.1)) {
            const int days = !f.current() ? between(-800, -61) : chance(0.7) ? between(-14, 14) : between(-60, 60);
            task[QStringLiteral("dueDate")] =
                double(platform::referenceSeconds(now.addDays(days).addSecs(between(-40000, 40000))));
        }
        if (chance(0.4)) {
            const int start = between(0, 1380);
            task[QStringLiteral("startMinutes")] = start;
            task[QStringLiteral("endMinutes")] = chance(0.03) ? start - 30 : std::min(1440, start + between(15, 180));
        }
        QJsonArray tags;
        for (int t = chance(0.4) ? between(1, 3) : 0; t > 0; --t)
            tags.append(kTagNames[between(0, int(kTagNames.size()) - 1)]);
        task[QStringLiteral("tags")] = tags;
        array.append(task);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The text of `count` tasks of a fixture ("pattern", "random" or "dense").
inline QString tasks(const QString& variant, int count)
{
    const bool dense = variant == QStringLiteral("dense");
    return variant == QStringLiteral("random") ? randomTasks(count, dense) : patternTasks(count, dense);
}

}  // namespace storedtasks
