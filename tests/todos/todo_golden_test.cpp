// The export files of a fixed set of tasks, byte for byte, and the road back: writer → reader
// → merge returns every task.
#include <gtest/gtest.h>

#include <QFile>

#include "todos/model/todo_export_builder.h"
#include "todos/model/todo_import_builder.h"
#include "todos/model/todo_import_merge.h"
#include "todo_fixtures.h"

using namespace todofixtures;

namespace {

QString goldenPath(const QString& name)
{
    return QStringLiteral(TAMBER_SOURCE_DIR "/tests/todos/golden/") + name;
}

QByteArray goldenBytes(const QString& name)
{
    QFile file(goldenPath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// The first differing line, for a readable failure.
std::string firstDifference(const QByteArray& actual, const QByteArray& expected)
{
    const auto a = actual.split('\n');
    const auto e = expected.split('\n');
    for (qsizetype i = 0; i < std::max(a.size(), e.size()); ++i) {
        const QByteArray al = i < a.size() ? a[i] : QByteArray("<end>");
        const QByteArray el = i < e.size() ? e[i] : QByteArray("<end>");
        if (al != el)
            return "line " + std::to_string(i + 1) + "\n  actual:   " + al.toStdString() + "\n  expected: " + el.toStdString();
    }
    return "equal";
}

QList<TodoItem> readBack(const QByteArray& bytes, const QString& extension)
{
    const auto result = TodoImportBuilder::items(bytes, extension, goldenCourses());
    EXPECT_TRUE(std::holds_alternative<QList<TodoItem>>(result));
    return std::holds_alternative<QList<TodoItem>>(result) ? std::get<QList<TodoItem>>(result) : QList<TodoItem>{};
}

}  // namespace

TEST(TodoGoldenTest, ExportFilesMatchTheirGoldenBytes)
{
    const struct {
        TodoExportFormat format;
        const char* file;
    } cases[] = {{TodoExportFormat::json, "tasks.json"}, {TodoExportFormat::csv, "tasks.csv"}};
    for (const auto& c : cases) {
        const QByteArray actual = TodoExportBuilder::data(goldenTasks(), goldenCourses(), c.format, TodoExportFields{});
        // TAMBER_UPDATE_GOLDEN=1 rewrites the files after a deliberate format change.
        if (qEnvironmentVariableIsSet("TAMBER_UPDATE_GOLDEN")) {
            QFile out(goldenPath(QString::fromLatin1(c.file)));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(actual);
        }
        const QByteArray expected = goldenBytes(QString::fromLatin1(c.file));
        EXPECT_EQ(actual, expected) << c.file << ": " << firstDifference(actual, expected);
    }
}

TEST(TodoGoldenTest, EveryTaskComesBackThroughTheReaderAndTheMerge)
{
    const QList<TodoItem> original = goldenTasks();
    for (const char* file : {"tasks.json", "tasks.csv"}) {
        const QString name = QString::fromLatin1(file);
        const QList<TodoItem> read = readBack(goldenBytes(name), name.section(u'.', -1));
        ASSERT_EQ(read.size(), original.size()) << file;
        for (qsizetype i = 0; i < original.size(); ++i) {
            const TodoItem& want = original[i];
            const TodoItem& got = read[i];
            SCOPED_TRACE(std::string(file) + ": " + want.title.toStdString());
            EXPECT_EQ(got.id, want.id);
            EXPECT_EQ(got.title, want.title.trimmed());  // guarded titles lose only the guard
            EXPECT_EQ(got.isCompleted, want.isCompleted);
            EXPECT_EQ(got.dueDate, want.dueDate);
            EXPECT_EQ(got.startMinutes, want.startMinutes);  // a midnight end included
            EXPECT_EQ(got.endMinutes, want.endMinutes);
            EXPECT_EQ(got.completedAt, want.completedAt);
            EXPECT_EQ(got.tags, want.tags);
            // A course the list lacks cannot be looked up; the others come back.
            const bool known = want.courseID && want.courseID->startsWith(QStringLiteral("CPSC 035"));
            const bool knownMath = want.courseID && want.courseID->startsWith(QStringLiteral("MATH 027"));
            EXPECT_EQ(got.courseID, (known || knownMath) ? want.courseID : std::nullopt);
        }

        // Importing the file into the list it came from adds nothing but the task whose
        // course is gone (its key reads back without the course).
        const auto merged = TodoImportMerge::merge(original, {}, read);
        EXPECT_EQ(merged.added, 1) << file;
        EXPECT_EQ(merged.skipped, 4) << file;
        // Into an empty list, every task arrives.
        const auto fresh = TodoImportMerge::merge({}, {}, read);
        EXPECT_EQ(fresh.added, original.size()) << file;
    }
}
