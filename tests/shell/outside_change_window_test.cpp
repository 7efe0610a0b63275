// The settings file changed by another program while the planner runs (a restored backup, a
// folder-syncing tool): the To-do page shows what it holds, a task added afterwards is stored
// beside it, and an edit that was still waiting to be stored is kept task by task.
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>

#include "catalog/todo_item.h"
#include "platform/defaults/ini_file.h"
#include "shell/planner_navigation.h"
#include "shell_fixtures.h"
#include "support/eventually.h"
#include "support/file_faults.h"
#include "todos/views/todo_list_view.h"
#include "window_fixture.h"

using shelltest::Window;
using namespace std::chrono_literals;

namespace outsidewindow {

TodoItem task(const QString& title)
{
    TodoItem item;
    item.title = title;
    return item;
}

// Another program's copy of the settings file with `tasks` as its list, made in a folder of its
// own and renamed over the file; with `keepTimes`, it carries the old file's times, as `cp -p` or
// a backup tool makes it.
void replaceTasksFromOutside(const QString& path, const QList<TodoItem>& tasks, bool keepTimes = false)
{
    QSettings::SettingsMap values = platform::inifile::readSettingsFile(path).value();
    values.insert(QStringLiteral("todoItems"), TodoItem::encode(tasks));
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QStringLiteral("standard.ini"));
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray bytes = *platform::inifile::fastBytes(values);
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    if (keepTimes) {
        struct stat old {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &old), 0);
        const timespec times[2] = {old.st_atim, old.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0), 0);
    }
    // (QFile::rename would not replace it.)
    ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
}

QStringList titlesInFile(const QString& path)
{
    QStringList titles;
    const auto values = platform::inifile::readSettingsFile(path);
    for (const TodoItem& item : TodoItem::decode(values ? values->value(QStringLiteral("todoItems")).toString() : QString()))
        titles << item.title;
    return titles;
}

QStringList titlesShown(Window& w)
{
    QStringList titles;
    for (const TodoItem& item : w.planner().todoItems())
        titles << item.title;
    return titles;
}

TodoListView* toDoPage(Window& w)
{
    return w.content().home() ? qobject_cast<TodoListView*>(w.content().home()->pageContent()) : nullptr;
}

// The planner's one stored task, `mine`, shown on the To-do page.
void storeAndShow(Window& w, const TodoItem& mine)
{
    w.defaults.store().set(QStringLiteral("todoItems"), TodoItem::encode({mine}));
    ASSERT_TRUE(w.defaults.store().retryWrite());
    w.key(Qt::Key_3);
    ASSERT_NE(toDoPage(w), nullptr);
}

// A task added as a student does: typed into the To-do page's composer, then Return.
void addWithComposer(Window& w, const char* text)
{
    auto* title = toDoPage(w)->findChild<QLineEdit*>(QStringLiteral("todoComposerTitle"));
    ASSERT_NE(title, nullptr);
    title->setFocus();
    QTest::keyClicks(title, text);
    QTest::keyClick(title, Qt::Key_Return);
    w.settle();
}

}  // namespace outsidewindow

using namespace outsidewindow;

TEST(PlannerWindow, ASettingsFileReplacedFromOutsideShowsAndTasksAddedAfterGoBesideIt)
{
    Window w(shelltest::weekdayChoices(2));
    const TodoItem mine = task(QStringLiteral("Read chapter 3"));
    storeAndShow(w, mine);
    ASSERT_NE(toDoPage(w)->row(mine.id), nullptr);

    const TodoItem outside = task(QStringLiteral("Lab report"));
    replaceTasksFromOutside(w.defaults.path(), {mine, outside});
    ASSERT_EVENTUALLY_WITH_TIMEOUT(toDoPage(w) && toDoPage(w)->row(outside.id), 5000);

    addWithComposer(w, "Problem set 2");
    ASSERT_EVENTUALLY_EQ(titlesInFile(w.defaults.path()),
                         QStringList({QStringLiteral("Read chapter 3"), QStringLiteral("Lab report"),
                                      QStringLiteral("Problem set 2")}));
}

// The copy is of the same size and carries the old file's times: only its content tells it apart,
// and the task added afterwards must not put the old title back.
TEST(PlannerWindow, ACopyOfTheSameSizeAndTimeIsKeptBesideATaskAddedAfterIt)
{
    Window w(shelltest::weekdayChoices(2));
    const TodoItem mine = task(QStringLiteral("Read chapter 3"));
    storeAndShow(w, mine);

    TodoItem renamed = mine;
    renamed.title = QStringLiteral("Read chapter 4");
    const qint64 size = QFileInfo(w.defaults.path()).size();
    replaceTasksFromOutside(w.defaults.path(), {renamed}, true);
    ASSERT_EQ(QFileInfo(w.defaults.path()).size(), size);

    addWithComposer(w, "Problem set 2");
    ASSERT_EVENTUALLY_EQ(titlesInFile(w.defaults.path()),
                         QStringList({QStringLiteral("Read chapter 4"), QStringLiteral("Problem set 2")}));
    EXPECT_EQ(titlesShown(w), QStringList({QStringLiteral("Read chapter 4"), QStringLiteral("Problem set 2")}));
}

TEST(PlannerWindow, AnEditWaitingToBeStoredIsMergedTaskByTaskWithAnOutsideChange)
{
    Window w(shelltest::weekdayChoices(2));
    w.defaults.store().setRetryInterval(1h);
    TodoItem a = task(QStringLiteral("Essay outline"));
    TodoItem b = task(QStringLiteral("Lab"));
    w.defaults.store().set(QStringLiteral("todoItems"), TodoItem::encode({a, b}));
    ASSERT_TRUE(w.defaults.store().retryWrite());
    w.key(Qt::Key_3);

    // The disk is full: two edits here wait to be stored.
    testsupport::ArmedFileFault fault(QFileInfo(w.defaults.path()).absolutePath(), ENOSPC);
    TodoItem aHere = a;
    aHere.title = QStringLiteral("Essay draft");
    TodoItem bHere = b;
    bHere.title = QStringLiteral("Lab report");
    w.planner().updateCalendarTodo(aHere);
    w.planner().updateCalendarTodo(bHere);
    ASSERT_EVENTUALLY(w.defaults.store().writeFailure().has_value());

    // Another program changes the same task and adds one.
    TodoItem bThere = b;
    bThere.title = QStringLiteral("Lab (room 12)");
    const TodoItem added = task(QStringLiteral("Quiz review"));
    replaceTasksFromOutside(w.defaults.path(), {a, bThere, added});

    const QStringList merged = {QStringLiteral("Essay draft"), QStringLiteral("Lab report"), QStringLiteral("Quiz review")};
    ASSERT_EVENTUALLY_EQ(titlesShown(w), merged);
    ASSERT_EVENTUALLY(toDoPage(w) && toDoPage(w)->row(added.id));
    EXPECT_TRUE(w.defaults.store().unsavedKeys().contains(QStringLiteral("todoItems")));
    EXPECT_EQ(titlesInFile(w.defaults.path()),
              QStringList({QStringLiteral("Essay outline"), QStringLiteral("Lab (room 12)"), QStringLiteral("Quiz review")}));

    testsupport::FileFaults::disarm();
    ASSERT_TRUE(w.defaults.store().retryWrite());
    EXPECT_EQ(titlesInFile(w.defaults.path()), merged);
}
