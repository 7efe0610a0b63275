// One exchange as the coordinator runs it, and where it meets the planner's settings: reading
// the eight synced roots, and checking a merged state with the planner's own readers before it
// is written back.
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
#include "sync/planner_sync_coordinator.h"

namespace {

const QString kScheduleKey = QStringLiteral("savedSchedule");
const QString kExclusionsKey = QStringLiteral("classTimeExclusions");
const QString kExclusionsVersionKey = QStringLiteral("timeExclusionDefaultsVersion");
const QString kICloudAccountKey = QStringLiteral("sync.icloud.account");
const QString kLastSyncSuccessKey = QStringLiteral("sync.lastSuccess");

// The failure that ends an exchange overtaken by disable(); never shown.
SyncFailure overtaken()
{
    return SyncFailure::message(QStringLiteral("cancelled"));
}

// Whether the planner's own strict reader takes a root's text; an empty text means "no data"
// for the timetable and the gradebooks.
bool rootDecodes(const QString& key, const QString& text)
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

// The value a root's text stands for in a capture: blocked times take the fixed identifiers of
// the default sleep periods.
SyncJSON capturedValue(const QString& key, const SyncJSON& value)
{
    if (key == kExclusionsKey && value.isArray())
        return withSleepPeriodIdentifiers(value);
    return value;
}

// Whether the text holds "\u" anywhere; found from one reverse solidus to the next.
bool holdsUnicodeEscape(QStringView text)
{
    for (qsizetype i = text.indexOf(u'\\'); i >= 0 && i + 1 < text.size(); i = text.indexOf(u'\\', i + 1)) {
        if (text[i + 1] == u'u')
            return true;
    }
    return false;
}

// Tells the coordinator when the remote copy has arrived and when it has been replaced.
class CheckpointBackend final : public SyncBackend {
public:
    CheckpointBackend(std::shared_ptr<SyncBackend> inner, std::function<void(SyncCheckpoint)> checkpoint)
        : m_inner(std::move(inner)), m_checkpoint(std::move(checkpoint))
    {
    }
    QCoro::Task<SyncResult<SyncRemote>> fetch() override
    {
        auto inner = m_inner;
        auto result = co_await inner->fetch();
        if (result)
            m_checkpoint(SyncCheckpoint::fetched);
        co_return result;
    }
    QCoro::Task<SyncResult<>> save(SyncDocument document, std::optional<QString> revision) override
    {
        auto inner = m_inner;
        auto result = co_await inner->save(std::move(document), std::move(revision));
        if (result)
            m_checkpoint(SyncCheckpoint::uploaded);
        co_return result;
    }

private:
    std::shared_ptr<SyncBackend> m_inner;
    std::function<void(SyncCheckpoint)> m_checkpoint;
};

}  // namespace

QCoro::Task<> PlannerSyncCoordinator::exchange(QPointer<PlannerSyncCoordinator> self, qint64 generation,
                                               SyncCancelToken cancel)
{
    if (!self)
        co_return;
    std::shared_ptr<SyncBackend> backend;
    std::optional<SyncFailure> failure;
    switch (self->mode()) {
    case PlannerSyncMode::disabled:
        co_return;
    case PlannerSyncMode::iCloud:
        if (self->m_services.makeICloudBackend)
            backend = self->m_services.makeICloudBackend();
        break;
    case PlannerSyncMode::github: {
        const GitHubSyncConfiguration configuration = self->github();
        if (!self->m_services.tokens) {
            failure = SyncFailure::credentials();
            break;
        }
        const QString account = tokenAccount(configuration);
        const auto token = co_await self->m_services.tokens->read(account);
        if (!self)
            co_return;
        if (!token)
            failure = token.failure();
        else if (!token.value())
            failure = SyncFailure::credentials();
        else if (self->m_services.makeGitHubBackend)
            backend = self->m_services.makeGitHubBackend(configuration, *token.value());
        break;
    }
    }
    if (!backend && !failure)
        failure = SyncFailure::message(tr("This sync service is not available in this build."));

    if (backend) {
        if (self->m_services.checkpoint)
            backend = std::make_shared<CheckpointBackend>(backend, self->m_services.checkpoint);
        PlannerSyncCoordinator* raw = self.data();
        // The callbacks run only while the coordinator lives: its destructor cancels, and the loop
        // checks for that after every wait before calling back.
        SyncExchange::SharedCurrent current = [raw, generation, cancel] { return raw->current(generation, cancel); };
        SyncExchange::SharedAccept accept = [raw, generation, cancel](const SyncExchange::SharedDocument& merged,
                                                                      const std::optional<QString>& account) {
            return raw->accept(merged, account, generation, cancel);
        };
        // Built before it is awaited: GCC 12 destroys some temporaries of an awaited call twice
        // when the call finishes without suspending (the token's count then drops to zero early).
        auto run = SyncExchange::run(backend, raw->m_deviceID, std::move(current), std::move(accept), cancel,
                                     raw->m_services.clock);
        const SyncOutcome outcome = co_await std::move(run);
        if (!self)
            co_return;
        if (outcome.kind == SyncOutcome::Kind::failed)
            failure = outcome.failure;
        else if (outcome.kind == SyncOutcome::Kind::finished) {
            if (const auto checked = self->checkGeneration(generation, cancel); !checked)
                failure = checked.failure();
        }
    }

    const bool current = !cancel.isCancelled() && self->m_generation == generation;
    if (current) {
        if (failure) {
            if (failure->kind() == SyncFailure::Case::accountChanged) {
                self->disable();
                self->report(*failure);
                co_return;  // disable() has cleared the running exchange
            }
            self->report(*failure);
        } else {
            const QDateTime at = self->now();
            self->setLastSync(at);
            self->m_defaults.set(kLastSyncSuccessKey, at);
            self->setStatusMessage(tr("Up to date with %1.").arg(title(self->mode())));
            self->setHasError(false);
        }
        self->setSyncing(false);
        self->m_syncTask.reset();
    }
}

SyncResult<> PlannerSyncCoordinator::checkGeneration(qint64 generation, const SyncCancelToken& cancel) const
{
    if (cancel.isCancelled() || m_generation != generation || mode() == PlannerSyncMode::disabled) {
        cancel.cancel();
        return overtaken();
    }
    return {};
}

SyncResult<std::shared_ptr<const SyncDocument>> PlannerSyncCoordinator::current(qint64 generation,
                                                                                 const SyncCancelToken& cancel)
{
    if (const auto checked = checkGeneration(generation, cancel); !checked)
        return checked.failure();
    const auto captured = captureLocalChanges();
    if (!captured)
        return captured.failure();
    return m_document;
}

SyncResult<> PlannerSyncCoordinator::accept(const std::shared_ptr<const SyncDocument>& shared,
                                            const std::optional<QString>& accountID, qint64 generation,
                                            const SyncCancelToken& cancel)
{
    const SyncDocument& merged = *shared;
    if (const auto checked = checkGeneration(generation, cancel); !checked)
        return checked;
    if (accountID) {
        const QVariant stored = m_defaults.value(kICloudAccountKey);
        if (stored.typeId() == QMetaType::QString && stored.toString() != *accountID)
            return SyncFailure::accountChanged();
        m_defaults.set(kICloudAccountKey, *accountID);
    }
    const Snapshot snapshot = merged.snapshot();
    const auto texts = validatedSnapshot(snapshot);
    if (!texts)
        return texts.failure();
    checkpoint(SyncCheckpoint::merged);
    // The journal makes the three writes below one step: a run stopped between them is finished
    // from it at the next start, so the document is never ahead of the settings. One encoding
    // serves the journal and the document.
    QByteArray escaped;
    const auto encoded = merged.encodedUncapped(m_recordTexts, escaped);
    if (!encoded)
        return encoded.failure();
    if (const auto journaled = m_local.writeJournal(encoded.value(), escaped, texts.value()); !journaled)
        return journaled;
    checkpoint(SyncCheckpoint::journalWritten);
    if (const auto written = m_local.writeDocument(encoded.value()); !written) {
        m_local.removeJournal();
        return written;
    }
    checkpoint(SyncCheckpoint::documentWritten);
    setDocument(shared);
    apply(texts.value());
    rememberParsedRoots(snapshot, texts.value());
    m_defaults.sync();
    checkpoint(SyncCheckpoint::flushed);
    m_local.removeJournal();
    return {};
}

void PlannerSyncCoordinator::rememberParsedRoots(const Snapshot& snapshot, const SettingsTexts& texts) const
{
    // Each text is the canonical writing of its snapshot value, and reading canonical text gives
    // back an equal value (integers below 2^53 exactly, other numbers in their shortest
    // round-trip form), so the capture that follows a write-back need not parse what it wrote.
    // Texts with a \u escape (control characters, lone surrogates) are left to the parser.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const auto value = snapshot.find(it.key());
        if (value == snapshot.end() || it.value().isEmpty() || holdsUnicodeEscape(it.value()))
            continue;
        m_parsedRoots.insert(it.key(), {it.value(), capturedValue(it.key(), value->second), {}});
    }
}

void PlannerSyncCoordinator::replayJournal()
{
    const auto journal = m_local.readJournal();
    if (!journal) {
        m_local.removeJournal();
        return;
    }
    // Checked again: this build's readers (and catalog) decide what may be written.
    const auto texts = validatedSnapshot(journal->document.snapshot());
    if (texts && m_local.writeDocument(journal->document)) {
        setDocument(journal->document);
        apply(texts.value());
        m_defaults.sync();
    }
    m_local.removeJournal();
}

QList<QVariant> PlannerSyncCoordinator::storedRoots() const
{
    QList<QVariant> stored;
    stored.reserve(SyncSchema::keys().size());
    for (const QString& key : SyncSchema::keys())
        stored.append(m_defaults.value(key));
    return stored;
}

SyncResult<PlannerSyncCoordinator::Snapshot> PlannerSyncCoordinator::readSnapshot() const
{
    return readSnapshot(storedRoots());
}

SyncResult<PlannerSyncCoordinator::Snapshot> PlannerSyncCoordinator::readSnapshot(const QList<QVariant>& storedRoots) const
{
    Snapshot snapshot;
    for (qsizetype k = 0; k < SyncSchema::keys().size(); ++k) {
        const QString& key = SyncSchema::keys()[k];
        const QVariant& stored = storedRoots[k];
        QString text;
        if (!stored.isValid())
            text = SyncSchema::listKeys().contains(key) ? QStringLiteral("[]") : QString();
        else if (stored.typeId() == QMetaType::QString)
            text = stored.toString();
        else
            text = QStringLiteral("\x01");  // a list or a number where a text belongs: not JSON
        if (text.isEmpty())
            continue;
        // A text read before gives the same value again.
        if (const auto parsed = m_parsedRoots.constFind(key); parsed != m_parsedRoots.cend() && parsed->text == text) {
            snapshot[key] = parsed->value;
            continue;
        }
        QJsonDocument qtParsed;
        const auto parsed = SyncJSON::parse(text.toUtf8(), &qtParsed);
        if (!parsed)
            return SyncFailure::message(tr("The data couldn’t be read because it isn’t in the correct format."));
        SyncJSON value = capturedValue(key, *parsed);
        m_parsedRoots.insert(key, {text, value, std::move(qtParsed)});
        snapshot[key] = std::move(value);
    }
    return snapshot;
}

bool PlannerSyncCoordinator::taskElementTexts(const SyncJSON& list, QString& text, TaskSpans& tasks)
{
    const SyncJSON::Array& array = list.toArray();
    tasks.reserve(array.size());
    text.reserve(array.size() * 192 + 2);
    text += u'[';
    for (const SyncJSON& element : array) {
        if (!tasks.isEmpty())
            text += u',';
        const qsizetype start = text.size();
        if (!element.writeTo(text))
            return false;
        tasks.append({start, text.size() - start});
    }
    text += u']';
    return true;
}

bool PlannerSyncCoordinator::tasksPass(const QString& text)
{
    // The strict reader takes the text, and the lenient one keeps every task of it: the lenient
    // reader is the strict one less the tasks with a blank title, so the strict result answers
    // both.
    const auto strict = TodoItem::decodeStrict(text);
    return strict && std::none_of(strict->cbegin(), strict->cend(),
                                  [](const TodoItem& item) { return item.title.trimmed().isEmpty(); });
}

bool PlannerSyncCoordinator::tasksPass(const QString& text, const TaskSpans& tasks) const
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
        if (!m_passedTasks.contains(task(span)))
            unknown.append(text.mid(span.first, span.second));
    }
    if (unknown.isEmpty())
        return true;
    if (!tasksPass(QLatin1Char('[') + unknown.join(QLatin1Char(',')) + QLatin1Char(']')))
        return false;
    // Kept to about the tasks of the latest lists.
    if (m_passedTasks.size() + unknown.size() > 2 * tasks.size() + 64) {
        m_passedTasks.clear();
        for (const auto& span : tasks)
            m_passedTasks.insert(text.mid(span.first, span.second));
    } else {
        for (QString& added : unknown)
            m_passedTasks.insert(std::move(added));
    }
    return true;
}

SyncResult<PlannerSyncCoordinator::SettingsTexts> PlannerSyncCoordinator::validatedSnapshot(
    const Snapshot& snapshot) const
{
    SettingsTexts texts;
    for (const QString& key : SyncSchema::keys()) {
        QString text;
        TaskSpans taskSpans;
        bool tasksWritten = false;
        if (const auto found = snapshot.find(key); found != snapshot.end()) {
            if (key == QLatin1String("todoItems") && found->second.isArray()) {
                // Written task by task (the list's text is the tasks' texts joined), so that
                // tasks checked before need not be read again.
                const auto written = taskElementTexts(found->second, text, taskSpans);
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
        if (key == kScheduleKey && !text.isEmpty()) {
            const auto schedule = SavedSchedule::decode(text);
            passes = schedule.has_value();
            if (passes && !schedule->choices.isEmpty() && !schedule->resolvedChoices())
                return SyncFailure::message(tr("The synced timetable uses a different course catalog. Update "
                                               "TamberPlan on all devices before syncing."));
        } else if (key == QLatin1String("todoItems")) {
            passes = tasksWritten ? tasksPass(text, taskSpans) : tasksPass(text);
        } else if (key == kExclusionsKey) {
            // The same for blocked times, whose lenient reader drops the invalid ones.
            const auto strict = TimeExclusion::decodeStrict(text);
            passes = strict && std::all_of(strict->cbegin(), strict->cend(),
                                           [](const TimeExclusion& entry) { return entry.isValid(); });
        } else {
            passes = rootDecodes(key, text);
        }
        if (!passes)
            return SyncFailure::invalidData();
        texts.insert(key, text);
    }
    return texts;
}

void PlannerSyncCoordinator::apply(const SettingsTexts& texts)
{
    const QString oldSchedule = m_defaults.string(kScheduleKey);
    const QString newSchedule = texts.value(kScheduleKey);
    bool first = true;
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        const QVariant stored = m_defaults.value(it.key());
        if (stored.typeId() == QMetaType::QString && stored.toString() == it.value())
            continue;
        // A stored text that its reader could not read is kept beside the new one, never lost.
        const QString key = it.key();
        m_defaults.storeRecordText(key, it.value(), [this, &key](const QString& text) {
            if (key == kScheduleKey)
                return !SavedSchedule::isUnreadable(text, CourseCatalog::coursesByID());
            // The task list that is replaced was parsed when it was captured: the strict reader
            // takes that reading instead of parsing the text once more.
            if (key == QLatin1String("todoItems")) {
                const auto parsed = m_parsedRoots.constFind(key);
                if (parsed != m_parsedRoots.cend() && parsed->text == text && parsed->parsed.isArray())
                    return TodoItem::decodeStrict(parsed->parsed.array()).has_value();
            }
            return rootDecodes(key, text);
        });
        if (first) {
            first = false;
            checkpoint(SyncCheckpoint::applying);
        }
    }
    if (!texts.isEmpty() && texts.contains(kExclusionsKey))
        m_defaults.set(kExclusionsVersionKey, 1);
    if (oldSchedule != newSchedule)
        raiseRemoteScheduleRevision();
}
