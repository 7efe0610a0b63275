// The to-do export where the chosen file cannot be written (support/write_conditions.h): the card's
// alert names the file and the system's cause, the file there keeps its bytes and no temporary
// file stays; once the condition is gone, the same export writes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <memory>

#include "support/fixtures.h"
#include "support/write_conditions.h"
#include "todo_fixtures.h"
#include "todos/model/todo_export_builder.h"
#include "todos/views/todo_export_settings_view.h"

using namespace todofixtures;
using testsupport::WriteCondition;
using testsupport::WriteConditionFolder;

namespace {

// Looks at visibility as well as existence, because a closed box may still be a child of the card.
// A null result is what the tests expect after an export that worked.
QMessageBox* visibleExportAlert(QWidget* root)
{
    for (auto* box : root->findChildren<QMessageBox*>())
        if (box->isVisible())
            return box;
    return nullptr;
}

// A file that cannot be opened reads as empty, which never equals the non-empty contents the tests
// compare with.
QByteArray exportedBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The export card over `tasks`, shown, whose save location is always `target`.
std::unique_ptr<TodoExportSettingsView> exportCard(const QList<TodoItem>& tasks, testsupport::TempDefaults& defaults,
                                                   const platform::FixedClock& clock, const QString& target)
{
    auto card = std::make_unique<TodoExportSettingsView>(tasks, goldenCourses(), defaults.store(), clock);
    // Stands in for the save dialog, so exportFile runs without a user. The path is captured by
    // value because the chooser is called after this function has returned.
    card->setSaveLocationChooser([target](QWidget*, const QString&, TodoExportFormat) { return target; });
    card->show();
    return card;
}

}  // namespace

TEST(TodoExportWriteFailures, TheAlertNamesTheCauseAndTheOldFileStays)
{
    testsupport::TempDefaults defaults;
    const platform::FixedClock clock(testsupport::nyTime(2026, 9, 10, 9));
    // The card exports a filtered and sorted list, so the expected bytes go through the same step,
    // with the choices a card on fresh defaults should make: every status, every course, by due
    // date.
    const QList<TodoItem> exported = TodoExportBuilder::filteredItems(goldenTasks(), TodoExportStatus::all, "all",
                                                                      TodoExportSort::dueDate, goldenCourses());
    const QByteArray expected = TodoExportBuilder::data(exported, goldenCourses(), TodoExportFormat::json, {});
    for (const WriteCondition condition : testsupport::allWriteConditions()) {
        SCOPED_TRACE(testsupport::writeConditionName(condition));
        WriteConditionFolder folder(condition);
        const QString target = folder.filePath(QStringLiteral("tasks.json"));
        {
            // The old file has to be written before the condition is applied. The inner scope
            // closes it, so its bytes are on disk before the card tries to replace it.
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the export of last week");
        }
        const auto card = exportCard(goldenTasks(), defaults, clock, target);

        // Applied only now, so that the setup above cannot fail for the same reason as the export.
        folder.apply();
        card->exportFile();
        QMessageBox* alert = visibleExportAlert(card.get());
        ASSERT_NE(alert, nullptr) << "the export was reported as written";
        EXPECT_EQ(alert->windowTitle(), QStringLiteral("Couldn\u2019t export to-do list"));
        EXPECT_TRUE(alert->text().contains(folder.cause())) << qPrintable(alert->text());
        EXPECT_TRUE(alert->text().contains(target)) << qPrintable(alert->text());
        // The box must be gone from view before the second export, or visibleExportAlert would
        // find it again and take it for a new failure.
        alert->close();
        QApplication::processEvents();
        EXPECT_EQ(exportedBytes(target), QByteArray("the export of last week"));
        // Compares the whole listing, so a temporary file left beside the target fails here.
        EXPECT_EQ(folder.entries(), QStringList{QStringLiteral("tasks.json")});

        folder.clear();
        // The same card is used again, which shows that a failed export leaves nothing behind that
        // blocks the next one.
        card->exportFile();
        EXPECT_EQ(visibleExportAlert(card.get()), nullptr);
        EXPECT_EQ(exportedBytes(target), expected);
    }
}

// A disk that fills up during the write takes the first bytes and then refuses the rest: the
// alert still says the disk is full, in JSON and in CSV.
TEST(TodoExportWriteFailures, ADiskThatFillsDuringTheWriteIsNamed)
{
    testsupport::TempDefaults defaults;
    const platform::FixedClock clock(testsupport::nyTime(2026, 9, 10, 9));
    QList<TodoItem> tasks;
    // Two hundred titles make the export large enough to outgrow the space left on the nearly full
    // disk.
    for (int n = 1; n <= 200; ++n)
        tasks << task(n, QStringLiteral("Reading response %1 for the seminar").arg(n));
    for (const TodoExportFormat format : kAllTodoExportFormats) {
        SCOPED_TRACE(qPrintable(rawValue(format)));
        // Without this margin the file might fit and the test would prove nothing, so it stops
        // here.
        ASSERT_GT(TodoExportBuilder::data(tasks, goldenCourses(), format, {}).size(),
                  4 * testsupport::kNearlyFullFreeBytes);
        WriteConditionFolder folder(WriteCondition::nearlyFullDisk);
        const QString target = folder.filePath(QStringLiteral("tasks.") + (format == TodoExportFormat::csv ? "csv" : "json"));
        // The format is stored before the card is built, so the card starts with it, and the
        // extension of the target matches.
        defaults.store().set(TodoExportKeys::format.key(), rawValue(format));
        const auto card = exportCard(tasks, defaults, clock, target);

        folder.apply();
        card->exportFile();
        QMessageBox* alert = visibleExportAlert(card.get());
        ASSERT_NE(alert, nullptr) << "the export was reported as written";
        EXPECT_TRUE(alert->text().contains(QStringLiteral("No space left on device"))) << qPrintable(alert->text());
        alert->close();
        QApplication::processEvents();
        // No file was there beforehand, so the folder must end up empty: neither a cut-off target
        // nor a temporary file.
        EXPECT_TRUE(folder.entries().isEmpty()) << qPrintable(folder.entries().join(u' '));
    }
}
