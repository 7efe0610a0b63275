// The statistics, export and import cards, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include "kit/option_controls.h"
#include "support/hostile_files.h"
#include "support/menu_popups.h"
#include "todos/model/todo_import_builder.h"
#include "todos/views/todo_export_settings_view.h"
#include "todos/views/todo_import_settings_view.h"
#include "todos/views/todo_statistics_card.h"
#include "todo_fixtures.h"
#include "support/fixtures.h"

using namespace todofixtures;

namespace {

// Finds the label by object name at any depth. A missing one fails the test but returns an empty
// string, so the checks that follow still run without a null pointer.
QString labelText(QWidget* root, const QString& name)
{
    auto* label = root->findChild<QLabel*>(name);
    EXPECT_NE(label, nullptr) << name.toStdString();
    return label ? label->text() : QString();
}

// Alerts are looked up as children of the card. A closed box may still exist as a child, so only a
// visible one counts; null means that no alert is showing.
QMessageBox* openAlert(QWidget* root)
{
    for (auto* box : root->findChildren<QMessageBox*>()) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

// Closes the boxes, then runs the pending events so that the next step starts with no alert on
// screen. Tests that raise several alerts call this between them, since openAlert() returns the
// first visible box it meets.
void closeAlerts(QWidget* root)
{
    for (auto* box : root->findChildren<QMessageBox*>())
        box->close();
    QApplication::processEvents();
}

// The file is closed when the function returns, so the bytes are on disk before the caller uses
// the path. The name may include a subfolder, as in "locked/tasks.json", but that folder must
// already exist.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

}  // namespace

TEST(TodoStatisticsCardTest, ShowsTheFiguresOfItsTasks)
{
    platform::FixedClock clock(testsupport::nyTime(2026, 9, 16, 12));
    TodoItem done = task(1, "done");
    done.isCompleted = true;
    // The clock stands on Wednesday 16 September 2026 and weeks start on Monday the 14th, so a
    // task completed on the 15th counts as done this week.
    done.completedAt = testsupport::nyTime(2026, 9, 15, 9);
    TodoItem overdue = task(2, "overdue");
    overdue.dueDate = testsupport::nyTime(2026, 9, 1);
    TodoStatisticsCard card({done, overdue, task(3, "open")}, TodoCalendar{Qt::Monday, testsupport::newYork()}, clock);
    // One of three tasks is done: 33.3 percent, shown as 33. The overdue task and the open one
    // make up the two remaining, so an overdue task counts in both figures.
    EXPECT_EQ(labelText(&card, "todoStatisticsPercent"), QStringLiteral("33% complete"));
    EXPECT_EQ(labelText(&card, "todoStatistic.Remaining"), QStringLiteral("2"));
    EXPECT_EQ(labelText(&card, "todoStatistic.Done this week"), QStringLiteral("1"));
    EXPECT_EQ(labelText(&card, "todoStatistic.Due today"), QStringLiteral("0"));
    EXPECT_EQ(labelText(&card, "todoStatistic.Overdue"), QStringLiteral("1"));
    // Replacing the list must refresh the labels of the same card, and an empty list must read as
    // 0% although there is no total to divide by.
    card.setItems({});
    EXPECT_EQ(labelText(&card, "todoStatisticsPercent"), QStringLiteral("0% complete"));
    EXPECT_EQ(labelText(&card, "todoStatisticsFooter"), QStringLiteral("Based on 0 total tasks, including completed history."));
}

class TodoExportCardTest : public ::testing::Test {
protected:
    // Each test gets a new fixture and with it its own store, so options saved by one test do not
    // reach another.
    testsupport::TempDefaults defaults;
    platform::FixedClock clock{testsupport::nyTime(2026, 9, 10, 9)};
    QTemporaryDir dir;
};

TEST_F(TodoExportCardTest, OptionsPersistAndBadStoredValuesReadAsDefaults)
{
    defaults.store().set("todoExportFormat", "csv");  // not a raw value
    defaults.store().set("todoExportSort", "Title");
    TodoExportSettingsView card(goldenTasks(), goldenCourses(), defaults.store(), clock);
    // Stored values are matched with their case: the click further down stores "CSV", while the
    // "csv" above is not recognised and falls back to JSON. "Title" is a raw value and is kept.
    EXPECT_EQ(card.format(), TodoExportFormat::json);
    EXPECT_EQ(card.sortOrder(), TodoExportSort::title);

    auto* format = card.findChild<SegmentedPicker*>("todoExportFormat");
    ASSERT_NE(format, nullptr);
    // The card is never shown, so the picker gets a known size before the click. At 200 wide, x =
    // 150 lies in the right half, on the CSV segment.
    format->resize(200, 32);
    QTest::mouseClick(format, Qt::LeftButton, {}, QPoint(150, 16));
    EXPECT_EQ(defaults.store().string("todoExportFormat"), QStringLiteral("CSV"));
    EXPECT_EQ(labelText(&card, "todoExportHint"), QStringLiteral("The .csv extension is added automatically."));
    EXPECT_EQ(labelText(&card, "todoExportFormatDescription"), QStringLiteral("CSV opens as a table in spreadsheet apps."));

    auto* tags = card.findChild<SwitchRow*>("todoExportSwitch.todoExportTags");
    ASSERT_NE(tags, nullptr);
    EXPECT_TRUE(tags->isChecked());
    tags->click();
    // The second argument is the fallback for a missing key. Since it is true, a false result can
    // only come from a value the click has stored.
    EXPECT_FALSE(defaults.store().boolean("todoExportTags", true));

    // A second card reads the same options.
    TodoExportSettingsView again(goldenTasks(), goldenCourses(), defaults.store(), clock);
    // The first card is still alive and shares only the store with this one, so the matching
    // options must have come from there.
    EXPECT_EQ(again.format(), TodoExportFormat::csv);
    EXPECT_FALSE(again.fields().includesTags);
    EXPECT_FALSE(again.findChild<SwitchRow*>("todoExportSwitch.todoExportTags")->isChecked());
}

TEST_F(TodoExportCardTest, CourseMenuAndCountFollowTheOptions)
{
    TodoExportSettingsView empty({}, goldenCourses(), defaults.store(), clock);
    auto* emptyMenu = empty.findChild<MenuPicker*>("todoExportCourse");
    // With no tasks, only the two fixed entries are listed even though courses were passed in: a
    // course earns an entry by having a task.
    EXPECT_EQ(emptyMenu->entries().size(), 2);
    EXPECT_EQ(labelText(&empty, "todoExportCount"), QStringLiteral("No tasks match these options."));
    EXPECT_FALSE(empty.findChild<QAbstractButton*>("todoExportButton")->isEnabled());

    TodoExportSettingsView card(goldenTasks(), goldenCourses(), defaults.store(), clock);
    auto* menu = card.findChild<MenuPicker*>("todoExportCourse");
    QStringList labels;
    for (const auto& entry : menu->entries())
        labels.append(entry.label);
    // The fixed entries come first, then the courses in order of their text. "HIST 001|Gone
    // Course" is the bare key of a course that the tasks still name but the course list no longer
    // holds.
    EXPECT_EQ(labels, (QStringList{"All courses & general", "General tasks only", "CPSC 035", "HIST 001|Gone Course",
                                   "MATH 027"}));
    EXPECT_EQ(labelText(&card, "todoExportCount"), QStringLiteral("5 tasks ready to export"));
    // Entries count from 0, so 2 is CPSC 035, after the two fixed ones. The pick sets the scope to
    // the course's id and the count drops from five to one.
    menu->pick(2);
    EXPECT_EQ(card.courseScope(), cpsc035().id());
    EXPECT_EQ(labelText(&card, "todoExportCount"), QStringLiteral("1 task ready to export"));
    // Course and status apply together: the one CPSC 035 task is not completed, so nothing is
    // left. The general task picked next is completed, so the count returns to one without a
    // change of status.
    card.findChild<MenuPicker*>("todoExportStatus")->pick(2);  // completed only
    EXPECT_EQ(labelText(&card, "todoExportCount"), QStringLiteral("No tasks match these options."));
    menu->pick(1);  // general
    EXPECT_EQ(labelText(&card, "todoExportCount"), QStringLiteral("1 task ready to export"));
}

// A menu reads "&" as a shortcut mark; the fixed first entry and a course key from the data show
// as written.
TEST_F(TodoExportCardTest, CourseMenuShowsItsTextsAsWritten)
{
    TodoItem orphan = task(9, QStringLiteral("Notes"));
    // No course in the list has this key, so the menu can show only the key itself. The listed
    // courses add no entries, as no task here belongs to them.
    orphan.courseID = QStringLiteral("R&D 001|Research & Design");
    TodoExportSettingsView card({orphan}, goldenCourses(), defaults.store(), clock);
    auto* menu = card.findChild<MenuPicker*>("todoExportCourse");
    EXPECT_EQ(testsupport::shownMenuItems([&] { menu->click(); }),
              (QStringList{"All courses & general", "General tasks only", "R&D 001|Research & Design"}));
}

TEST_F(TodoExportCardTest, ExportWritesTheGoldenBytesUnderTheProposedName)
{
    TodoExportSettingsView card(goldenTasks(), goldenCourses(), defaults.store(), clock);
    QString proposed;
    const QString target = dir.filePath("out.json");
    // Stands in for the save dialog. The card passes in the path it proposes, and the path
    // returned is where it writes, so the test can check the proposal apart from the file.
    card.setSaveLocationChooser([&](QWidget*, const QString& path, TodoExportFormat) {
        proposed = path;
        return target;
    });
    defaults.store().set("todoExportSort", "Title");
    // Leaves the store on the same order that the expected bytes below are sorted by.
    defaults.store().set("todoExportSort", "Due date");
    card.exportFile();
    // The date in the name comes from the fixture's clock, 10 September 2026, not from the day the
    // test runs.
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("/TamberPlan-Todos-2026-09-10.json"))) << proposed.toStdString();
    // Built with the same builder the card relies on, so this checks that the card passes on its
    // options and writes the bytes unchanged. It does not check the JSON layout itself.
    const QByteArray expected = TodoExportBuilder::data(
        TodoExportBuilder::filteredItems(goldenTasks(), TodoExportStatus::all, "all", TodoExportSort::dueDate, goldenCourses()),
        goldenCourses(), TodoExportFormat::json, {});
    EXPECT_EQ(testsupport::fileBytes(target), expected);

    // The typed name is tidied in several ways at once: outer spaces go, the slash becomes a
    // hyphen so it cannot act as a folder, and the typed .CSV gives way to the extension of the
    // chosen format.
    card.findChild<SoftLineEdit*>("todoExportFilename")->setText("  Fall/plan.CSV ");
    card.exportFile();
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("/Fall-plan.json"))) << proposed.toStdString();

    // Cancel writes nothing.
    card.setSaveLocationChooser([](QWidget*, const QString&, TodoExportFormat) { return QString(); });
    // The exports above have already written this file. Unless it is removed first, its presence
    // would say nothing about the cancelled export.
    QFile::remove(target);
    card.exportFile();
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(openAlert(&card), nullptr);
}

TEST_F(TodoExportCardTest, UnwritableTargetShowsTheAlertAndKeepsTheOldFile)
{
    QDir(dir.path()).mkdir("locked");
    const QString lockedTarget = dir.filePath("locked/tasks.json");
    // Must come before the folder loses its write permission, as the file could not be created
    // afterwards.
    writeFile(dir, "locked/tasks.json", "old contents");
    // Only the folder is locked; the old file stays writable. The export therefore fails here
    // because it needs to create a file in the folder, not because the old one refuses to open.
    QFile::setPermissions(dir.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Where folder permissions bind nobody (a root account), a folder that is really a file
    // makes the write fail instead.
    const bool permissionsBind = !QFile(dir.filePath("locked/probe")).open(QIODevice::WriteOnly);
    writeFile(dir, "plain-file", "x");
    const QString target = permissionsBind ? lockedTarget : dir.filePath("plain-file/tasks.json");

    TodoExportSettingsView card(goldenTasks(), goldenCourses(), defaults.store(), clock);
    card.setSaveLocationChooser([&](QWidget*, const QString&, TodoExportFormat) { return target; });
    card.exportFile();
    // The alert is still open when exportFile() returns, so it does not block the caller and can
    // be inspected here.
    QMessageBox* alert = openAlert(&card);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Couldn\u2019t export to-do list"));
    EXPECT_FALSE(alert->text().isEmpty());
    EXPECT_EQ(alert->buttons().size(), 1);
    closeAlerts(&card);
    // Gives the folder its write permission back, so the temporary directory can delete what is
    // inside it when the fixture ends.
    QFile::setPermissions(dir.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Holds for either target: the first must leave the old file whole after the failed write, and
    // the second never touches it.
    EXPECT_EQ(testsupport::fileBytes(lockedTarget), QByteArray("old contents"));
}

class TodoImportCardTest : public ::testing::Test {
protected:
    QList<TodoItem> items = {task(1, "Existing")};
    QList<TodoTag> tags = {TodoTag{QUuid::createUuid(), "Lab", TodoTagColor::coral}};
    // These count the writes through the bindings, not changes in content, so writing back an
    // equal list is noticed too.
    int itemWrites = 0;
    int tagWrites = 0;
    QTemporaryDir dir;

    // The bindings capture the fixture, so the card must not outlive the test; the tests keep it
    // in a local pointer. The lists are read anew on each call, so a test may replace one and the
    // same card sees it.
    std::unique_ptr<TodoImportSettingsView> makeCard()
    {
        platform::Binding<QList<TodoItem>> itemBinding{[this] { return items; },
                                                 [this](const QList<TodoItem>& list) {
                                                     items = list;
                                                     ++itemWrites;
                                                 }};
        platform::Binding<QList<TodoTag>> tagBinding{[this] { return tags; },
                                               [this](const QList<TodoTag>& list) {
                                                   tags = list;
                                                   ++tagWrites;
                                               }};
        return std::make_unique<TodoImportSettingsView>(itemBinding, tagBinding, goldenCourses());
    }
};

TEST_F(TodoImportCardTest, ImportingAFileTwiceAddsItsTasksOnce)
{
    // The tags cell is split at semicolons. "lab" differs from the existing tag only in case,
    // "Reading" has no tag yet, and Quiz has an empty cell.
    const QString path = writeFile(dir, "tasks.csv", "title,tags\nRead,lab; Reading\nQuiz,\n");
    auto card = makeCard();
    card->setOpenLocationChooser([&](QWidget*) { return path; });
    card->findChild<QAbstractButton*>("todoImportButton")->click();
    EXPECT_EQ(card->alertTitle(), QStringLiteral("Import complete"));
    EXPECT_EQ(card->alertMessage(), QStringLiteral("Added 2 tasks."));
    ASSERT_EQ(items.size(), 3);
    // The imported tasks follow the existing one, so Read is at index 1. Its "lab" has taken the
    // spelling of the existing tag, which is why only Reading is added to the tag list.
    EXPECT_EQ(items[1].tags, (QStringList{"Lab", "Reading"}));
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags[1].color, TodoTagColor::blue);
    // The whole import reaches each list in a single write, not one per task or tag.
    EXPECT_EQ(itemWrites, 1);
    EXPECT_EQ(tagWrites, 1);
    closeAlerts(card.get());

    card->importFile(path);
    EXPECT_EQ(card->alertTitle(), QStringLiteral("No new tasks"));
    EXPECT_EQ(card->alertMessage(), QStringLiteral("Added 0 tasks. Skipped 2 duplicates."));
    EXPECT_EQ(items.size(), 3);
    // Still one: an import that finds only duplicates does not write to the lists at all.
    EXPECT_EQ(itemWrites, 1);
    EXPECT_EQ(tagWrites, 1);
    QMessageBox* alert = openAlert(card.get());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("No new tasks"));
    closeAlerts(card.get());
}

TEST_F(TodoImportCardTest, BadFilesChangeNoList)
{
    const QList<TodoItem> before = items;
    // The files fail for different reasons: no bytes at all, a table without the one required
    // column, and valid JSON that does not have the shape of a to-do list. Each reason has its own
    // message.
    const struct {
        const char* name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"empty.json", "", "The selected file is empty."},
        {"broken.csv", "name\nx\n", "The CSV file needs a title column."},
        {"object.json", "{}", "This file doesn\u2019t match TamberPlan\u2019s JSON or CSV to-do format."},
    };
    auto card = makeCard();
    for (const auto& c : cases) {
        card->importFile(writeFile(dir, c.name, c.bytes));
        EXPECT_EQ(card->alertTitle(), QStringLiteral("Couldn\u2019t import to-do list")) << c.name;
        EXPECT_EQ(card->alertMessage(), c.message) << c.name;
        closeAlerts(card.get());
    }
    // This path was never created, so the import has to report a file that it cannot open.
    card->importFile(dir.filePath("missing.csv"));
    EXPECT_EQ(card->alertTitle(), QStringLiteral("Couldn\u2019t import to-do list"));
    closeAlerts(card.get());

    QFile big(dir.filePath("big.csv"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Sets the length without writing any contents. One byte past the limit is the smallest size
    // that must be refused.
    ASSERT_TRUE(big.resize(TodoImportBuilder::kMaxFileBytes + 1));
    big.close();
    card->importFile(big.fileName());
    EXPECT_EQ(card->alertMessage(), todoImportErrorDescription(TodoImportError::tooLarge));
    closeAlerts(card.get());

    // The comparison shows that the contents are the same, and the two counters show that nothing
    // was written back, not even an equal list.
    EXPECT_EQ(items, before);
    EXPECT_EQ(itemWrites, 0);
    EXPECT_EQ(tagWrites, 0);
}

// A picked file is opened only when it is a regular file within the import's limit: anything else
// ends in the error alert at once, and the lists stay as they were.
TEST_F(TodoImportCardTest, OnlyARegularFileWithinTheLimitIsRead)
{
    const QList<TodoItem> before = items;
    auto card = makeCard();
    testsupport::expectEveryHostileFileHandled(
        {"the to-do import", TodoImportBuilder::kMaxFileBytes, false, false,
         [&](const QString& path) {
             card->importFile(path);
             EXPECT_EQ(card->alertTitle(), QStringLiteral("Couldn\u2019t import to-do list"));
             // Only the title is common to all the refused paths. The message is checked just for
             // those that are not regular files, since an oversized file is refused for another
             // reason. isFile() follows links, so a link to a regular file counts as one.
             if (!QFileInfo(path).isFile()) {
                 EXPECT_EQ(card->alertMessage(), todoImportErrorDescription(TodoImportError::unsupportedFile));
             }
             closeAlerts(card.get());
         }},
        QStringLiteral("tasks.csv"));
    EXPECT_EQ(items, before);
    EXPECT_EQ(itemWrites, 0);
}

// The app's CSV after a spreadsheet saved it again: bare cells, no byte-order mark, and the times
// as the spreadsheet's locale writes them. Both files say the same times, so the second import
// finds every task already there.
TEST_F(TodoImportCardTest, SpreadsheetTimesReadAsTheyAreMeantAndUnreadOnesAreCounted)
{
    // In the last row only "three o'clock" is unreadable. Its end time can be read, but an end
    // without a start makes no block, so it is dropped too and does not add to the count.
    const QByteArray twelveHour = "id,title,is_completed,due_date,start_time,end_time\n"
                                  ",Lab report,false,2026-09-14,03:00:00 PM,04:30:00 PM\n"
                                  ",Reading,false,2026-09-14,09:15:00 AM,12:00:00 PM\n"
                                  ",Late shift,false,2026-09-14,11:00:00 PM,12:00:00 AM\n"
                                  ",Office hours,false,2026-09-15,three o'clock,04:00:00 PM\n";
    // Here both times of the last row are unreadable, so this file reports two where the first
    // reported one.
    const QByteArray twentyFourHour = "id,title,is_completed,due_date,start_time,end_time\n"
                                      ",Lab report,false,2026-09-14,15:00:00,16:30:00\n"
                                      ",Reading,false,2026-09-14,09:15:00,12:00:00\n"
                                      ",Late shift,false,2026-09-14,23:00:00,00:00:00\n"
                                      ",Office hours,false,2026-09-15,15h00,16h\n";
    auto card = makeCard();
    card->importFile(writeFile(dir, "twelve.csv", twelveHour));
    EXPECT_EQ(card->alertMessage(), QStringLiteral("Added 4 tasks. 1 time couldn\u2019t be read and was left out."));
    ASSERT_EQ(items.size(), 5);
    // Minutes since midnight: 03:00 PM is 15 * 60 = 900, and noon is 720. Midnight as an end time
    // is 1440, the end of the day, because 0 would lie before the start at 1380.
    const struct {
        std::optional<int> start, end;
    } blocks[] = {{900, 990}, {555, 720}, {1380, 1440}, {std::nullopt, std::nullopt}};
    // Index 0 is the task the fixture began with, so row i of the file is at i + 1.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i + 1].startMinutes, blocks[i].start) << items[i + 1].title.toStdString();
        EXPECT_EQ(items[i + 1].endMinutes, blocks[i].end) << items[i + 1].title.toStdString();
    }
    closeAlerts(card.get());

    card->importFile(writeFile(dir, "twenty-four.csv", twentyFourHour));
    // Office hours is a duplicate as well, since it ended up without times in both imports. Unread
    // times are counted even when their task is skipped.
    EXPECT_EQ(card->alertMessage(),
              QStringLiteral("Added 0 tasks. Skipped 4 duplicates. 2 times couldn\u2019t be read and were left out."));
    EXPECT_EQ(items.size(), 5);
    closeAlerts(card.get());
}

// A hand-made table with days written in several ways, imported by a planner that runs in the
// United States and then by one that runs in Britain: the alert says how many due dates were left
// out beside the times, and no day is read as another. The table holds days of both orders
// ("21/09/2026", "9/22/2026"), so "01/10/2026" may be either and is left out under both.
TEST_F(TodoImportCardTest, DueDatesThatDoNotFitTheLocaleAreCountedBesideTheTimes)
{
    const QString path = writeFile(dir, "hand-made.csv",
                                   "title,due,start_time,end_time\n"
                                   "Essay,21/09/2026,9:00,10:00\n"
                                   "Lab,01/10/2026,9:00,\n"
                                   "Quiz,9/22/2026,nine,10:00\n"
                                   "Reading,2026-09-23,,\n"
                                   "Exam,22.09.2026,,\n");
    // A default-constructed QLocale takes the default in force at that moment, so it has to be
    // made before the default is changed below.
    const QLocale pinned;
    auto card = makeCard();
    card->importFile(path);
    // All five tasks are added even where a cell is unread. The dates lost are those of Essay, Lab
    // and Exam, and the time is Quiz's "nine". Empty cells, such as Lab's end time, are not
    // counted.
    EXPECT_EQ(card->alertMessage(), QStringLiteral("Added 5 tasks. 3 due dates couldn\u2019t be read and were left "
                                                   "out. 1 time couldn\u2019t be read and was left out."));
    ASSERT_EQ(items.size(), 6);
    const std::optional<QDateTime> american[] = {std::nullopt, std::nullopt, day(2026, 9, 22), day(2026, 9, 23),
                                                  std::nullopt};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(items[i + 1].dueDate, american[i]) << items[i + 1].title.toStdString();
    closeAlerts(card.get());

    // Starts again from the fixture's list. Otherwise a row such as Reading, with the same title
    // and day as before, would be skipped as a duplicate and the count would not be five.
    items = {task(1, "Existing")};
    // The default locale belongs to the whole process and affects the QLocale objects made after
    // this. The card is the one built earlier, so the import must look the locale up when it runs.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    card->importFile(path);
    // Restored before any check that could end the test early, so later tests keep the locale they
    // expect.
    QLocale::setDefault(pinned);
    EXPECT_EQ(card->alertMessage(), QStringLiteral("Added 5 tasks. 3 due dates couldn\u2019t be read and were left "
                                                   "out. 1 time couldn\u2019t be read and was left out."));
    ASSERT_EQ(items.size(), 6);
    // Essay and Quiz have swapped places: 21/09 fits only day first and 9/22 only month first. The
    // number left out is still three.
    const std::optional<QDateTime> british[] = {day(2026, 9, 21), std::nullopt, std::nullopt, day(2026, 9, 23),
                                                 std::nullopt};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(items[i + 1].dueDate, british[i]) << items[i + 1].title.toStdString();
    closeAlerts(card.get());
}
