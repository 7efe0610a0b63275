// The task list's three-way merge, for a file changed outside while an edit here was not stored.
#include <QStringList>
#include <gtest/gtest.h>

#include "shell/todo_list_merge.h"

namespace {

// Tasks as the writer stores them; "A2" is task A changed.
const QString A = QStringLiteral(R"({"id":"A","title":"Essay"})");
const QString A2 = QStringLiteral(R"({"id":"A","title":"Essay draft"})");
// Differs from A in another member than A2 does, yet the two are not combined: when both sides
// changed A, ours is kept whole.
const QString A3 = QStringLiteral(R"({"id":"A","title":"Essay","isCompleted":true})");
const QString B = QStringLiteral(R"({"id":"B","title":"Lab"})");
const QString B2 = QStringLiteral(R"({"id":"B","title":"Lab report"})");
const QString C = QStringLiteral(R"({"id":"C","title":"Quiz"})");
const QString D = QStringLiteral(R"({"id":"D","title":"Reading"})");
const QString E = QStringLiteral(R"({"id":"E","title":"Slides"})");
const QString NoId = QStringLiteral(R"({"title":"Call advisor"})");

// Joins without spaces, as the merged text must match exactly. An empty list gives "[]", which is
// not the null string that stands for no stored text in the rows.
QString list(const QStringList& tasks)
{
    return u'[' + tasks.join(u',') + u']';
}

// base is the text both sides started from, ours holds the edit made here, theirs is what the file
// has now.
struct Row {
    const char* what;
    QString base, ours, theirs, expected;
};

}  // namespace

TEST(TodoListMerge, CombinesTaskByTask)
{
    // A task added outside goes right after the task it follows in theirs: D follows B there, so
    // A, B, C here becomes A, B, D, C. With nothing before it, it goes to the end. Where both
    // sides touched a task, ours decides: a deletion here beats a change outside, and a change
    // here survives a deletion outside. So with theirs null, the unchanged A goes and B2 stays.
    const Row rows[] = {
        {"nothing changed outside", list({A, B}), list({A, B, C}), list({A, B}), list({A, B, C})},
        {"added on both sides", list({A, B}), list({A, B, C}), list({A, B, D}), list({A, B, D, C})},
        {"added outside after its neighbour", list({A, B, C}), list({A, B2, C}), list({A, D, B, C}),
         list({A, D, B2, C})},
        {"added outside first goes to the end", list({A, B}), list({A, B2}), list({D, A, B}), list({A, B2, D})},
        {"changed only outside", list({A, B}), list({A, B2}), list({A2, B}), list({A2, B2})},
        {"changed on both sides: ours", list({A, B}), list({A2, B}), list({A3, B}), list({A2, B})},
        {"deleted outside, unchanged here", list({A, B, C}), list({A, B, C, D}), list({A, C}), list({A, C, D})},
        {"deleted outside, changed here", list({A, B}), list({A, B2}), list({A}), list({A, B2})},
        {"deleted here, unchanged outside", list({A, B, C}), list({A, C}), list({A, B, C, E}), list({A, C, E})},
        {"deleted here, changed outside", list({A, B}), list({A}), list({A, B2}), list({A})},
        {"tasks without an id by their content", list({NoId, A}), list({NoId, A2}), list({NoId, A, NoId}),
         list({NoId, A2, NoId})},
        {"no base: everything counts as added", QString(), list({A, B}), list({A2, C}), list({A, C, B})},
        {"the list removed outside", list({A, B}), list({A, B2}), QString(), list({B2})},
        {"theirs unreadable: ours", list({A}), list({A, B}), QStringLiteral("[{\"id\":"), list({A, B})},
        {"theirs not a list: ours", list({A}), list({A, B}), QStringLiteral("{\"id\":\"A\"}"), list({A, B})},
    };
    for (const Row& row : rows) {
        // Names the row in a failure, since the loop goes on after one.
        SCOPED_TRACE(row.what);
        EXPECT_EQ(todolistmerge::merge(row.base, row.ours, row.theirs), row.expected);
    }
}

TEST(TodoListMerge, KeepsEachTaskAsItsSideStoredIt)
{
    // Spacing, member order and escapes of the file's version stay as the file has them.
    const QString theirsA = QStringLiteral("{ \"title\" : \"Essay \\u00e9\", \"id\" : \"A\" }");
    // A is unchanged here and B unchanged outside, so each side supplies one task.
    const QString merged = todolistmerge::merge(list({A, B}), list({A, B2}), QStringLiteral("[ ") + theirsA + QStringLiteral(" , ") + B + u']');
    // Only the text within a task is kept: the spaces around the file's brackets and commas are
    // gone.
    EXPECT_EQ(merged, list({theirsA, B2}));
}
