#include "sync/planner_sync_write_back.h"

#include <QCoreApplication>
#include <algorithm>

#include "catalog/course_catalog.h"
#include "catalog/saved_schedule.h"
#include "catalog/time_exclusion.h"
#include "catalog/todo_item.h"
#include "catalog/todo_tag.h"
#include "grades/model/cs35_gradebook.h"
#include "grades/model/weighted_gradebooks.h"
#include "platform/defaults/user_defaults.h"
#include "sync/model/sync_schema.h"
#include "sync/sync_local_store.h"

namespace {

const QString kScheduleRoot = QStringLiteral("savedSchedule");
const QString kTasksRoot = QStringLiteral("todoItems");
const QString kExclusionsRoot = QStringLiteral("classTimeExclusions");

// Equal blocked times get equal identifiers on every device: an element equal to a default sleep
// period (identifier aside) takes that period's fixed identifier, unless the list already holds
// that identifier. Every identifier in the list counts as taken from the start, so an edited
// default and a newly added copy of it never end up sharing one.
SyncJSON withSleepPeriodIdentifiers(const SyncJSON& list)
{
    const QList<TimeExclusion> defaults = TimeExclusion::defaultSleepPeriods();
    QSet<QString> used;
    for (const SyncJSON& element : list.toArray()) {
        const auto found = element.toObject().find(QStringLiteral("id"));
        if (element.isObject() && found != element.toObject().end() && found->second.isString())
            used.insert(found->second.toString().toUpper());
    }
    SyncJSON::Array out;
    out.reserve(list.toArray().size());
    for (const SyncJSON& element : list.toArray()) {
        if (!element.isObject()) {
            out.append(element);
            continue;
        }
        const auto text = element.jsonString();
        const auto decoded = text ? TimeExclusion::decodeStrict(QLatin1Char('[') + *text + QLatin1Char(']'))
                                  : std::nullopt;
        if (!decoded || decoded->size() != 1) {
            out.append(element);
            continue;
        }
        const TimeExclusion& exclusion = decoded->first();
        SyncJSON replaced = element;
        for (const TimeExclusion& period : defaults) {
            if (period.label != exclusion.label || period.weekdays != exclusion.weekdays
                || period.startMinutes != exclusion.startMinutes || period.endMinutes != exclusion.endMinutes)
                continue;
            const QString fixed = period.id.toString(QUuid::WithoutBraces).toUpper();
            if (!used.contains(fixed)) {
                used.insert(fixed);
                SyncJSON::Object members = element.toObject();
                members[QStringLiteral("id")] = SyncJSON::string(fixed);
                replaced = SyncJSON::object(std::move(members));
            }
            break;
        }
        out.append(replaced);
    }
    return SyncJSON::array(std::move(out));
}

}  // namespace

bool PlannerSyncWriteBack::rootDecodes(const QString& key, const QString& text)
{
    if (key == QLatin1String("savedSchedule"))
        return text.isEmpty() || SavedSchedule::decode(text).has_value();
    if (key == QLatin1String("todoItems"))
        return TodoItem::decodeStrict(text).has_value();
    if (key == QLatin1String("todoTags"))
        return TodoTag::decodeStrict(text).has_value();
    if (key == QLatin1String("classTimeExclusions"))
        return TimeExclusion::decodeStrict(text).has_value();
    if (text.isEmpty())
        return true;
    if (key == QLatin1String("cs35Gradebook"))
        return CS35Gradebook::decodeStrict(text).has_value();
    if (key == QLatin1String("math27Gradebook"))
        return Math27Gradebook::decodeStrict(text).has_value();
    if (key == QLatin1String("econ001Gradebook"))
        return Econ001Gradebook::decodeStrict(text).has_value();
    if (key == QLatin1String("philosophy001TGradebook"))
        return Philosophy001TGradebook::decodeStrict(text).has_value();
    return true;
}

SyncJSON PlannerSyncWriteBack::capturedValue(const QString& key, const SyncJSON& value)
{
    if (key == kExclusionsRoot && value.isArray())
        return withSleepPeriodIdentifiers(value);
    return value;
}

// Found from one reverse solidus to the next.
bool PlannerSyncWriteBack::holdsUnicodeEscape(QStringView text)
{
    for (qsizetype i = text.indexOf(u'\\'); i >= 0 && i + 1 < text.size(); i = text.indexOf(u'\\', i + 1)) {
        if (text[i + 1] == u'u')
            return true;
    }
    return false;
}

bool PlannerSyncWriteBack::taskElementTexts(const SyncJSON& list, QString& text, TaskSpans& tasks,
                                            TaskTexts* taskTexts)
{
    const SyncJSON::Array& array = list.toArray();
    tasks.reserve(array.size());
    text.reserve(array.size() * 192 + 2);
    text += u'[';
    TaskTexts written;
    if (taskTexts)
        written.reserve(array.size());
    for (const SyncJSON& element : array) {
        if (!tasks.isEmpty())
            text += u',';
        const qsizetype start = text.size();
        if (taskTexts && element.isObject()) {
            // A task written before is its text again (the same value, so the same text).
            const SyncJSON::Object* const task = &element.toObject();
            if (const auto known = taskTexts->find(task); known != taskTexts->end()) {
                text += known->text;
                written.insert(task, known.value());
            } else {
                if (!element.writeTo(text))
                    return false;
                written.insert(task, {element, text.sliced(start), {}});
            }
        } else if (!element.writeTo(text)) {
            return false;
        }
        tasks.append({start, text.size() - start});
    }
    text += u']';
    if (taskTexts)
        *taskTexts = std::move(written);
    return true;
}

std::optional<QByteArray> PlannerSyncWriteBack::escapedTaskList(const SyncJSON& list, TaskTexts& taskTexts)
{
    // Escaping goes unit by unit (a surrogate pair never spans two tasks, and a task's text starts
    // with its brace, never with a byte order mark), and the brackets and commas between the
    // tasks need none: the list's escaped text is its tasks' escaped texts joined.
    const SyncJSON::Array& array = list.toArray();
    QList<const QByteArray*> escaped;
    escaped.reserve(array.size());
    qsizetype size = 2 + array.size();
    for (const SyncJSON& element : array) {
        const auto known = element.isObject() ? taskTexts.find(&element.toObject()) : taskTexts.end();
        if (known == taskTexts.end())
            return std::nullopt;
        if (known->escaped.isEmpty()) {
            QByteArray quoted;
            appendQtJsonString(quoted, known->text);
            known->escaped = quoted.sliced(1, quoted.size() - 2);
        }
        size += known->escaped.size();
        escaped.append(&known->escaped);
    }
    QByteArray out;
    out.reserve(size);
    out += '[';
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        if (i > 0)
            out += ',';
        out += *escaped[i];
    }
    out += ']';
    return out;
}

bool PlannerSyncWriteBack::tasksPass(const QString& text)
{
    // The strict reader takes the text, and the lenient one keeps every task of it: the lenient
    // reader is the strict one less the tasks with a blank title, so the strict result answers
    // both.
    const auto strict = TodoItem::decodeStrict(text);
    return strict && std::none_of(strict->cbegin(), strict->cend(),
                                  [](const TodoItem& item) { return item.title.trimmed().isEmpty(); });
}

bool PlannerSyncWriteBack::tasksPass(const QString& text, const TaskSpans& tasks, QSet<QString>& passedTasks)
{
    // Both readers judge each task on its own (a task without "id" takes an identifier from
    // the tasks before it, which decides nothing), and JSON elements read the same alone in a
    // list as among others: the list passes when every task passes. Tasks whose very text
    // passed before are not read again; the others are read together.
    const auto task = [&text](const std::pair<qsizetype, qsizetype>& span) {
        return QString::fromRawData(text.constData() + span.first, span.second);  // valid while `text` is
    };
    QStringList unknown;
    for (const auto& span : tasks) {
        if (!passedTasks.contains(task(span)))
            unknown.append(text.mid(span.first, span.second));
    }
    if (unknown.isEmpty())
        return true;
    if (!tasksPass(QLatin1Char('[') + unknown.join(QLatin1Char(',')) + QLatin1Char(']')))
        return false;
    // Kept to about the tasks of the latest lists.
    if (passedTasks.size() + unknown.size() > 2 * tasks.size() + 64) {
        passedTasks.clear();
        for (const auto& span : tasks)
            passedTasks.insert(text.mid(span.first, span.second));
    } else {
        for (QString& added : unknown)
            passedTasks.insert(std::move(added));
    }
    return true;
}

SyncResult<PlannerSyncWriteBack::Texts> PlannerSyncWriteBack::validatedSnapshot(const SyncJSON::Object& snapshot,
                                                                                QSet<QString>& passedTasks,
                                                                                SyncListReading::Spans* taskSpans,
                                                                                TaskTexts* taskTexts)
{
    Texts texts;
    for (const QString& key : SyncSchema::keys()) {
        QString text;
        TaskSpans writtenSpans;
        bool tasksWritten = false;
        if (const auto found = snapshot.find(key); found != snapshot.end()) {
            if (key == QLatin1String("todoItems") && found->second.isArray()) {
                // Written task by task (the list's text is the tasks' texts joined), so that
                // tasks checked before need not be read again.
                const auto written = taskElementTexts(found->second, text, writtenSpans, taskTexts);
                if (!written)
                    return SyncFailure::invalidData();
                tasksWritten = true;
            } else {
                const auto written = found->second.jsonString();
                if (!written)
                    return SyncFailure::invalidData();
                text = *written;
            }
        } else if (SyncSchema::listKeys().contains(key)) {
            text = QStringLiteral("[]");
        }
        bool passes = true;
        if (key == kScheduleRoot && !text.isEmpty()) {
            const auto schedule = SavedSchedule::decode(text);
            passes = schedule.has_value();
            if (passes && !schedule->choices.isEmpty() && !schedule->resolvedChoices())
                return SyncFailure::message(QCoreApplication::translate(
                    "PlannerSyncCoordinator",
                    "The synced timetable uses a different course catalog. Update TamberPlan on all devices "
                    "before syncing."));
        } else if (key == QLatin1String("todoItems")) {
            passes = tasksWritten ? tasksPass(text, writtenSpans, passedTasks) : tasksPass(text);
        } else if (key == kExclusionsRoot) {
            // The same for blocked times, whose lenient reader drops the invalid ones.
            const auto strict = TimeExclusion::decodeStrict(text);
            passes = strict && std::all_of(strict->cbegin(), strict->cend(),
                                           [](const TimeExclusion& entry) { return entry.isValid(); });
        } else {
            passes = rootDecodes(key, text);
        }
        if (!passes)
            return SyncFailure::invalidData();
        if (tasksWritten && taskSpans)
            *taskSpans = std::move(writtenSpans);
        texts.insert(key, text);
    }
    return texts;
}


bool PlannerSyncWriteBack::storedTextDecodes(const QString& key, const QString& text,
                                             const QHash<QString, Verdict>& verdicts, const StoredTasks& tasks,
                                             QSet<QString>* readableStoredTasks)
{
    if (const auto verdict = verdicts.constFind(key); verdict != verdicts.cend() && verdict->text == text)
        return verdict->readable;
    if (key == kScheduleRoot)
        return !SavedSchedule::isUnreadable(text, CourseCatalog::coursesByID());
    // A task list read when it was captured is a JSON array: its tasks are judged, from the
    // tasks judged before or from Qt's reading, instead of parsing the text once more.
    if (key == kTasksRoot && tasks.isArray && tasks.text == text) {
        if (readableStoredTasks)
            return storedTasksDecode(text, tasks.spans, *readableStoredTasks);
        if (tasks.parsed.isArray())
            return TodoItem::decodeStrict(tasks.parsed.array()).has_value();
    }
    return rootDecodes(key, text);
}

bool PlannerSyncWriteBack::storedTasksDecode(QStringView text, const std::optional<SyncListReading::Spans>& spans,
                                             QSet<QString>& readableTasks)
{
    // The strict reader judges each task on its own, and a JSON element reads the same alone in
    // a list as among others (see tasksPass): the list passes when every task passes. The
    // elements of the array are found between the commas outside strings at its first level,
    // unless the reading of the text already found them.
    QList<QStringView> tasks;
    if (spans) {
        tasks.reserve(spans->size());
        for (const auto& [start, length] : *spans) {
            if (length > 0)
                tasks.append(text.sliced(start, length));
        }
        return tasksDecode(tasks, readableTasks);
    }
    int depth = 0;
    qsizetype start = -1;
    const auto close = [&](qsizetype end) {
        const QStringView task = text.sliced(start, end - start).trimmed();
        if (!task.isEmpty())
            tasks.append(task);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'"') {
            for (++i; i < text.size() && text[i] != u'"'; ++i) {
                if (text[i] == u'\\')
                    ++i;
            }
        } else if (c == u'[' || c == u'{') {
            if (++depth == 1)
                start = i + 1;
        } else if (c == u']' || c == u'}') {
            if (depth-- == 1)
                close(i);
        } else if (c == u',' && depth == 1) {
            close(i);
            start = i + 1;
        }
    }
    return tasksDecode(tasks, readableTasks);
}

bool PlannerSyncWriteBack::tasksDecode(const QList<QStringView>& tasks, QSet<QString>& readableTasks)
{
    QStringList unknown;
    for (const QStringView task : tasks) {
        // Looked up without a copy; valid while the text is.
        if (!readableTasks.contains(QString::fromRawData(task.data(), task.size())))
            unknown.append(task.toString());
    }
    if (unknown.isEmpty())
        return true;
    if (!TodoItem::decodeStrict(QLatin1Char('[') + unknown.join(QLatin1Char(',')) + QLatin1Char(']')))
        return false;
    // Kept to about the tasks of the latest list.
    if (readableTasks.size() + unknown.size() > 2 * tasks.size() + 64) {
        readableTasks.clear();
        for (const QStringView task : tasks)
            readableTasks.insert(task.toString());
    } else {
        for (QString& task : unknown)
            readableTasks.insert(std::move(task));
    }
    return true;
}

PlannerSyncWriteBack::Plan PlannerSyncWriteBack::prepare(Input input)
{
    Plan plan;
    plan.passedTasks = std::move(input.passedTasks);
    plan.readableStoredTasks = std::move(input.readableStoredTasks);
    plan.recordTexts = std::move(input.recordTexts);
    plan.taskTexts = std::move(input.taskTexts);
    const SyncDocument& merged = *input.merged;
    // Tasks unchanged since the last write-back come out as the same values, whose texts are
    // known.
    const SyncJSON::Object snapshot = merged.snapshot(*plan.recordTexts);
    SyncListReading::Spans taskSpans;
    plan.texts = validatedSnapshot(snapshot, plan.passedTasks, &taskSpans, &plan.taskTexts);
    if (!plan.texts)
        return plan;
    const Texts& texts = plan.texts.value();

    // One encoding serves the journal and the local copy.
    QByteArray escaped;
    auto encoded = merged.encodedUncapped(*plan.recordTexts, escaped);
    if (!encoded) {
        plan.encodingFailure = encoded.failure();
        return plan;
    }
    plan.encoded = std::move(encoded).value();
    plan.knownRecords = plan.recordTexts->known();
    // The task list, the longest text, is escaped for the journal from its tasks' escaped texts.
    QHash<QString, QByteArray> escapedTexts;
    if (const auto tasks = snapshot.find(kTasksRoot); tasks != snapshot.end() && tasks->second.isArray()) {
        if (auto escapedTasks = escapedTaskList(tasks->second, plan.taskTexts))
            escapedTexts.insert(kTasksRoot, std::move(*escapedTasks));
    }
    plan.journal = SyncLocalStore::prepare(
        input.journalPath, SyncLocalStore::journalBytes(plan.encoded, escaped, texts, escapedTexts));
    plan.document = SyncLocalStore::prepare(input.documentPath, plan.encoded);

    // A stored text that its reader does not take is kept beside the new one when it is
    // replaced: judged here for every text that the write-back will replace. (A value stored
    // as anything but text, which another program may have written, is judged when replaced.)
    // The settings file's form of each new text is made here too, not in the main thread's flush.
    const QStringList& keys = SyncSchema::keys();
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const QVariant& stored = input.stored.value(k);
        const auto written = texts.constFind(keys[k]);
        const bool replaced = written != texts.cend()
                              && (stored.typeId() != QMetaType::QString || stored.toString() != *written);
        if (replaced)
            platform::UserDefaults::prepareText(*written);
        if (stored.typeId() != QMetaType::QString)
            continue;
        const QString text = stored.toString();
        if (text.isEmpty() || (written != texts.cend() && !replaced))
            continue;
        plan.verdicts.insert(keys[k],
                             {text, storedTextDecodes(keys[k], text, {}, input.storedTasks, &plan.readableStoredTasks)});
    }

    // Each written text is the canonical writing of its snapshot value, and reading canonical
    // text gives back an equal value (integers below 2^53 exactly, other numbers in their
    // shortest round-trip form), so the capture that follows a write-back need not parse what
    // it wrote. Texts with a \u escape (control characters, lone surrogates) are read again.
    SyncJSON::Object captured;
    bool readable = true;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        const auto value = snapshot.find(it.key());
        if (value != snapshot.end() && !holdsUnicodeEscape(it.value())) {
            Remembered remembered{it.key(), it.value(), capturedValue(it.key(), value->second), std::nullopt};
            // A list's text is the next capture's starting point: where its elements lie.
            if (value->second.isArray() && SyncSchema::listKeys().contains(it.key())) {
                // The task list was just written task by task: where its tasks lie is known.
                auto spans = it.key() == kTasksRoot && taskSpans.size() == value->second.toArray().size()
                                 ? std::optional(taskSpans)
                                 : SyncListReading::elementSpans(it.value());
                if (spans && spans->size() == value->second.toArray().size())
                    remembered.list = SyncListReading{value->second, std::move(*spans)};
            }
            captured.insert_or_assign(it.key(), remembered.value);
            plan.remembered.append(std::move(remembered));
        } else if (const auto parsed = SyncJSON::parse(it.value().toUtf8())) {
            captured.insert_or_assign(it.key(), capturedValue(it.key(), *parsed));
        } else {
            readable = false;
        }
    }
    const auto changes = merged.changesFrom(captured, plan.recordTexts.get());
    plan.captureRecordsNothing = readable && changes && changes.value().isEmpty();
    return plan;
}
