// A process whose system locale is C/POSIX (started without LANG, or with C.UTF-8) reads and
// orders like English (United States): the decision made at start, and the shared helpers on
// their own when the default locale is C.
#include <QLocale>
#include <gtest/gtest.h>

#include "calendar/model/calendar_texts.h"
#include "grades/model/weighted_gradebooks.h"
#include "platform/foundation/formats.h"
#include "platform/foundation/locale_conventions.h"
#include "support/fixtures.h"
#include "todos/model/todo_export_builder.h"

namespace {

// Runs each test with the process's default locale set to C, as a C/POSIX start leaves it, and
// puts the pinned default back afterwards.
class CLocaleStart : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(m_pinned); }

private:
    QLocale m_pinned;
};

GradeScoreEntry score(int n, const QString& name, double percentage)
{
    return {QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))), name, percentage};
}

TodoItem taskFor(int n, const QString& title, const std::optional<QString>& courseID = std::nullopt)
{
    TodoItem item;
    item.id = QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    item.title = title;
    item.courseID = courseID;
    return item;
}

Course namedCourse(const QString& code, const QString& title)
{
    Course c;
    c.code = code;
    c.title = title;
    return c;
}

QStringList titles(const QList<TodoItem>& items)
{
    QStringList out;
    for (const TodoItem& item : items)
        out.append(item.title);
    return out;
}

// What a person sees ordered and written: ties of grade drops, the export's course and title
// orders, and texts of times and dates.
void expectEnglishConventions()
{
    Econ001Gradebook econ;
    econ.problemSetScores = {score(10, QStringLiteral("Problem set 10"), 60), score(2, QStringLiteral("Problem set 2"), 60),
                             score(3, QStringLiteral("Problem set 3"), 90)};
    EXPECT_EQ(econ.droppedProblemSetIDs(), QSet<QUuid>{score(2, {}, 0).id});

    Math27Gradebook math;
    math.homeworkScores = {score(10, QStringLiteral("HW 10"), 50), score(1, QStringLiteral("HW 1"), 50),
                           score(2, QStringLiteral("hw 2"), 50), score(4, QStringLiteral("HW 4"), 90)};
    EXPECT_EQ(math.droppedHomeworkIDs(), (QSet<QUuid>{score(1, {}, 0).id, score(2, {}, 0).id}));

    const QList<Course> courses = {namedCourse(QStringLiteral("CPSC 035"), QStringLiteral("Data Structures")),
                                   namedCourse(QStringLiteral("CPSC 10"), QStringLiteral("Ten")),
                                   namedCourse(QStringLiteral("CPSC 9"), QStringLiteral("Nine"))};
    const QList<TodoItem> byCourse = {taskFor(1, QStringLiteral("ten"), courses[1].id()),
                                      taskFor(2, QStringLiteral("thirty-five"), courses[0].id()),
                                      taskFor(3, QStringLiteral("nine"), courses[2].id())};
    EXPECT_EQ(titles(TodoExportBuilder::filteredItems(byCourse, TodoExportStatus::all, QStringLiteral("all"),
                                                      TodoExportSort::course, courses)),
              (QStringList{QStringLiteral("nine"), QStringLiteral("ten"), QStringLiteral("thirty-five")}));
    const QList<TodoItem> byTitle = {taskFor(4, QStringLiteral("Zebra notes")), taskFor(5, QStringLiteral("apple pie")),
                                     taskFor(6, QStringLiteral("Banana bread"))};
    EXPECT_EQ(titles(TodoExportBuilder::filteredItems(byTitle, TodoExportStatus::all, QStringLiteral("all"),
                                                      TodoExportSort::title, courses)),
              (QStringList{QStringLiteral("apple pie"), QStringLiteral("Banana bread"), QStringLiteral("Zebra notes")}));

    EXPECT_EQ(platform::skeletonText(QDate(2026, 12, 14), QStringLiteral("MMMMd")), QStringLiteral("December 14"));
    EXPECT_EQ(platform::percentText(0.875, 1), QStringLiteral("87.5%"));
}

}  // namespace

TEST_F(CLocaleStart, StartDecidesForEnglishUnitedStates)
{
    platform::adoptSystemLocaleConventions(QLocale::c());
    EXPECT_EQ(QLocale().name(), QStringLiteral("en_US"));
    EXPECT_EQ(calendarClockTime(testsupport::nyTime(2026, 9, 9, 15, 0), testsupport::newYork()), QStringLiteral("3:00 PM"));
    EXPECT_EQ(QLocale().dayName(3), QStringLiteral("Wednesday"));
    expectEnglishConventions();
}

TEST_F(CLocaleStart, SharedHelpersReadCAsEnglishUnitedStates)
{
    // A default left at C (code that runs without the start's decision) still sorts and formats
    // for a reader.
    expectEnglishConventions();
}

TEST_F(CLocaleStart, StartKeepsARealSystemLocale)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    platform::adoptSystemLocaleConventions(german);
    EXPECT_EQ(QLocale(), german);
    EXPECT_EQ(platform::conventionsLocale(german), german);
    EXPECT_EQ(platform::conventionsLocale(QLocale(QStringLiteral("POSIX"))).name(), QStringLiteral("en_US"));
}
