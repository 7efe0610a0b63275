/*
 * Drives a PlannerController over a temporary store, with a fixed clock and fake services, and
 * checks what it shows, what it stores and what it asks of the services. Tests write into the
 * store or through the controller's bindings and then read the state, the stored text or the calls
 * the fakes recorded. Gates in the fakes hold answers back, so that overlapping requests happen in
 * a chosen order. Another group feeds texts to StoredTodoItems directly and compares its lists,
 * day index and totals with a plain decode. Background work and woken coroutines need the pool to
 * finish and the event loop to turn before their effects can be checked.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "calendar/todo_reminder_scheduler.h"
#include "catalog/course_catalog.h"
#include "platform/foundation/background_work.h"
#include "platform/foundation/dates.h"
#include "planner_fakes.h"
#include "shell/planner_controller.h"
#include "shell/stored_todo_items.h"
#include "shell/shell_fixtures.h"
#include "support/fixtures.h"

namespace S = PlannerSettings;
using testsupport::nyTime;
using testsupport::TempDefaults;

namespace {

using shelltest::timedTask;

// Takes the first course with this code. An unknown code marks the test as failed but still
// returns an empty course, so the caller runs on with it.
Course catalogCourse(const QString& code)
{
    for (const Course& course : CourseCatalog::courses())
        if (course.code == code)
            return course;
    ADD_FAILURE() << "no course " << code.toStdString();
    return {};
}

// Picks the section by its position in the catalog. value() gives an empty option for a position
// out of range where operator[] would stop the program.
ScheduledCourseChoice choiceOf(const QString& code, int section = 0)
{
    const Course course = catalogCourse(code);
    return {course, course.options.value(section)};
}

// A planner over its own store, with fakes that answer at once unless told to hold.
struct ControllerPlanner {
    TempDefaults temp;
    platform::FixedClock clock{nyTime(2026, 9, 16, 10, 0)};  // a Wednesday
    FakeClassReminders classReminders;
    FakeTodoReminders todoReminders;
    FakeWidget widget;
    FakeSync sync;
    // Declared last and so destroyed first, while the store, the clock and the fakes it was given
    // still exist.
    std::unique_ptr<PlannerController> controller;

    platform::UserDefaults& store() { return temp.store(); }
    // A second call acts as a new launch over the same store: the new controller is built first,
    // then the old one is destroyed. References returned by an earlier call are invalid from then
    // on.
    PlannerController& make()
    {
        controller = std::make_unique<PlannerController>(
            temp.store(), clock, PlannerServices{&classReminders, &todoReminders, &widget, &sync});
        return *controller;
    }
    // Builds a new controller each time, then does what the first showing of the window does.
    // Tests that want the state before that call make() alone.
    PlannerController& appeared()
    {
        make().appear();
        return *controller;
    }
    // Needs make() or appeared() first, as there is no controller until then.
    const PlannerState& state() const { return controller->state(); }
};

// Keeps the event loop turning while it polls, so timers and queued results can arrive. It returns
// as soon as the condition holds, and false when the time is up.
bool waitFor(const std::function<bool()>& condition, int ms = 20000)
{
    return QTest::qWaitFor(condition, ms);
}

// A coroutine woken by a signal resumes from the event loop: let every such step run.
void settle()
{
    // One turn may not be enough, because a resumed step can post the next one. The number is
    // fixed so that a step that keeps posting cannot hang the test.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

}  // namespace

// The planner is made but has not appeared, so what is checked is the work of the constructor
// alone: the week of Wednesday the 16th starts on Monday the 14th, and the day itself is selected.
TEST(PlannerCreation, EmptyStoreShowsTheSetUpChoice)
{
    ControllerPlanner p;
    const auto& c = p.make();
    EXPECT_TRUE(p.state().isChoosingSetupMethod);
    EXPECT_FALSE(p.state().isPickingCourses);
    EXPECT_EQ(p.state().page, SchedulePage::agenda);
    EXPECT_TRUE(p.state().events.isEmpty());
    EXPECT_TRUE(p.state().selectedCourseIDs.isEmpty());
    EXPECT_EQ(c.currentWeekStart(), nyTime(2026, 9, 14));
    EXPECT_EQ(p.state().weekStart, nyTime(2026, 9, 14));
    EXPECT_EQ(p.state().selectedDay, nyTime(2026, 9, 16));
    EXPECT_EQ(p.state().selectedMonthDay, nyTime(2026, 9, 16));
    // Creating the planner writes nothing and calls no service.
    EXPECT_TRUE(p.store().keys().isEmpty());
    EXPECT_TRUE(p.widget.snapshots.isEmpty());
    EXPECT_TRUE(p.classReminders.refreshes.isEmpty());
}

TEST(PlannerCreation, StoredTimetableShowsItsWeekSortedAndUnresolvableOneShowsSetUp)
{
    ControllerPlanner p;
    const QList<ScheduledCourseChoice> choices = {choiceOf(QStringLiteral("ECON 001")),
                                                  choiceOf(QStringLiteral("CPSC 035"))};
    p.store().set(QStringLiteral("savedSchedule"), SavedSchedule::encode(choices));
    p.make();
    EXPECT_FALSE(p.state().isChoosingSetupMethod);
    EXPECT_EQ(p.state().selectedCourseIDs,
              (QSet<QString>{choices[0].course.id(), choices[1].course.id()}));
    ASSERT_FALSE(p.state().events.isEmpty());
    // Compares neighbours, which is enough to prove the whole list sorted; equal starts are
    // allowed.
    for (int i = 1; i < p.state().events.size(); ++i)
        EXPECT_LE(p.state().events[i - 1].start, p.state().events[i].start);
    for (const ScheduleEvent& e : p.state().events) {
        // The week is half open: Monday the 14th at midnight belongs to it, Monday the 21st no
        // longer does.
        EXPECT_GE(e.start, nyTime(2026, 9, 14));
        EXPECT_LT(e.start, nyTime(2026, 9, 21));
    }

    // One section gone from the catalog voids the whole timetable, and its text stays.
    const QString broken = SavedSchedule::encode(choices).replace(choices[1].option.id, QStringLiteral("gone"));
    // Only the second course's section is altered, so ECON 001 could still be resolved by itself.
    // The empty event list below proves that a timetable is not shown in part.
    p.store().set(QStringLiteral("savedSchedule"), broken);
    p.make();
    EXPECT_TRUE(p.state().isChoosingSetupMethod);
    EXPECT_TRUE(p.state().events.isEmpty());
    EXPECT_EQ(p.store().string(QStringLiteral("savedSchedule")), broken);
}

TEST(PlannerCreation, WeekendDayIsReplacedByMondayOnlyWhenTheAgendaHidesWeekends)
{
    struct Case {
        QDateTime now;
        // No value leaves the key out of the store, which is a different case from a stored false
        // or a stored text that is not a Boolean.
        std::optional<QVariant> agendaWeekends;
        QDateTime selected;
    };
    // Weeks run from Monday to Sunday, so late on Sunday the 20th the week is still that of the
    // 14th. An absent or unusable setting leaves weekends in, and the selected day then stays.
    const QList<Case> cases = {
        {nyTime(2026, 9, 19, 9), QVariant(false), nyTime(2026, 9, 14)},                  // Saturday
        {nyTime(2026, 9, 20, 23, 30), QVariant(false), nyTime(2026, 9, 14)},             // Sunday
        {nyTime(2026, 9, 20, 9), std::nullopt, nyTime(2026, 9, 20)},                      // absent
        {nyTime(2026, 9, 19, 9), QVariant(QStringLiteral("maybe")), nyTime(2026, 9, 19)},  // not a Boolean
        {nyTime(2026, 9, 18, 9), QVariant(false), nyTime(2026, 9, 18)},                   // Friday
    };
    for (const Case& c : cases) {
        ControllerPlanner p;
        // Set before make(), because the selected day and the week are worked out while the
        // controller is built.
        p.clock.set(c.now);
        if (c.agendaWeekends)
            p.store().set(QStringLiteral("includeWeekendsInAgenda"), *c.agendaWeekends);
        p.make();
        EXPECT_EQ(p.state().selectedDay, c.selected) << c.now.toString().toStdString();
        EXPECT_EQ(p.state().weekStart, nyTime(2026, 9, 14));
    }
}

// A block counts when its start lies before its end and the end is at most 1440, so 1439 to 1440
// is the latest one possible. Open tasks with such a block are scheduled even without a due date;
// the weekly list also needs a due date in the week shown.
TEST(PlannerDerived, ScheduledTasksNeedAnOpenValidTimeBlock)
{
    ControllerPlanner p;
    const QList<TodoItem> items = {
        timedTask(QStringLiteral("late"), 1439, 1440, nyTime(2026, 9, 15)),
        timedTask(QStringLiteral("starts at midnight"), 1440, 1440),
        timedTask(QStringLiteral("ends at zero"), 600, 0),
        timedTask(QStringLiteral("empty"), 600, 600),
        timedTask(QStringLiteral("start only"), 600, std::nullopt),
        timedTask(QStringLiteral("done"), 600, 660, nyTime(2026, 9, 15), true),
        timedTask(QStringLiteral("no due date"), 540, 600),
        timedTask(QStringLiteral("next week"), 540, 600, nyTime(2026, 9, 22)),
        timedTask(QStringLiteral("this week"), 600, 690, nyTime(2026, 9, 20, 18)),
    };
    p.store().set(QStringLiteral("todoItems"), TodoItem::encode(items));
    const auto& c = p.make();

    QStringList scheduled;
    for (const TodoItem& item : c.scheduledTodoItems())
        scheduled.append(item.title);
    EXPECT_EQ(scheduled, (QStringList{QStringLiteral("late"), QStringLiteral("no due date"),
                                      QStringLiteral("next week"), QStringLiteral("this week")}));
    QStringList weekly;
    for (const TodoItem& item : c.weeklyScheduledTodoItems())
        weekly.append(item.title);
    EXPECT_EQ(weekly, (QStringList{QStringLiteral("late"), QStringLiteral("this week")}));
    // No timetable is stored, so the minutes come from the two weekly tasks: 1440 - 1439 = 1 and
    // 690 - 600 = 90.
    EXPECT_EQ(c.totalMinutes(), 1 + 90);
}

TEST(PlannerDerived, DaysSelectedCoursesAndPreferredWindow)
{
    ControllerPlanner p;
    p.store().set(QStringLiteral("savedSchedule"),
                  SavedSchedule::encode({choiceOf(QStringLiteral("CPSC 035")), choiceOf(QStringLiteral("ANTH 022"))}));
    auto& c = p.make();
    ASSERT_EQ(c.days().size(), 7);
    EXPECT_EQ(c.days().first(), nyTime(2026, 9, 14));
    EXPECT_EQ(c.days().last(), nyTime(2026, 9, 20));
    EXPECT_EQ(c.agendaDays().size(), 7);
    // Changed after the controller was built: the day lists follow the store and are not fixed at
    // construction.
    p.store().set(QStringLiteral("includeWeekendsInAgenda"), false);
    p.store().set(QStringLiteral("includeWeekendsInFullWeek"), false);
    EXPECT_EQ(c.agendaDays(), c.days().mid(0, 5));
    EXPECT_EQ(c.fullWeekDays(), c.days().mid(0, 5));

    qint64 eventMinutes = 0;
    for (const ScheduleEvent& e : p.state().events)
        eventMinutes += e.durationMinutes;
    // The store has no tasks here, so the total must equal the class minutes by themselves.
    EXPECT_EQ(c.totalMinutes(), eventMinutes);

    // Catalog order, whatever the set's order; unknown keys are ignored.
    c.selectedCourseIDsBinding().set(p.state().selectedCourseIDs + QSet<QString>{QStringLiteral("NOPE 000|Gone")});
    const QList<Course> selected = c.selectedCourses();
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected[0].code, QStringLiteral("ANTH 022"));  // ANTH's department sorts first
    EXPECT_EQ(selected[1].code, QStringLiteral("CPSC 035"));

    EXPECT_FALSE(c.preferredTimeWindowForExplanation());
    p.store().set(QStringLiteral("preferredClassTime"), QStringLiteral("afternoon"));
    p.store().set(QStringLiteral("afternoonStartMinutes"), 800);
    // The start is the stored 800; no end is stored, so 1020 is the default.
    EXPECT_EQ(c.preferredTimeWindowForExplanation(), (std::pair<qint64, qint64>(800, 1020)));
    // The capital letter makes this an unknown value. It is read as no preference, so the window
    // disappears although a start time is still stored.
    p.store().set(QStringLiteral("preferredClassTime"), QStringLiteral("Morning"));
    EXPECT_FALSE(c.preferredTimeWindowForExplanation());
    EXPECT_EQ(c.preferredClassTimeBinding().value(), PreferredClassTime::none);
}

// Out-of-range numbers pass through unchanged, while a weight that reads as not a number falls
// back to its default of 40, since it would spoil any sum it entered.
TEST(PlannerDerived, RankingPreferencesAreReadAsStoredButNeverNonFinite)
{
    ControllerPlanner p;
    p.store().set(QStringLiteral("scheduleDistributionWeight"), 250.0);
    p.store().set(QStringLiteral("professorRatingWeight"), QStringLiteral("nan"));
    p.store().set(QStringLiteral("preferredClassTime"), QStringLiteral("evening"));
    p.store().set(QStringLiteral("morningEndMinutes"), 9999);
    const auto ranking = p.make().rankingPreferences();
    EXPECT_EQ(ranking.distributionWeight, 250.0);  // passed as stored, no clamp
    EXPECT_EQ(ranking.professorRatingWeight, 40.0);
    EXPECT_EQ(ranking.preferredClassTime, PreferredClassTime::none);
    EXPECT_EQ(ranking.morningEndMinutes, 9999);
    // sanitized() has nothing left to change, so the 250 and the 9999 are values it accepts too.
    EXPECT_EQ(ranking, ranking.sanitized());
}

TEST(StoredTodoItems, DecodesOnlyANewText)
{
    StoredTodoItems stored(testsupport::newYork());
    const TodoItem a = timedTask(QStringLiteral("A"), std::nullopt, std::nullopt);
    // The second task has a blank title and is dropped on reading, so a list of one proves that
    // the tolerant rules were applied.
    const QString text = TodoItem::encode({a, timedTask(QStringLiteral(" "), std::nullopt, std::nullopt)});
    stored.follow(text);
    EXPECT_EQ(stored.items(), QList<TodoItem>{a});  // as the tolerant reader reads it
    EXPECT_TRUE(stored.isReadable());
    const quint64 first = stored.revision();

    // The same text, and an equal one read afresh, are not read again: readers share one list.
    const QList<TodoItem> shared = stored.items();
    // follow() compares content: the first call passes the same string, the second a copy in a
    // buffer of its own, and neither may raise the revision.
    stored.follow(text);
    stored.follow(QString(text.constData(), text.size()));
    EXPECT_EQ(stored.revision(), first);
    // Equal data pointers mean that the two lists share one buffer; comparing the lists would also
    // pass for a copy.
    EXPECT_EQ(stored.items().constData(), shared.constData());

    // An unreadable text gives an empty list just as "[]" does, so isReadable() is what tells a
    // damaged text from one that truly holds no tasks.
    stored.follow(QStringLiteral("{broken"));
    EXPECT_GT(stored.revision(), first);
    EXPECT_TRUE(stored.items().isEmpty());
    EXPECT_FALSE(stored.isReadable());
    stored.follow(QStringLiteral("[]"));
    EXPECT_TRUE(stored.isReadable());
}

// The days a page shows are read through the index: open tasks by their local due day, in
// stored order whatever the order of the days asked for.
TEST(StoredTodoItems, DayIndexKeepsStoredOrderAndLocalDays)
{
    StoredTodoItems stored(testsupport::newYork());
    // The first task is due at 23:30 in New York, which is 03:30 on Wednesday in UTC. Indexing by
    // the UTC day would move it out of Tuesday.
    const QList<TodoItem> all = {
        timedTask(QStringLiteral("tue late"), 600, 660, nyTime(2026, 9, 15, 23, 30)),  // Wednesday in UTC
        timedTask(QStringLiteral("mon"), 540, 600, nyTime(2026, 9, 14)),
        timedTask(QStringLiteral("mon untimed"), std::nullopt, std::nullopt, nyTime(2026, 9, 14)),
        timedTask(QStringLiteral("mon done"), 540, 600, nyTime(2026, 9, 14), true),
        timedTask(QStringLiteral("mon broken block"), 600, 600, nyTime(2026, 9, 14)),
        timedTask(QStringLiteral("tue"), 0, 1440, nyTime(2026, 9, 15, 8)),
        timedTask(QStringLiteral("undated"), 540, 600, std::nullopt),
        timedTask(QStringLiteral("october"), 540, 600, nyTime(2026, 10, 1)),
    };
    stored.follow(TodoItem::encode(all));
    // Picks expected tasks by their position in the list above, so the order of the numbers is the
    // order the answer must have.
    const auto tasks = [&](std::initializer_list<int> at) {
        QList<TodoItem> out;
        for (int i : at)
            out.append(all[i]);
        return out;
    };
    const QDate mon(2026, 9, 14), tue(2026, 9, 15), wed(2026, 9, 16);
    // Left out are 2 with no block, 3 which is done and 4 whose block is empty. The undated task 6
    // stays in, because being scheduled needs no due date.
    EXPECT_EQ(stored.scheduled(), tasks({0, 1, 5, 6, 7}));
    // Tuesday is asked for twice and before Monday, yet each task comes once and in stored order.
    EXPECT_EQ(stored.scheduledDueOn({tue, mon, tue}), tasks({0, 1, 5}));
    EXPECT_EQ(stored.scheduledDueOn({wed}), tasks({}));
    // This question does not need a time block, so the untimed task 2 and the broken block 4 are
    // included. Both end days belong to the range, as the October task in the next check shows.
    EXPECT_EQ(stored.openDueBetween(mon, tue), tasks({0, 1, 2, 4, 5}));
    EXPECT_EQ(stored.openDueBetween(tue, QDate(2026, 10, 1)), tasks({0, 5, 7}));
    EXPECT_EQ(stored.openDueBetween(wed, QDate(2026, 9, 30)), tasks({}));

    // A new text is indexed anew.
    const QList<TodoItem> only = {timedTask(QStringLiteral("only"), 540, 600, nyTime(2026, 9, 16))};
    stored.follow(TodoItem::encode(only));
    EXPECT_EQ(stored.scheduledDueOn({mon, tue, wed}), only);
}

// Tasks stored without an identifier are made one by one as pages ask for them, and get the
// identifiers a whole read gives them: identical tasks are counted in stored order, the same
// content spelt another way is the same, and a task of the same title but other content is not.
TEST(StoredTodoItems, TasksWithoutIdentifierReadOneByOneMatchAWholeRead)
{
    // Due dates are stored as seconds from the platform's reference date; whole seconds can be put
    // into the text below in place of MON and TUE.
    const auto seconds = [](const QDateTime& at) { return QString::number(qint64(platform::referenceSeconds(at))); };
    const QString mon = seconds(nyTime(2026, 9, 14, 9));
    const QString tue = seconds(nyTime(2026, 9, 15, 9));
    const QString text = QStringLiteral(R"([
        {"title":"Same","dueDate":MON,"startMinutes":540,"endMinutes":600},
        {"title":" ","dueDate":TUE,"startMinutes":540,"endMinutes":600},
        {"title":"Same","dueDate":TUE,"startMinutes":540,"endMinutes":600},
        {"id":"6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","title":"Same","dueDate":TUE,"startMinutes":540,"endMinutes":600},
        { "endMinutes" : 600, "startMinutes":540, "dueDate":TUE, "title":"\u0053ame" },
        {"title":"Same","dueDate":TUE,"startMinutes":540,"endMinutes":600,"tags":[]},
        {"title":"Other","dueDate":TUE,"startMinutes":540,"endMinutes":600},
        {"title":"Same","dueDate":TUE,"startMinutes":540,"endMinutes":600}
    ])")
                             .replace(QStringLiteral("MON"), mon)
                             .replace(QStringLiteral("TUE"), tue);
    const QList<TodoItem> whole = TodoItem::decode(text);
    // Eight entries less the one with a blank title. Entry five spells its S as an escape and
    // orders its members differently, which must not change its identifier.
    ASSERT_EQ(whole.size(), 7);

    StoredTodoItems stored(testsupport::newYork());
    stored.follow(text);
    // Tuesday is asked for before Monday, so the identifiers of equal tasks cannot come from the
    // order in which pages ask. mid(1) is the list without its first task, the only one due on
    // Monday.
    EXPECT_EQ(stored.scheduledDueOn({QDate(2026, 9, 15)}), whole.mid(1));
    EXPECT_EQ(stored.scheduledDueOn({QDate(2026, 9, 14)}), whole.mid(0, 1));
    EXPECT_FALSE(stored.hasItems());  // made from the quick pass's notes, not from a whole read
    EXPECT_EQ(stored.items(), whole);
}

// A week's count and minutes come from the index alone; they must equal what the made tasks give,
// whether the tasks are still only noted, made whole, or read by the general reader, and whatever
// script their titles are in.
TEST(StoredTodoItems, ScheduledTotalsEqualThoseOfTheMadeTasks)
{
    const QDate mon(2026, 9, 14), tue(2026, 9, 15), wed(2026, 9, 16);
    // Four of these count towards totals: they are open, dated and have a valid block. The others
    // each miss one of these conditions, and the non-Latin titles make character and byte
    // positions in the text differ.
    const QList<TodoItem> tasks = {
        timedTask(QStringLiteral("Ελληνικά ανάγνωση"), 540, 600, nyTime(2026, 9, 14, 9)),
        timedTask(QStringLiteral("日本語 の 練習"), 0, 1440, nyTime(2026, 9, 15, 23, 30)),  // Tuesday here, not in UTC
        timedTask(QStringLiteral("Übung résumé"), 600, 601, nyTime(2026, 9, 15, 0, 0)),
        timedTask(QStringLiteral("done"), 540, 600, nyTime(2026, 9, 14), true),
        timedTask(QStringLiteral("broken block"), 700, 650, nyTime(2026, 9, 14)),
        timedTask(QStringLiteral("untimed"), std::nullopt, std::nullopt, nyTime(2026, 9, 15)),
        timedTask(QStringLiteral("start only"), 540, std::nullopt, nyTime(2026, 9, 15)),
        timedTask(QStringLiteral("undated"), 540, 600),
        timedTask(QStringLiteral("Ελληνικά again"), 1380, 1440, nyTime(2026, 9, 16, 22)),
    };
    // The same tasks without identifiers, in sorted keys as QJsonDocument writes them, and with a
    // member the quick reader does not know (read by the general reader).
    QJsonArray sorted;
    QJsonArray unknownMember;
    for (const TodoItem& task : tasks) {
        QJsonObject object = QJsonDocument::fromJson(TodoItem::encode({task}).toUtf8()).array().first().toObject();
        // Without the identifier the reader has to make one for each task. The totals must not
        // depend on that.
        object.remove(QStringLiteral("id"));
        sorted.append(object);
        object.insert(QStringLiteral("extra"), 1);
        unknownMember.append(object);
    }
    const struct {
        const char* name;
        QString text;
    } texts[] = {
        {"the writer's text", TodoItem::encode(tasks)},
        {"sorted keys, no identifiers", QString::fromUtf8(QJsonDocument(sorted).toJson(QJsonDocument::Compact))},
        {"a member the quick reader does not know", QString::fromUtf8(QJsonDocument(unknownMember).toJson())},
        {"no tasks", QStringLiteral("[]")},
        {"broken", QStringLiteral("{broken")},
    };
    // The third list is out of order and repeats Wednesday, which must not be counted twice; the
    // last day has no tasks and must give zero.
    const QList<QList<QDate>> weeks = {{mon, tue, wed}, {tue}, {wed, mon, wed}, {QDate(2026, 9, 21)}};
    for (const auto& t : texts) {
        for (const bool madeFirst : {false, true}) {
            SCOPED_TRACE(std::string(t.name) + (madeFirst ? ", list made first" : ", tasks only noted"));
            StoredTodoItems stored(testsupport::newYork());
            stored.follow(t.text);
            // Called for its effect alone: the whole list is made before the totals are asked for.
            if (madeFirst)
                stored.items();
            // The comparison uses a second object, because asking the first for its tasks would
            // change the "only noted" state under test.
            StoredTodoItems fresh(testsupport::newYork());
            fresh.follow(t.text);
            for (const QList<QDate>& days : weeks) {
                const StoredTodoItems::ScheduledTotals totals = stored.scheduledTotalsDueOn(days);
                StoredTodoItems::ScheduledTotals made;
                for (const TodoItem& task : fresh.scheduledDueOn(days)) {
                    ++made.count;
                    // Both times can be read without a check, since scheduledDueOn() returns only
                    // tasks with a valid block.
                    made.minutes += *task.endMinutes - *task.startMinutes;
                }
                EXPECT_EQ(totals.count, made.count);
                EXPECT_EQ(totals.minutes, made.minutes);
            }
        }
    }
    // The numbers are the tasks' own, not only consistent: Monday's open block, Tuesday's two
    // (one late in the evening), Wednesday's one.
    StoredTodoItems stored(testsupport::newYork());
    stored.follow(TodoItem::encode(tasks));
    EXPECT_EQ(stored.scheduledTotalsDueOn({mon, tue}), (StoredTodoItems::ScheduledTotals{3, 60 + 1440 + 1}));
    EXPECT_EQ(stored.scheduledTotalsDueOn({wed}), (StoredTodoItems::ScheduledTotals{1, 60}));
}

// The list the writer hands over (or the background read provides) stays shared with it however
// the pages ask: a page switch that copied it would copy every stored task.
TEST(StoredTodoItems, QuestionsLeaveTheHandedListShared)
{
    const QDate mon(2026, 9, 14), tue(2026, 9, 15);
    const QList<TodoItem> tasks = {
        timedTask(QStringLiteral("mon"), 540, 600, nyTime(2026, 9, 14, 9)),
        timedTask(QStringLiteral("done"), 540, 600, nyTime(2026, 9, 14), true),
        timedTask(QStringLiteral("tue"), 600, 660, nyTime(2026, 9, 15, 9)),
    };
    const QString text = TodoItem::encode(tasks);
    for (const bool adopted : {true, false}) {
        SCOPED_TRACE(adopted ? "adopted from a write" : "provided by a background read");
        StoredTodoItems stored(testsupport::newYork());
        // A copied QList shares its buffer until one side changes it. That makes the pointer
        // comparison at the end possible: a copy made by any of the questions in between would
        // give another address.
        const QList<TodoItem> handed = tasks;
        if (adopted) {
            stored.adopt(text, handed);
        } else {
            // provide() hands over a list for the text being followed, so follow() comes first;
            // adopt() takes text and list together.
            stored.follow(text);
            ASSERT_TRUE(stored.provide(handed));
        }
        // Two open blocks of 60 minutes; the done task on Monday adds nothing.
        EXPECT_EQ(stored.scheduledTotalsDueOn({mon, tue}), (StoredTodoItems::ScheduledTotals{2, 120}));
        EXPECT_EQ(stored.scheduledCountDueOn({mon}), 1);
        EXPECT_EQ(stored.scheduledDueOn({tue}), QList<TodoItem>{tasks[2]});
        EXPECT_EQ(stored.openDueBetween(mon, tue), (QList<TodoItem>{tasks[0], tasks[2]}));
        EXPECT_EQ(stored.scheduled().size(), 2);
        EXPECT_EQ(stored.items().constData(), handed.constData());
    }
}

// A quick pass started ahead serves the text it was started for, and only that text.
TEST(StoredTodoItems, ScanAheadServesOnlyItsOwnText)
{
    const auto tasksOn = [](const QString& prefix, const QDate& day) {
        QList<TodoItem> items;
        // 400 tasks with long titles give a text of more than 20,000 characters, checked below, so
        // the pass started ahead has real work and may still be running when it is asked for.
        for (int i = 0; i < 400; ++i)
            items.append(timedTask(prefix + QString::number(i), 540, 600, QDateTime(day, QTime(9, 0), testsupport::newYork())));
        return items;
    };
    const QDate mon(2026, 9, 14), tue(2026, 9, 15);
    const QList<TodoItem> first = tasksOn(QStringLiteral("first task of a long list "), mon);
    const QList<TodoItem> second = tasksOn(QStringLiteral("second task of a long list "), tue);
    const QString firstText = TodoItem::encode(first);
    const QString secondText = TodoItem::encode(second);
    ASSERT_GT(firstText.size(), 20000);

    // Taken done (waited for here), or given up while still in progress: either way the tasks are
    // the followed text's own.
    const struct {
        const char* name;
        bool waited;
        // These are references to the texts and lists above, which live longer than the table.
        const QString& followed;
        const QList<TodoItem>& tasks;
        QDate day;
    } cases[] = {
        {"same text, done", true, firstText, first, mon},
        {"same text, maybe still in progress", false, firstText, first, mon},
        {"another text, done", true, secondText, second, tue},
        {"another text, maybe still in progress", false, secondText, second, tue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Started before the object that will use it exists, and without being told which text
        // that object will follow, so the match has to be made when the text is followed.
        StoredTodoItems::scanAhead(firstText);
        if (c.waited)
            platform::backgroundWorkPool()->waitForDone();
        StoredTodoItems stored(testsupport::newYork());
        stored.follow(QString(c.followed.constData(), c.followed.size()));  // an equal text read afresh
        EXPECT_EQ(stored.scheduledDueOn({mon, tue}), c.tasks);
        // The two lists are due on different days, so this asks for the day of the other list:
        // tasks taken from a pass over the wrong text would turn up here.
        EXPECT_EQ(stored.scheduledDueOn({c.day == mon ? tue : mon}), QList<TodoItem>());
        EXPECT_EQ(stored.items(), c.tasks);
    }
    // A pass that was given up may still be running; the test ends only when the pool is idle, so
    // it cannot reach into the next one.
    platform::backgroundWorkPool()->waitForDone();
}

// The planner reads the stored tasks once per stored text; a write judges the text stored at
// that moment, also one written behind the planner's back since it last read.
TEST(PlannerBindings, TaskWritesJudgeTheTextStoredNow)
{
    ControllerPlanner p;
    auto& c = p.make();
    const auto items = c.todoItemsBinding();
    const QList<TodoItem> one = {timedTask(QStringLiteral("Read"), std::nullopt, std::nullopt)};
    p.store().set(QStringLiteral("todoItems"), TodoItem::encode(one));
    EXPECT_EQ(items.value(), one);
    EXPECT_EQ(c.todoItems(), one);

    // Well-formed JSON, but a title that is a number makes no task, so the text counts as
    // unreadable and not as an empty list.
    p.store().set(QStringLiteral("todoItems"), QStringLiteral("[{\"title\":7}]"));
    EXPECT_TRUE(c.todoItems().isEmpty());
    p.store().set(QStringLiteral("todoItems"), TodoItem::encode(one));
    EXPECT_EQ(items.value(), one);
    // No task is read between this line and the write after it. If the write relied on the last
    // list read, which was fine, the text would be overwritten without a copy being kept.
    p.store().set(QStringLiteral("todoItems"), QStringLiteral("[{\"title\":8}]"));
    items.set(one);
    EXPECT_EQ(p.store().string(QStringLiteral("todoItems.unreadable")), QStringLiteral("[{\"title\":8}]"));

    // A readable text is simply replaced.
    p.store().remove(QStringLiteral("todoItems.unreadable"));
    const QList<TodoItem> two = {one[0], timedTask(QStringLiteral("Write"), 540, 600)};
    items.set(two);
    EXPECT_EQ(c.todoItems(), two);
    EXPECT_FALSE(p.store().contains(QStringLiteral("todoItems.unreadable")));
}

// An edit's readers get the written tasks without a new read of the text: what they see must be
// what that read would give (times to the stored millisecond, in the reader's zone), whoever
// wrote the text before.
TEST(PlannerBindings, TaskWritesHandReadersWhatTheStoredTextReads)
{
    QList<TodoItem> tasks;
    for (int i = 0; i < 80; ++i)
        tasks.append(timedTask(QStringLiteral("Task %1").arg(i), 540, 600, nyTime(2026, 9, 14 + i % 7), i % 3 == 0));
    QJsonArray foreign = QJsonDocument::fromJson(TodoItem::encode(tasks).toUtf8()).array();
    // A task as another program might write it, without an identifier and due on half a second, in
    // a text laid out differently from the writer's own. Edits must work from such a text too.
    foreign.append(QJsonObject{{QStringLiteral("title"), QStringLiteral("no id")}, {QStringLiteral("dueDate"), 811728000.5}});
    const QStringList stored = {TodoItem::encode(tasks), QString::fromUtf8(QJsonDocument(foreign).toJson())};
    for (const QString& text : stored)
    for (const bool learntInBackground : {false, true}) {
        ControllerPlanner p;
        p.store().set(QStringLiteral("todoItems"), text);
        // With appeared() the background work gets a chance to learn the stored list before the
        // first edit; with make() the edits begin without it.
        auto& c = learntInBackground ? p.appeared() : p.make();
        if (learntInBackground) {
            platform::backgroundWorkPool()->waitForDone();
            QCoreApplication::processEvents();
        }
        const auto items = c.todoItemsBinding();
        // Decodes the stored text independently and expects the planner's list to equal it,
        // although the planner was handed its list by the writer and did not read the text.
        const auto readsAsStored = [&] {
            const QString now = p.store().string(QStringLiteral("todoItems"));
            const QList<TodoItem> read = TodoItem::decode(now);
            ASSERT_EQ(c.todoItems(), read);
            for (qsizetype i = 0; i < read.size(); ++i) {
                for (const auto member : {&TodoItem::dueDate, &TodoItem::completedAt}) {
                    if (read[i].*member) {
                        // Two QDateTime values are equal when they mean the same instant, whatever
                        // their zone, so the time specification has to be compared separately.
                        EXPECT_EQ((c.todoItems()[i].*member)->timeSpec(), (read[i].*member)->timeSpec());
                    }
                }
            }
            EXPECT_EQ(c.scheduledTodoItems().size(),
                      std::count_if(read.cbegin(), read.cend(), [](const TodoItem& t) { return !t.isCompleted && t.hasValidTimeBlock(); }));
        };
        // Each edit starts from the list left by the one before, so an error in what was handed
        // over would be carried on and show up in the next round.
        for (int edit = 0; edit < 4; ++edit) {
            QList<TodoItem> list = items.value();
            TodoItem added = timedTask(QStringLiteral("Added"), 600, 660);
            // Written in local time with milliseconds on purpose: the readers must see it as the
            // stored text gives it back, not as the object that was put in.
            added.dueDate = QDateTime(QDate(2026, 9, 17), QTime(8, 30, 12, 345));  // local time, milliseconds
            list.append(added);
            list[edit].isCompleted = !list[edit].isCompleted;
            list[edit].completedAt = QDateTime(QDate(2026, 9, 16), QTime(10, 0, 1, 999));
            list.removeAt(5 + edit);
            const quint64 revision = c.todoItemsRevision();
            items.set(list);
            EXPECT_EQ(p.store().string(QStringLiteral("todoItems")), TodoItem::encode(list));
            EXPECT_GT(c.todoItemsRevision(), revision);
            readsAsStored();
        }
    }
}

// The list the writer learns in the background is the one the readers hold (or come to hold):
// edits of a long list, read before or after it is learnt, or after another text replaced the
// one it learnt, store the full text and hand the readers what that text reads.
TEST(PlannerBindings, LongTaskListsLearntInTheBackgroundWriteAsRead)
{
    QList<TodoItem> tasks;
    for (int i = 0; i < 300; ++i)
        tasks.append(timedTask(QStringLiteral("Task %1").arg(i), 540, 600, nyTime(2026, 9, 1).addDays(i % 40), i % 4 == 0));
    // Shorter by fifty tasks and with one title changed, so it cannot be taken for the first list
    // by its size or its content.
    QList<TodoItem> other = tasks.mid(0, 250);
    other[7].title = QStringLiteral("Written elsewhere");
    // Says what happens before the background work is waited for: the list is read, nothing is
    // done, or another text is stored over the one being learnt.
    enum class Read { beforeLearnt, afterLearnt, afterAnotherText };
    for (const Read read : {Read::beforeLearnt, Read::afterLearnt, Read::afterAnotherText}) {
        SCOPED_TRACE(int(read));
        ControllerPlanner p;
        p.store().set(QStringLiteral("todoItems"), TodoItem::encode(tasks));
        auto& c = p.appeared();
        const auto items = c.todoItemsBinding();
        if (read == Read::beforeLearnt) {
            ASSERT_EQ(items.value().size(), tasks.size());
        }
        // The work started by appeared() may have begun with the older text. Its result must then
        // not be handed out for the new one, which the size check below would reveal: 250 against
        // 300.
        if (read == Read::afterAnotherText)
            p.store().set(QStringLiteral("todoItems"), TodoItem::encode(other));
        platform::backgroundWorkPool()->waitForDone();
        settle();
        ASSERT_EQ(items.value().size(), read == Read::afterAnotherText ? other.size() : tasks.size());
        for (int edit = 0; edit < 3; ++edit) {
            QList<TodoItem> list = items.value();
            list[edit * 5].isCompleted = !list[edit * 5].isCompleted;
            list[edit * 5].completedAt = QDateTime(QDate(2026, 9, 16), QTime(10, 0, 1, 999));
            list.append(timedTask(QStringLiteral("Added %1").arg(edit), 600, 660, QDateTime(QDate(2026, 9, 17), QTime(8, 30))));
            items.set(list);
            const QString stored = p.store().string(QStringLiteral("todoItems"));
            ASSERT_EQ(stored, TodoItem::encode(list));
            const QList<TodoItem> readBack = TodoItem::decode(stored);
            ASSERT_EQ(c.todoItems(), readBack);
            EXPECT_EQ(c.todoItems().last().dueDate->timeSpec(), readBack.last().dueDate->timeSpec());
            // Lets the work that follows an edit finish and its result be delivered, so the next
            // edit starts from a settled list.
            platform::backgroundWorkPool()->waitForDone();
            settle();
        }
    }
}

// Whatever the writer does between an edit and the file, the file a quit leaves holds the last
// edit exactly: sequences of edits on a short and a long list (past the size the writer makes room
// ahead for), non-Latin titles among them, each ended by a quit with no turn of the loop after it.
TEST(PlannerBindings, AQuitRightAfterAnEditLeavesItsTextOnDisk)
{
    const QStringList titles = {QStringLiteral("Essay draft"), QStringLiteral("Εργασία φυσικής"),
                                QStringLiteral("期末レポート"), QStringLiteral("Révision chapitre 3")};
    // Returns the list with identifiers set here, so encoding it again gives the same text and the
    // file can be compared exactly.
    const auto tasksOf = [&](int count) {
        QList<TodoItem> tasks;
        for (int i = 0; i < count; ++i) {
            TodoItem task = timedTask(titles[i % titles.size()] + QStringLiteral(" %1").arg(i), 540, 600,
                                      nyTime(2026, 9, 1).addDays(i % 40), i % 4 == 0);
            task.id = QUuid::createUuid();
            tasks.append(task);
        }
        return tasks;
    };
    using Edit = std::function<void(QList<TodoItem>&)>;
    const Edit add = [&](QList<TodoItem>& list) {
        TodoItem added = timedTask(QStringLiteral("Νέα εργασία %1").arg(list.size()), 600, 660,
                                   QDateTime(QDate(2026, 9, 17), QTime(8, 30, 12, 345)));
        added.id = QUuid::createUuid();
        list.append(added);
    };
    const Edit complete = [](QList<TodoItem>& list) {
        TodoItem& task = list[list.size() / 2];
        task.isCompleted = !task.isCompleted;
        task.completedAt = QDateTime(QDate(2026, 9, 16), QTime(10, 0, 1, 999));  // local time, milliseconds
    };
    // Needs at least two tasks, which the short list of three still has after the edits in these
    // sequences.
    const Edit remove = [](QList<TodoItem>& list) { list.removeAt(1); };
    const Edit retitle = [](QList<TodoItem>& list) { list.first().title = QStringLiteral("改題 ✓"); };
    const struct {
        const char* name;
        QList<Edit> edits;
    } sequences[] = {
        {"add", {add}},
        {"complete", {complete}},
        {"remove", {remove}},
        {"add then complete", {add, complete}},
        {"complete, retitle, remove, add", {complete, retitle, remove, add}},
        {"five adds", {add, add, add, add, add}},
    };
    for (const int count : {3, 400}) {
        for (const auto& sequence : sequences) {
            SCOPED_TRACE(std::string(sequence.name) + " on " + std::to_string(count));
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("defaults.ini"));
            platform::FixedClock clock{nyTime(2026, 9, 16, 10, 0)};
            QList<TodoItem> list = tasksOf(count);
            {
                auto store = std::make_unique<platform::UserDefaults>(path);
                store->set(QStringLiteral("todoItems"), TodoItem::encode(list));
                auto controller = std::make_unique<PlannerController>(*store, clock, PlannerServices{});
                controller->appear();
                platform::backgroundWorkPool()->waitForDone();
                settle();
                const auto items = controller->todoItemsBinding();
                for (const Edit& edit : sequence.edits) {
                    // Read again from the planner before each edit, as a page would do. After the
                    // loop it is the last list written, and that is what the file must hold.
                    list = items.value();
                    edit(list);
                    items.set(list);
                }
                // The quit: the window and the planner go, then the store, with no turn between.
                controller.reset();
                store.reset();
            }
            // Work that outlived the planner ends before the file is opened, so a late write that
            // spoilt it would be seen too.
            platform::backgroundWorkPool()->waitForDone();
            const platform::UserDefaults reopened(path);
            EXPECT_EQ(reopened.string(QStringLiteral("todoItems")), TodoItem::encode(list));
        }
    }
}

TEST(PlannerBindings, RecordsDecodeOnReadAndKeepUnreadableTextOnWrite)
{
    ControllerPlanner p;
    auto& c = p.make();
    // Reading must leave the damaged text alone; only the write further down may replace it, and
    // then with a copy kept.
    p.store().set(QStringLiteral("todoItems"), QStringLiteral("{not json"));
    const auto items = c.todoItemsBinding();
    EXPECT_TRUE(items.value().isEmpty());
    EXPECT_EQ(p.store().string(QStringLiteral("todoItems")), QStringLiteral("{not json"));

    QObject context;
    int changes = 0;
    items.onChanged(&context, [&] { ++changes; });
    items.set({timedTask(QStringLiteral("Read"), std::nullopt, std::nullopt)});
    // The write also stores a copy of the unreadable text under a second key, yet this binding
    // reports one change.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(items.value().size(), 1);
    EXPECT_EQ(p.store().string(QStringLiteral("todoItems.unreadable")), QStringLiteral("{not json"));

    // Two screens hold bindings: a write through one is what the other reads.
    const auto other = c.todoItemsBinding();
    EXPECT_EQ(other.value(), items.value());

    // A record that cannot be encoded leaves the stored text as it was.
    p.store().set(QStringLiteral("cs35Gradebook"), QStringLiteral("{\"kept\":true}"));
    // The arguments after the key are the reader, the writer, which may refuse by giving no value,
    // and the test whether an existing text is readable. That test decides if a copy is kept
    // before a write.
    const auto gradebook = c.recordBinding<QString>(
        S::cs35Gradebook, [](const QString& t) { return t; },
        [](const QString& v) -> std::optional<QString> {
            if (v == QStringLiteral("bad"))
                return std::nullopt;
            return v;
        },
        [](const QString& t) { return t.startsWith(u'{'); });
    gradebook.set(QStringLiteral("bad"));
    EXPECT_EQ(p.store().string(QStringLiteral("cs35Gradebook")), QStringLiteral("{\"kept\":true}"));
    gradebook.set(QStringLiteral("{}"));
    EXPECT_EQ(p.store().string(QStringLiteral("cs35Gradebook")), QStringLiteral("{}"));
    // The replaced text begins with a brace and so passes the readability test given above; a copy
    // is kept only of texts that fail it.
    EXPECT_FALSE(p.store().contains(QStringLiteral("cs35Gradebook.unreadable")));
}

namespace {
// The shape of a gradebook record, as small as a test needs.
struct TinyBook {
    QString note;
    static QString key() { return QStringLiteral("math27Gradebook"); }
    // Tolerant reading: what the strict reader refuses becomes the empty record, so a page can
    // still show something.
    static TinyBook decode(const QString& text) { return decodeStrict(text).value_or(TinyBook{}); }
    // Gives no value for a foreign text, which lets the binding tell an unreadable record from an
    // empty one.
    static std::optional<TinyBook> decodeStrict(const QString& text)
    {
        if (!text.startsWith(QStringLiteral("note:")))
            return std::nullopt;
        // Drops the five characters of the prefix that was just checked.
        return TinyBook{text.mid(5)};
    }
    // A line break is the one thing this record refuses, which gives the test a value that cannot
    // be written.
    std::optional<QString> encode() const
    {
        if (note.contains(u'\n'))
            return std::nullopt;
        return QStringLiteral("note:") + note;
    }
};
}  // namespace

TEST(PlannerBindings, GradebookBindingReadsTolerantlyAndNeverLosesText)
{
    ControllerPlanner p;
    auto& c = p.make();
    const auto book = c.gradebookBinding<TinyBook>();
    EXPECT_EQ(book.value().note, QString());  // empty store: the empty record
    p.store().set(QStringLiteral("math27Gradebook"), QStringLiteral("garbled"));
    EXPECT_EQ(book.value().note, QString());
    // Encoding is tried before anything is stored, so the refusal leaves even the garbled text in
    // place. The next write succeeds, and only then is that text moved aside.
    book.set(TinyBook{QStringLiteral("line\nbreak")});  // cannot be written: nothing changes
    EXPECT_EQ(p.store().string(QStringLiteral("math27Gradebook")), QStringLiteral("garbled"));
    book.set(TinyBook{QStringLiteral("A-")});
    EXPECT_EQ(book.value().note, QStringLiteral("A-"));
    EXPECT_EQ(p.store().string(QStringLiteral("math27Gradebook.unreadable")), QStringLiteral("garbled"));
}

TEST(PlannerBindings, SwitchesWithRulesOfTheirOwn)
{
    ControllerPlanner p;
    auto& c = p.appeared();
    const auto wake = c.classWakeAlarmsEnabledBinding();
    QObject context;
    int wakeNotices = 0;
    wake.onChanged(&context, [&] { ++wakeNotices; });
    // The request is refused: the value stays off, but the change is still announced, because the
    // switch on screen has already moved and has to be put back.
    wake.set(true);
    EXPECT_FALSE(wake.value());
    EXPECT_EQ(wakeNotices, 1);  // the switch that showed "on" is told to read again

    c.preferredClassTimeBinding().set(PreferredClassTime::morning);
    EXPECT_EQ(p.store().string(QStringLiteral("preferredClassTime")), QStringLiteral("morning"));
    c.preferredClassTimeBinding().set(PreferredClassTime::none);
    EXPECT_EQ(p.store().string(QStringLiteral("preferredClassTime")), QStringLiteral("none"));
}

TEST(PlannerLifecycle, FirstAppearanceSeedsSleepOnceAndRefreshesEverything)
{
    ControllerPlanner p;
    // Stored as on before the launch, so the check at the end shows that appearing turns it off.
    p.store().set(QStringLiteral("classWakeAlarmsEnabled"), true);
    p.appeared();
    EXPECT_EQ(TimeExclusion::decode(p.store().string(QStringLiteral("classTimeExclusions"))),
              TimeExclusion::defaultSleepPeriods());
    EXPECT_EQ(p.store().integer(QStringLiteral("timeExclusionDefaultsVersion")), 1);
    EXPECT_EQ(p.widget.snapshots.size(), 1);
    EXPECT_EQ(p.classReminders.refreshes.size(), 1);
    EXPECT_EQ(p.todoReminders.refreshes.size(), 1);
    EXPECT_FALSE(p.store().boolean(QStringLiteral("classWakeAlarmsEnabled")));

    // The user deletes the sleep periods; the next launch does not bring them back.
    p.store().set(QStringLiteral("classTimeExclusions"), QStringLiteral("[]"));
    p.appeared();
    EXPECT_EQ(p.store().string(QStringLiteral("classTimeExclusions")), QStringLiteral("[]"));
}

TEST(PlannerLifecycle, SeedingComparesTimesNotLabelsAndHonoursTheVersion)
{
    // Same days and times as one of the default sleep periods but another label. Compared by label
    // it would be followed by both defaults, three in all; compared by times only the missing one
    // is added, so two.
    TimeExclusion own;
    own.label = QStringLiteral("Night shift");
    own.weekdays = {1, 2, 3, 4, 5, 6, 7};
    own.startMinutes = 0;
    own.endMinutes = 480;
    struct Case {
        std::optional<QVariant> version;
        QString stored;
        int expectedCount;  // -1: unchanged
    };
    // No version, 0 and a negative one mean that seeding has not been done; 1 and anything higher
    // mean that it has, so a store written with a later number is left alone.
    const QList<Case> cases = {
        {std::nullopt, TimeExclusion::encode({own}), 2},
        {QVariant(0), QStringLiteral("[]"), 2},
        {QVariant(-3), QStringLiteral("[]"), 2},
        {QVariant(1), QStringLiteral("[]"), -1},
        {QVariant(4), QStringLiteral("[]"), -1},
    };
    for (const Case& c : cases) {
        ControllerPlanner p;
        if (c.version)
            p.store().set(QStringLiteral("timeExclusionDefaultsVersion"), *c.version);
        p.store().set(QStringLiteral("classTimeExclusions"), c.stored);
        p.appeared();
        const QString after = p.store().string(QStringLiteral("classTimeExclusions"));
        if (c.expectedCount < 0) {
            EXPECT_EQ(after, c.stored);
            continue;
        }
        const QList<TimeExclusion> list = TimeExclusion::decode(after);
        ASSERT_EQ(list.size(), c.expectedCount);
        // The added period comes after what was stored, so the user's own entry keeps its place.
        EXPECT_EQ(list.last(), TimeExclusion::defaultSleepPeriods().last());
        EXPECT_EQ(p.store().integer(QStringLiteral("timeExclusionDefaultsVersion")), 1);
    }

    // Text that could not be read is replaced by the sleep periods but kept aside.
    ControllerPlanner p;
    p.store().set(QStringLiteral("classTimeExclusions"), QStringLiteral("[{\"broken\""));
    p.appeared();
    EXPECT_EQ(TimeExclusion::decode(p.store().string(QStringLiteral("classTimeExclusions"))).size(), 2);
    EXPECT_EQ(p.store().string(QStringLiteral("classTimeExclusions.unreadable")), QStringLiteral("[{\"broken\""));
}

TEST(PlannerLifecycle, ChangeHandlersActOnlyAfterAppearance)
{
    ControllerPlanner p;
    p.clock.set(nyTime(2026, 9, 19, 9));  // a Saturday
    p.make();
    p.store().set(QStringLiteral("classReminderLeadMinutes"), 30);
    p.store().set(QStringLiteral("savedSchedule"), SavedSchedule::encode({choiceOf(QStringLiteral("CPSC 035"))}));
    EXPECT_TRUE(p.classReminders.refreshes.isEmpty());
    EXPECT_TRUE(p.widget.snapshots.isEmpty());

    p.controller->appear();
    // Appearing refreshes by itself, so the counts are taken after it and the checks below see
    // only what each change adds.
    const int classBefore = p.classReminders.refreshes.size();
    const int todoBefore = p.todoReminders.refreshes.size();

    p.store().set(QStringLiteral("classReminderLeadMinutes"), 45);
    ASSERT_EQ(p.classReminders.refreshes.size(), classBefore + 1);
    EXPECT_EQ(p.classReminders.refreshes.last().leadMinutes, 45);

    // Each of the three keys must cause one refresh of the to-do reminders. The text with a space
    // holds no tasks but differs from the absent value, so it counts as a change.
    for (const char* key : {"todoItems", "dailyTodoReminderHour", "dailyTodoReminderMinute"})
        p.store().set(QString::fromLatin1(key), key == QByteArray("todoItems") ? QVariant(QStringLiteral("[ ]")) : QVariant(7));
    EXPECT_EQ(p.todoReminders.refreshes.size(), todoBefore + 3);

    p.store().set(QStringLiteral("classWakeAlarmsEnabled"), true);
    p.store().set(QStringLiteral("classWakeAlarmCutoffMinutes"), 540);
    EXPECT_FALSE(p.store().boolean(QStringLiteral("classWakeAlarmsEnabled")));

    p.store().set(QStringLiteral("savedSchedule"), SavedSchedule::encode({choiceOf(QStringLiteral("ECON 001"))}));
    ASSERT_FALSE(p.widget.snapshots.isEmpty());
    EXPECT_EQ(p.widget.snapshots.last().first().course.code, QStringLiteral("ECON 001"));

    // Weekends leaving the agenda move a selected Saturday to the week's Monday.
    EXPECT_EQ(p.state().selectedDay, nyTime(2026, 9, 19));
    // Attached just before the change, so the single signal it sees is the move to Monday along
    // with the animation it asks for.
    QSignalSpy spy(p.controller.get(), &PlannerController::stateChanged);
    p.store().set(QStringLiteral("includeWeekendsInAgenda"), false);
    EXPECT_EQ(p.state().selectedDay, nyTime(2026, 9, 14));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.first().first().value<PlannerAnimation>(), PlannerAnimation::interruptiblePageSlide);

    // The scene: only becoming active refreshes.
    const int before = p.classReminders.refreshes.size();
    // Both ways of leaving the active phase are tried first and must not refresh; the return to
    // active adds exactly one.
    p.controller->setScenePhase(ScenePhase::inactive);
    p.controller->setScenePhase(ScenePhase::background);
    EXPECT_EQ(p.classReminders.refreshes.size(), before);
    p.controller->setScenePhase(ScenePhase::active);
    EXPECT_EQ(p.classReminders.refreshes.size(), before + 1);
}

TEST(PlannerLifecycle, CalendarEditorSaveReplacesByIdentifierAndCelebratesOnce)
{
    ControllerPlanner p;
    TodoItem task = timedTask(QStringLiteral("Problem set"), 600, 660);
    p.store().set(QStringLiteral("todoItems"), TodoItem::encode({task}));
    p.store().set(QStringLiteral("celebrateCompletedTodos"), true);
    auto& c = p.appeared();

    task.isCompleted = true;
    // The task is found by its identifier and replaced where it stands. Confetti depends on the
    // step from open to completed, which is why saving it again as completed adds none.
    c.updateCalendarTodo(task);
    EXPECT_TRUE(TodoItem::decode(p.store().string(QStringLiteral("todoItems"))).first().isCompleted);
    EXPECT_EQ(p.state().confettiTrigger, 1);
    c.updateCalendarTodo(task);  // already completed
    task.isCompleted = false;
    c.updateCalendarTodo(task);  // un-completed
    EXPECT_EQ(p.state().confettiTrigger, 1);

    const QString before = p.store().string(QStringLiteral("todoItems"));
    // Its identifier is not in the store, as when another device deleted the task while the editor
    // was open. It must be neither added again nor celebrated, although it is completed.
    c.updateCalendarTodo(timedTask(QStringLiteral("Removed by sync"), 1, 2, std::nullopt, true));
    EXPECT_EQ(p.store().string(QStringLiteral("todoItems")), before);
    EXPECT_EQ(p.state().confettiTrigger, 1);
}

TEST(PlannerReminders, SwitchesAskPermissionAndALaterSwitchWins)
{
    ControllerPlanner p;
    auto& c = p.appeared();

    // Granted: stored on, then scheduled.
    c.classRemindersEnabledBinding().set(true);
    EXPECT_TRUE(p.store().boolean(QStringLiteral("classRemindersEnabled")));
    ASSERT_FALSE(p.classReminders.refreshes.isEmpty());
    EXPECT_TRUE(p.classReminders.refreshes.last().isEnabled);

    // Off: stored at once, pending ones cleared.
    c.classRemindersEnabledBinding().set(false);
    EXPECT_FALSE(p.store().boolean(QStringLiteral("classRemindersEnabled")));
    EXPECT_EQ(p.classReminders.clears, 1);

    // Refused: the to-do switch stays off and the alert shows.
    p.classReminders.permission = false;
    // The to-do switch puts its question through the same fake as the class switch, so refusing
    // there is enough to keep it off.
    c.dailyTodoReminderEnabledBinding().set(true);
    EXPECT_FALSE(p.store().boolean(QStringLiteral("dailyTodoReminderEnabled")));
    EXPECT_TRUE(p.state().showsNotificationPermissionAlert);

    // On, then off while the question is open: off stays, whatever the answer.
    p.classReminders.permission = true;
    // With the gate closed the question stays open until release(), which gives the test time to
    // switch off before the answer comes.
    p.classReminders.authorizationGate.closed = true;
    const int refreshes = p.classReminders.refreshes.size();
    c.classRemindersEnabledBinding().set(true);
    c.classRemindersEnabledBinding().set(false);
    p.classReminders.authorizationGate.release();
    settle();
    // The third request: one was granted, one refused, and this one was answered after the switch
    // had gone off. Its yes must neither store "on" nor start a refresh.
    EXPECT_EQ(p.classReminders.authorizationRequests, 3);
    EXPECT_FALSE(p.store().boolean(QStringLiteral("classRemindersEnabled")));
    EXPECT_EQ(p.classReminders.refreshes.size(), refreshes);

    // Both switches at once: one question at a time, each answer stored.
    p.classReminders.authorizationGate.closed = true;
    c.classRemindersEnabledBinding().set(true);
    c.dailyTodoReminderEnabledBinding().set(true);
    p.classReminders.authorizationGate.release();
    settle();
    // The second question is asked only after the first has been answered, so it needs a release
    // and a settle of its own.
    p.classReminders.authorizationGate.release();
    settle();
    EXPECT_EQ(p.classReminders.authorizationRequests, 5);
    EXPECT_EQ(p.classReminders.mostAuthorizationsInFlight, 1);
    EXPECT_TRUE(p.store().boolean(QStringLiteral("classRemindersEnabled")));
    EXPECT_TRUE(p.store().boolean(QStringLiteral("dailyTodoReminderEnabled")));

    // A reset while the question is open voids its answer too.
    p.classReminders.authorizationGate.closed = true;
    c.dailyTodoReminderEnabledBinding().set(true);
    // The reset comes between question and answer. A yes that arrives afterwards belongs to the
    // settings from before it and must not switch the reminder on again.
    c.resetAllSettings();
    p.classReminders.authorizationGate.release();
    settle();
    EXPECT_EQ(p.classReminders.authorizationRequests, 6);
    EXPECT_FALSE(p.store().boolean(QStringLiteral("dailyTodoReminderEnabled")));
}

// The daily summaries get only the tasks that can still be due on a coming day; what the scheduler
// makes of them must be what it makes of every stored task, also when the planner's calendar and
// the notifications' zone are a day or more apart. A summary switched off reads no task at all.
TEST(PlannerReminders, SummariesAreMadeFromTheTasksAheadAsFromEveryTask)
{
    const QDateTime now = nyTime(2026, 9, 16, 10, 0);
    QList<TodoItem> tasks;
    // Fifty days with three tasks each make 150, from well before today to well past it, so tasks
    // on both edges of what the planner hands over are covered.
    for (int day = -9; day <= 40; ++day) {
        for (int hour : {0, 11, 23}) {
            TodoItem task;
            task.title = QStringLiteral("Task %1 %2").arg(day).arg(hour);
            task.dueDate = QDateTime(now.date().addDays(day), QTime(hour, 30), QTimeZone::utc());
            task.isCompleted = (day * 3 + hour) % 7 == 1;
            tasks.append(task);
        }
    }
    TodoItem undated;
    undated.title = QStringLiteral("Someday");
    tasks.append(undated);
    // Kiritimati is 14 hours ahead of UTC and Pago Pago 11 behind. That is 25 hours, so their
    // calendar dates differ at any moment and sometimes by two days.
    const QList<QByteArray> zones = {"Pacific/Kiritimati", "Pacific/Pago_Pago", "America/New_York", "UTC"};
    for (const QByteArray& plannerZone : zones) {
        ControllerPlanner p;
        p.store().set(QStringLiteral("todoItems"), TodoItem::encode(tasks));
        // Built directly because make() gives no choice of zone. It is declared after p and so
        // destroyed before the store and fakes it uses.
        PlannerController c(p.store(), p.clock,
                            PlannerServices{&p.classReminders, &p.todoReminders, &p.widget, &p.sync},
                            QTimeZone(plannerZone));
        c.appear();
        settle();
        ASSERT_FALSE(p.todoReminders.refreshes.isEmpty());
        EXPECT_FALSE(p.todoReminders.refreshes.last().isEnabled);
        EXPECT_TRUE(p.todoReminders.refreshes.last().items.isEmpty());
        c.dailyTodoReminderEnabledBinding().set(true);
        settle();
        ASSERT_FALSE(p.todoReminders.refreshes.isEmpty());
        const QList<TodoItem> handed = p.todoReminders.refreshes.last().items;
        // Proves that the list was really cut down; otherwise the comparison below would compare
        // every task with itself.
        EXPECT_LT(handed.size(), tasks.size());
        for (const QByteArray& noticeZone : zones) {
            for (const int hour : {0, 9, 23}) {
                // The shortened list and the full one go through the same scheduler with the same
                // hour and zone, so a task that was wrongly left out shows as a differing request.
                EXPECT_EQ(TodoReminderScheduler::summaryRequests(handed, hour, 59, now, QTimeZone(noticeZone)),
                          TodoReminderScheduler::summaryRequests(tasks, hour, 59, now, QTimeZone(noticeZone)))
                    << plannerZone.constData() << " " << noticeZone.constData() << " " << hour;
            }
        }
    }
}

TEST(PlannerReminders, RefreshesRunOneAtATimeAndOnlyTheLatestMaySwitchOff)
{
    ControllerPlanner p;
    p.store().set(QStringLiteral("classRemindersEnabled"), true);
    auto& c = p.make();
    p.classReminders.refreshGate.closed = true;
    // The first refresh reads lead 15 and will answer "not allowed"; requests pile up meanwhile.
    p.classReminders.refreshAnswers = {false, true};
    c.refreshClassReminders();
    p.store().set(QStringLiteral("classReminderLeadMinutes"), 20);
    c.refreshClassReminders();
    p.store().set(QStringLiteral("classReminderLeadMinutes"), 25);
    c.refreshClassReminders();
    // The later two requests wait behind the one at the gate and have not reached the service.
    EXPECT_EQ(p.classReminders.refreshes.size(), 1);

    p.classReminders.refreshGate.release();
    settle();
    // The two waiting requests were served by one refresh with the latest state.
    ASSERT_EQ(p.classReminders.refreshes.size(), 2);
    // One refresh stands for both waiting requests and reads the settings when it starts, so it
    // gets 25 and the value 20 is skipped.
    EXPECT_EQ(p.classReminders.refreshes[1].leadMinutes, 25);
    EXPECT_EQ(p.classReminders.mostRefreshesInFlight, 1);
    // The superseded "not allowed" did not switch reminders off.
    EXPECT_TRUE(p.store().boolean(QStringLiteral("classRemindersEnabled")));

    // Permission withdrawn: the next activation switches off silently.
    p.classReminders.refreshGate.closed = false;
    p.classReminders.permission = false;
    c.appear();
    EXPECT_FALSE(p.store().boolean(QStringLiteral("classRemindersEnabled")));
    EXPECT_FALSE(p.state().showsNotificationPermissionAlert);
}

TEST(PlannerReminders, ClearingWaitsForARefreshInFlight)
{
    // A refresh that read "on" must not put reminders back after the switch-off cleared them.
    ControllerPlanner p;
    p.store().set(QStringLiteral("classRemindersEnabled"), true);
    auto& c = p.make();
    p.classReminders.refreshGate.closed = true;
    c.appear();
    c.classRemindersEnabledBinding().set(false);
    // The switch is off already, but the clearing waits: done now, it would be undone when the
    // refresh still at the gate puts its reminders in.
    EXPECT_TRUE(p.classReminders.log.isEmpty());
    p.classReminders.refreshGate.release();
    settle();
    EXPECT_EQ(p.classReminders.log, (QStringList{QStringLiteral("refreshed"), QStringLiteral("cleared")}));

    p.classReminders.log.clear();
    p.store().set(QStringLiteral("classRemindersEnabled"), true);
    p.classReminders.refreshGate.closed = true;
    // Leaving and returning to the active phase starts a refresh that stops at the closed gate,
    // and the reset then has to queue its clearing behind it.
    c.setScenePhase(ScenePhase::inactive);
    c.setScenePhase(ScenePhase::active);
    c.resetAllSettings();
    p.classReminders.refreshGate.release();
    settle();
    ASSERT_FALSE(p.classReminders.log.isEmpty());
    // Only the last entry matters, as other refreshes may come before it; ending with a clearing
    // means that no reminders are left.
    EXPECT_EQ(p.classReminders.log.last(), QStringLiteral("cleared"));
}

TEST(PlannerOverlays, DetailSettingsExplanationAndConfetti)
{
    ControllerPlanner p;
    p.store().set(QStringLiteral("savedSchedule"), SavedSchedule::encode({choiceOf(QStringLiteral("CPSC 035"))}));
    auto& c = p.appeared();
    c.showCourseDetails(p.state().events.first());
    EXPECT_TRUE(p.state().selectedCourseEvent);
    c.closeCourseDetails();
    EXPECT_FALSE(p.state().selectedCourseEvent);
    // Closing turns the direction backwards for its animation, and a timer turns it forward again
    // later; left as it was, the next page to open would slide the wrong way.
    EXPECT_FALSE(p.state().courseDetailMovesForward);
    ASSERT_TRUE(waitFor([&] { return p.state().courseDetailMovesForward; }, 2000));

    // A page is chosen beforehand so that the check below shows openSettings() clearing it.
    c.selectedSettingsPageBinding().set(QStringLiteral("reminders"));
    c.openSettings();  // always on the page list
    EXPECT_TRUE(p.state().isShowingSettings);
    EXPECT_FALSE(p.state().selectedSettingsPage);
    c.showAlgorithmExplanation();
    c.closeAlgorithmExplanation();
    EXPECT_TRUE(p.state().isShowingSettings);
    QSignalSpy spy(&c, &PlannerController::stateChanged);
    // Called when the settings have finished their own closing, so the one signal carries no
    // animation; another value would make the change move a second time.
    c.finishClosingSettings();
    EXPECT_FALSE(p.state().isShowingSettings);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.first().first().value<PlannerAnimation>(), PlannerAnimation::none);

    // Celebrations are off unless stored as on, so the first call leaves the counter alone. It
    // counts up and is not a flag, which lets two completions in a row each be noticed.
    c.celebrateTodoCompletion();
    EXPECT_EQ(p.state().confettiTrigger, 0);
    p.store().set(QStringLiteral("celebrateCompletedTodos"), true);
    c.celebrateTodoCompletion();
    c.celebrateTodoCompletion();
    EXPECT_EQ(p.state().confettiTrigger, 2);
}

TEST(PlannerFlow, SetUpStepsAndTheirDirection)
{
    ControllerPlanner p;
    auto& c = p.make();
    QSignalSpy spy(&c, &PlannerController::stateChanged);
    c.showCurrentTimetableOptions();
    c.showManualTimetableEntry();
    EXPECT_TRUE(p.state().isEnteringTimetableManually);
    EXPECT_FALSE(p.state().isChoosingImportMethod);
    // Each step is one change of state with one signal, even where it closes one screen and opens
    // another.
    EXPECT_EQ(spy.size(), 2);
    EXPECT_EQ(spy.last().first().value<PlannerAnimation>(), PlannerAnimation::appSwipe);

    c.returnToCurrentTimetableOptions();
    EXPECT_TRUE(p.state().isChoosingImportMethod);
    // Going back reverses the slide for a moment; the wait after this line sees the timer restore
    // the forward direction.
    EXPECT_FALSE(p.state().setupFlowMovesForward);
    ASSERT_TRUE(waitFor([&] { return p.state().setupFlowMovesForward; }, 2000));

    // Picker, back to the set-up choice, forward again: the ticks are still there.
    c.returnToSetupMethod();
    c.showTimetableBuilder();
    EXPECT_TRUE(p.state().canReturnToSetupMethod);
    EXPECT_TRUE(c.coursePickerShowsBackButton());
    EXPECT_EQ(c.coursePickerBackButtonLabel(), QStringLiteral("Back to setup options"));
    c.selectedCourseIDsBinding().set({catalogCourse(QStringLiteral("CPSC 035")).id()});
    // The picker was opened from the set-up choice, so leaving it returns there. The ticks are
    // kept, which the count after opening it again confirms.
    c.leaveCoursePicker();
    EXPECT_TRUE(p.state().isChoosingSetupMethod);
    c.showTimetableBuilder();
    EXPECT_EQ(p.state().selectedCourseIDs.size(), 1);

    // Continue with nothing ticked: the picker stays.
    c.selectedCourseIDsBinding().set({});
    // With no course there is nothing to search for, so neither the screen nor the building state
    // may change.
    c.buildSchedule();
    EXPECT_TRUE(p.state().isPickingCourses);
    EXPECT_FALSE(p.state().isBuildingSchedule);
}

TEST(PlannerFlow, MainRoadFromEmptyStoreToAStoredTimetable)
{
    ControllerPlanner p;
    // Appearing seeds the sleep periods, which the search then has to respect; the check that no
    // class starts before 8:00 rests on that.
    auto& c = p.appeared();
    ASSERT_TRUE(p.state().isChoosingSetupMethod);
    c.showTimetableBuilder();
    const QSet<QString> picked = {catalogCourse(QStringLiteral("CPSC 035")).id(),
                                  catalogCourse(QStringLiteral("ECON 001")).id(),
                                  catalogCourse(QStringLiteral("ANTH 022")).id()};
    c.selectedCourseIDsBinding().set(picked);

    c.buildSchedule();
    EXPECT_TRUE(p.state().isBuildingSchedule);
    EXPECT_FALSE(p.state().isPickingCourses);
    // The search runs in the background and its result comes through the event loop, so only the
    // building state can be checked before this wait.
    ASSERT_TRUE(waitFor([&] { return p.state().isShowingScheduleOptions; }));
    EXPECT_FALSE(p.state().isBuildingSchedule);
    ASSERT_FALSE(p.state().scheduleOptions.isEmpty());
    // No candidate overlaps the seeded sleep periods.
    for (const TimetableCandidate& candidate : p.state().scheduleOptions)
        for (const ScheduleEvent& e : candidate.events)
            EXPECT_GE(e.start.time(), QTime(8, 0));

    // Back to the picker and on again: a second search replaces the options.
    c.returnToCoursePicker();
    EXPECT_TRUE(p.state().isPickingCourses);
    // The earlier options were cleared on the way back, so the wait that follows ends only when
    // the new search has delivered.
    c.buildSchedule();
    ASSERT_TRUE(waitFor([&] { return p.state().isShowingScheduleOptions; }));

    // Counts taken just before the choice, so that the checks after it can ask for exactly one
    // widget update and one reminder refresh, not one per part of the flow.
    const int classRefreshes = p.classReminders.refreshes.size();
    const int snapshots = p.widget.snapshots.size();
    p.store().set(QStringLiteral("classWakeAlarmsEnabled"), true);
    const TimetableCandidate chosen = p.state().scheduleOptions.first();
    c.selectSchedule(chosen);

    EXPECT_EQ(SavedSchedule::decode(p.store().string(QStringLiteral("savedSchedule")))->choices.size(), 3);
    EXPECT_FALSE(p.state().isShowingScheduleOptions);
    EXPECT_TRUE(p.state().canUsePlannerNavigation());
    EXPECT_EQ(p.state().page, SchedulePage::agenda);
    ASSERT_FALSE(p.state().events.isEmpty());
    EXPECT_EQ(p.state().events.size(), chosen.events.size());
    // The agenda opens on the day of the first class and not on today, so that the new timetable
    // is seen at once.
    EXPECT_EQ(p.state().selectedDay, platform::startOfDay(p.state().events.first().start.date(), testsupport::newYork()));
    // The stored timetable refreshed the widget; the flow refreshed reminders with it.
    EXPECT_EQ(p.widget.snapshots.size(), snapshots + 1);
    ASSERT_EQ(p.classReminders.refreshes.size(), classRefreshes + 1);
    EXPECT_EQ(p.classReminders.refreshes.last().choices.size(), 3);
    EXPECT_FALSE(p.store().boolean(QStringLiteral("classWakeAlarmsEnabled")));

    // A new planner over the same store starts on the stored timetable.
    ControllerPlanner again;
    // Only the timetable text is carried over, so the selected courses of the new planner must
    // have been worked out from it.
    again.store().set(QStringLiteral("savedSchedule"), p.store().string(QStringLiteral("savedSchedule")));
    again.make();
    EXPECT_FALSE(again.state().isChoosingSetupMethod);
    EXPECT_EQ(again.state().selectedCourseIDs, picked);
}

TEST(PlannerFlow, EditingCoursesAndBackingOutRestoresTheSelection)
{
    ControllerPlanner p;
    p.store().set(QStringLiteral("savedSchedule"), SavedSchedule::encode({choiceOf(QStringLiteral("CPSC 035"))}));
    auto& c = p.appeared();
    const QSet<QString> original = p.state().selectedCourseIDs;
    const QString stored = p.store().string(QStringLiteral("savedSchedule"));

    c.openSettings();
    c.editCourses();
    EXPECT_FALSE(p.state().isShowingSettings);
    EXPECT_TRUE(p.state().isPickingCourses);
    EXPECT_EQ(c.coursePickerBackButtonLabel(), QStringLiteral("Back to my timetable"));
    // The selection is changed before editCourses() is called again; a second snapshot would
    // record ECON 001 as the original and the way back would be lost.
    c.selectedCourseIDsBinding().set({catalogCourse(QStringLiteral("ECON 001")).id()});
    c.editCourses();  // a second call keeps the first snapshot
    EXPECT_EQ(p.state().originalCourseIDs, original);

    // Backing out restores the snapshot and then drops it, so that a later edit takes a new one.
    // The stored timetable is not written.
    c.leaveCoursePicker();
    EXPECT_EQ(p.state().selectedCourseIDs, original);
    EXPECT_FALSE(p.state().originalCourseIDs);
    EXPECT_TRUE(p.state().scheduleOptions.isEmpty());
    EXPECT_TRUE(p.state().canUsePlannerNavigation());
    EXPECT_FALSE(p.state().courseDetailMovesForward);
    EXPECT_FALSE(p.state().setupFlowMovesForward);
    EXPECT_EQ(p.store().string(QStringLiteral("savedSchedule")), stored);
    ASSERT_TRUE(waitFor([&] { return p.state().courseDetailMovesForward && p.state().setupFlowMovesForward; }, 2000));
}

TEST(PlannerFlow, ImportedTimetableIsStoredAndShownOnTheCurrentWeek)
{
    ControllerPlanner p;
    auto& c = p.appeared();
    c.showCurrentTimetableOptions();
    c.showManualTimetableEntry();
    // Moves the view one week on, so the check after the import shows that it returns to the
    // current week.
    c.mutate(PlannerAnimation::interruptiblePageSlide, [](PlannerState& s) { s.weekStart = s.weekStart.addDays(7); });
    // An empty import is ignored: the entry screen stays open and no timetable is stored.
    c.saveImportedTimetable({});
    EXPECT_TRUE(p.state().isEnteringTimetableManually);

    const QList<ScheduledCourseChoice> choices = {choiceOf(QStringLiteral("ECON 001"))};
    c.saveImportedTimetable(choices);
    EXPECT_EQ(p.state().weekStart, nyTime(2026, 9, 14));
    EXPECT_FALSE(p.state().isEnteringTimetableManually);
    EXPECT_TRUE(p.state().canUsePlannerNavigation());
    EXPECT_EQ(p.state().selectedCourseIDs, QSet<QString>{choices[0].course.id()});
    EXPECT_EQ(p.store().string(QStringLiteral("savedSchedule")), SavedSchedule::encode(choices));
    ASSERT_FALSE(p.state().events.isEmpty());
    EXPECT_GE(p.state().events.first().start, nyTime(2026, 9, 14));
}

TEST(PlannerFlow, ResetRestoresSettingsKeepsTasksAndShowsSetUp)
{
    ControllerPlanner p;
    const TodoItem task = timedTask(QStringLiteral("Keep me"), std::nullopt, std::nullopt);
    p.store().set(QStringLiteral("savedSchedule"), SavedSchedule::encode({choiceOf(QStringLiteral("CPSC 035"))}));
    p.store().set(QStringLiteral("todoItems"), TodoItem::encode({task}));
    p.store().set(QStringLiteral("todoTags"), QStringLiteral("[]"));
    // Moves the settings off their defaults by type, Booleans flipped and numbers raised by 3, so
    // that a setting the reset forgets is found below. Text settings are set by hand where the
    // test needs them.
    for (const auto& setting : S::all()) {
        const QString key = QString::fromLatin1(setting.key);
        if (setting.type == S::SettingType::boolean)
            p.store().set(key, !setting.defaultValue.toBool());
        else if (setting.type == S::SettingType::integer || setting.type == S::SettingType::number)
            p.store().set(key, setting.defaultValue.toDouble() + 3);
    }
    p.store().set(QStringLiteral("cs35Gradebook"), QStringLiteral("{\"scores\":[]}"));
    p.store().set(QStringLiteral("appTheme"), QStringLiteral("forest"));
    p.store().set(QStringLiteral("todoExportFormat"), QStringLiteral("csv"));
    p.store().set(QStringLiteral("todoExportTags"), false);
    auto& c = p.appeared();
    c.openSettings();

    c.resetAllSettings();
    for (const auto& setting : S::all()) {
        const QString key = QString::fromLatin1(setting.key);
        // Three settings differ from the plain rule: tasks are the user's data and stay, the sleep
        // periods are seeded again, and their version returns to 1 with them, so the next launch
        // does not seed twice.
        if (key == QStringLiteral("todoItems"))
            EXPECT_EQ(TodoItem::decode(p.store().string(key)), QList<TodoItem>{task});
        else if (key == QStringLiteral("classTimeExclusions"))
            EXPECT_EQ(TimeExclusion::decode(p.store().string(key)), TimeExclusion::defaultSleepPeriods());
        else if (key == QStringLiteral("timeExclusionDefaultsVersion"))
            EXPECT_EQ(p.store().integer(key), 1);
        else
            EXPECT_EQ(S::read(p.store(), setting), setting.defaultValue) << setting.key;
    }
    EXPECT_FALSE(p.store().contains(QStringLiteral("todoExportFormat")));
    // The fallback is true, so a removed key would read as true and fail: the stored false has to
    // survive the reset.
    EXPECT_FALSE(p.store().boolean(QStringLiteral("todoExportTags"), true));
    EXPECT_TRUE(p.state().isChoosingSetupMethod);
    EXPECT_FALSE(p.state().isShowingSettings);
    EXPECT_TRUE(p.state().events.isEmpty());
    EXPECT_TRUE(p.state().selectedCourseIDs.isEmpty());
    EXPECT_EQ(p.classReminders.clears, 1);
    EXPECT_EQ(p.todoReminders.clears, 1);
    EXPECT_TRUE(p.widget.snapshots.last().isEmpty());
}

// The search is queued behind a task that blocks the only pool thread, the user's next step is
// taken, and then the search is let through. Its result arrives after the state has moved on and
// must not bring the options back.
TEST(PlannerFlow, LateSearchResultsAreDropped)
{
    // One pool thread, held busy: every search started waits until the test lets it run.
    QThreadPool* pool = QThreadPool::globalInstance();
    // The global pool is shared with the other tests of the program, so its size is remembered and
    // restored at the end.
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore hold;
    QSemaphore started;
    const auto releasePool = [&] { hold.release(); };

    // overtake is what the user does while the search waits; check tells which screen must still
    // be showing after the late result has come.
    struct Case {
        const char* name;
        std::function<void(PlannerController&)> overtake;
        std::function<void(const PlannerState&)> check;
    };
    const QList<Case> cases = {
        {"reset",
         [](PlannerController& c) { c.resetAllSettings(); },
         [](const PlannerState& s) {
             EXPECT_TRUE(s.isChoosingSetupMethod);
             EXPECT_FALSE(s.isShowingScheduleOptions);
         }},
        {"editing courses from the settings",
         [](PlannerController& c) {
             c.openSettings();
             c.editCourses();
         },
         [](const PlannerState& s) {
             EXPECT_TRUE(s.isPickingCourses);
             EXPECT_FALSE(s.isShowingScheduleOptions);
         }},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ControllerPlanner p;
        auto& c = p.appeared();
        c.showTimetableBuilder();
        c.selectedCourseIDsBinding().set({catalogCourse(QStringLiteral("CPSC 035")).id()});
        auto blocker = QtConcurrent::run([&] {
            started.release();
            hold.acquire();
        });
        // Waits until the blocker has really taken the thread. Without this, the search could get
        // to run first and finish before it is overtaken.
        started.acquire();
        c.buildSchedule();
        ASSERT_TRUE(p.state().isBuildingSchedule);
        testCase.overtake(c);
        releasePool();
        blocker.waitForFinished();
        // The runner must be finished and the loop turned once more before the checks; earlier, an
        // empty list of options would only mean that the result had not come yet.
        ASSERT_TRUE(waitFor([&] { return !c.searchRunner().isRunning(); }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(p.state().scheduleOptions.isEmpty());
        testCase.check(p.state());
    }
    pool->setMaxThreadCount(threads);
}

TEST(PlannerSync, WriteBackRestoresTheTimetableAndKeepsAnOpenPicker)
{
    ControllerPlanner p;
    p.store().set(QStringLiteral("savedSchedule"), SavedSchedule::encode({choiceOf(QStringLiteral("CPSC 035"))}));
    auto& c = p.appeared();
    c.showCourseDetails(p.state().events.first());
    c.openSettings();
    c.editCourses();
    // A selection that belongs neither to the old timetable nor to the restored one, so the check
    // below can tell whether the open picker was left alone.
    const QSet<QString> picking = {catalogCourse(QStringLiteral("ANTH 022")).id()};
    c.selectedCourseIDsBinding().set(picking);

    const int snapshots = p.widget.snapshots.size();
    const int refreshes = p.classReminders.refreshes.size();
    p.store().set(QStringLiteral("savedSchedule"), SavedSchedule::encode({choiceOf(QStringLiteral("ECON 001"))}));
    // The fake reports a write-back by sync after the store already holds the new text, the order
    // in which the planner relies on reading it.
    p.sync.raise();

    ASSERT_FALSE(p.state().events.isEmpty());
    EXPECT_EQ(p.state().events.first().course.code, QStringLiteral("ECON 001"));
    // The open details belonged to a class of the timetable that was just replaced, so they are
    // closed.
    EXPECT_FALSE(p.state().selectedCourseEvent);
    EXPECT_TRUE(p.state().isPickingCourses);
    EXPECT_EQ(p.state().selectedCourseIDs, picking);
    EXPECT_GT(p.widget.snapshots.size(), snapshots);
    EXPECT_EQ(p.widget.snapshots.last().first().course.code, QStringLiteral("ECON 001"));
    // The changed text and the sync report both reach the planner, yet they may cause only one
    // refresh of the class reminders.
    EXPECT_EQ(p.classReminders.refreshes.size(), refreshes + 1);

    // With no flow open, the selection and set-up follow the restored timetable.
    c.leaveCoursePicker();
    p.store().set(QStringLiteral("savedSchedule"), QString());
    p.sync.raise();
    EXPECT_TRUE(p.state().isChoosingSetupMethod);
    EXPECT_TRUE(p.state().selectedCourseIDs.isEmpty());
}
