#pragma once
// Adding imported tasks to the task list: known tasks are skipped, clashing ids replaced, the
// tags the new tasks name are created when missing, and the outcome is put into words.
#include <QList>
#include <QString>

#include "catalog/todo_item.h"
#include "catalog/todo_tag.h"
#include "todos/model/todo_import_builder.h"

struct TodoImportMerge {
    QList<TodoItem> items;  // the old list followed by the new tasks, in file order
    QList<TodoTag> tags;    // the old tags followed by those created for the new tasks
    int added = 0;
    int skipped = 0;
    bool tagsChanged = false;
    // What of the file could not be read; set by the caller from the reader's notes.
    TodoImportBuilder::ReadNotes unread;

    static TodoImportMerge merge(const QList<TodoItem>& existing, const QList<TodoTag>& existingTags,
                                 const QList<TodoItem>& imported);

    // "Import complete" or "No new tasks".
    QString alertTitle() const;
    // "Added 2 tasks. Skipped 1 duplicate.", and a sentence on each kind of value not read.
    QString alertMessage() const;
};
