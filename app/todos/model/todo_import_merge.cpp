/*
 * Folds imported tasks into a copy of the existing list and words the outcome for an alert. The
 * merge first settles which tasks are new, then creates the tags those tasks need, and only then
 * respells their tag names, since the spelling lookup is built from the completed tag list. The
 * two alert functions only read the counts held in the result.
 */
#include "todos/model/todo_import_merge.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QTimeZone>

#include "todos/model/todo_import_builder.h"

TodoImportMerge TodoImportMerge::merge(const QList<TodoItem>& existing, const QList<TodoTag>& existingTags,
                                       const QList<TodoItem>& imported)
{
    TodoImportMerge result;
    result.items = existing;
    result.tags = existingTags;

    // One zone for the whole merge, so that keys of old and imported tasks are made alike and can
    // be compared.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QSet<QString> keys;
    QSet<QUuid> ids;
    keys.reserve(existing.size() + imported.size());
    ids.reserve(existing.size() + imported.size());
    for (const TodoItem& item : existing) {
        keys.insert(TodoImportBuilder::duplicateKey(item, zone));
        ids.insert(item.id);
    }

    QList<TodoItem> added;
    for (TodoItem item : imported) {
        const QString key = TodoImportBuilder::duplicateKey(item, zone);
        if (keys.contains(key)) {
            ++result.skipped;
            continue;
        }
        // Recording the key also catches repeats within the import: a new task listed twice gives
        // one added and one skipped.
        keys.insert(key);
        // The list model finds a task by the first matching id and removes by id, so two tasks
        // sharing one would be edited or deleted wrongly.
        if (ids.contains(item.id))
            item.id = QUuid::createUuid();
        ids.insert(item.id);
        added.append(std::move(item));
    }

    // Create the tags the new tasks name and the list lacks; each new tag takes the next colour
    // in turn, counted from the list's length at that moment.
    QSet<QString> known;
    for (const TodoTag& tag : existingTags)
        known.insert(tag.name.toLower());
    // Only added tasks are walked, so a skipped duplicate creates no tag.
    for (const TodoItem& item : std::as_const(added)) {
        for (const QString& name : item.tags) {
            const QString trimmed = name.trimmed();
            if (trimmed.isEmpty() || known.contains(trimmed.toLower()))
                continue;
            // Recorded at once, so "Exam" followed by "exam" makes one tag, spelled as first met.
            known.insert(trimmed.toLower());
            // The size is read before the append: with three tags present, the first two new ones
            // get colours 3 and 4.
            result.tags.append(TodoTag{QUuid::createUuid(), trimmed, suggestedTodoTagColor(int(result.tags.size()))});
            result.tagsChanged = true;
        }
    }

    // Spell every tag name as the tag list does; a name no tag carries is dropped.
    QHash<QString, QString> spelling;
    for (const TodoTag& tag : std::as_const(result.tags))
    {
        const QString folded = tag.name.toCaseFolded();
        // When tag names differ only in case, the first in the list sets the spelling.
        if (!spelling.contains(folded))
            spelling.insert(folded, tag.name);
    }
    for (TodoItem& item : added) {
        QStringList names;
        for (const QString& name : std::as_const(item.tags)) {
            const auto it = spelling.constFind(name.toCaseFolded());
            if (it != spelling.constEnd())
                names.append(*it);
        }
        item.tags = names;
    }

    result.added = int(added.size());
    result.items.append(added);
    return result;
}

QString TodoImportMerge::alertTitle() const
{
    return added > 0 ? QCoreApplication::translate("TodoImportSettingsView", "Import complete")
                     : QCoreApplication::translate("TodoImportSettingsView", "No new tasks");
}

QString TodoImportMerge::alertMessage() const
{
    // Zero takes the plural: "Added 0 tasks."
    QString message = added == 1 ? QCoreApplication::translate("TodoImportSettingsView", "Added %1 task.").arg(added)
                                 : QCoreApplication::translate("TodoImportSettingsView", "Added %1 tasks.").arg(added);
    if (skipped > 0) {
        message += skipped == 1
            ? QCoreApplication::translate("TodoImportSettingsView", " Skipped %1 duplicate.").arg(skipped)
            : QCoreApplication::translate("TodoImportSettingsView", " Skipped %1 duplicates.").arg(skipped);
    }
    // One sentence for each kind of value that was given but left out, in the file's column order.
    const struct {
        // The texts are only marked here and translated in the loop, once the count has chosen
        // between them. Each starts with a space because it follows another sentence.
        int count;
        const char* one;
        const char* many;
    } leftOut[] = {
        {unread.unreadDueDates,
         QT_TRANSLATE_NOOP("TodoImportSettingsView", " %1 due date couldn\u2019t be read and was left out."),
         QT_TRANSLATE_NOOP("TodoImportSettingsView", " %1 due dates couldn\u2019t be read and were left out.")},
        {unread.unreadTimes,
         QT_TRANSLATE_NOOP("TodoImportSettingsView", " %1 time couldn\u2019t be read and was left out."),
         QT_TRANSLATE_NOOP("TodoImportSettingsView", " %1 times couldn\u2019t be read and were left out.")},
    };
    for (const auto& kind : leftOut) {
        if (kind.count > 0)
            message += QCoreApplication::translate("TodoImportSettingsView", kind.count == 1 ? kind.one : kind.many)
                           .arg(kind.count);
    }
    return message;
}
