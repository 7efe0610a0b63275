// Randomised checks with fixed seeds (printed, so a failure can be replayed): the merge laws on
// random documents, and devices that edit, capture and exchange in random order through one
// store with revision conflicts, checked against a log of every write.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <cstdio>
#include <set>

#include "memory_backend.h"
#include "platform/foundation/clock.h"
#include "sync/model/sync_exchange.h"
#include "sync/model/sync_schema.h"
#include "sync_fixtures.h"

using namespace synctest;

namespace {

// The two tests that loop over this array start a fresh generator from each entry, so a seed
// stands for one fixed sequence of draws. Adding an entry adds 400 rounds of merge laws and two
// more simulations, and raises the totals compared at the end of the device test.
const quint32 kSeeds[] = {1, 20261214, 4242, 987654321};

// ---- random documents for the merge laws ------------------------------------------------

SyncStamp randomStamp(QRandomGenerator& rng, qint64 maxTick)
{
    // Three names with a handful of ticks make equal stamps frequent, which is where a merge that
    // depends on argument order would show.
    static const char* devices[] = {"A", "B", "C"};
    // The upper bound of bounded() is excluded, hence the + 1: a maxTick of 4 gives ticks 0 to 4,
    // and a maxTick of 0 gives tick 0. Braces evaluate left to right, so the tick is drawn before
    // the device and a seed keeps its meaning.
    return {qint64(rng.bounded(int(maxTick) + 1)), QString::fromLatin1(devices[rng.bounded(3)])};
}

// An absent value stands for a cleared field and is not the same as JSON null, so both are drawn.
// The value ranges are tiny on purpose: two documents often hold equal values, and also different
// values or types under one equal stamp, which the merge must then settle the same way from both
// sides.
std::optional<SyncJSON> randomValue(QRandomGenerator& rng)
{
    switch (rng.bounded(6)) {
    case 0:
        return std::nullopt;
    case 1:
        return SyncJSON::number(rng.bounded(3));
    case 2:
        return SyncJSON::string(QStringLiteral("s%1").arg(rng.bounded(3)));
    case 3:
        return SyncJSON::null();
    case 4:
        return SyncJSON::object({{QStringLiteral("k"), SyncJSON::number(rng.bounded(2))}});
    default:
        return SyncJSON::array({SyncJSON::boolean(rng.bounded(2) == 1)});
    }
}

SyncDocument randomDocument(QRandomGenerator& rng)
{
    SyncDocument document;
    // At most five records are drawn over the four keys k0 to k3, so a key can repeat and the
    // later record replaces the earlier one. Few keys also mean that two documents usually
    // overlap.
    const int records = rng.bounded(6);
    for (int r = 0; r < records; ++r) {
        SyncRecord record;
        record.modified = randomStamp(rng, 4);
        // The creation tick is bounded by the modification tick just drawn, so a record is not
        // created at a later tick than it was modified. The order of these two lines matters for
        // that reason.
        record.created = randomStamp(rng, record.modified.tick);
        // About one record in three carries a deletion. Its tick may reach 5 while modifications
        // stop at 4, so deletions occur before, at and after the last modification.
        if (rng.bounded(3) == 0)
            record.deleted = randomStamp(rng, 5);
        const int fields = rng.bounded(4);
        for (int f = 0; f < fields; ++f) {
            // A field's tick stays at or below the tick of the record's modification. With up to
            // three draws over f0 to f2 a name can repeat, and the last draw stands.
            record.fields.insert_or_assign(QStringLiteral("f%1").arg(rng.bounded(3)),
                                           SyncField{randomValue(rng), randomStamp(rng, record.modified.tick)});
        }
        document.records.insert_or_assign(QStringLiteral("k%1").arg(rng.bounded(4)), record);
    }
    return document;
}

// ---- simulated devices -------------------------------------------------------------------

QString randomUuid(QRandomGenerator& rng)
{
    QString hex;
    for (int i = 0; i < 32; ++i)
        hex += QLatin1Char("0123456789ABCDEF"[rng.bounded(16)]);
    // The 32 digits are cut into groups of 8, 4, 4, 4 and 12. No version or variant digits are
    // set, so identifiers must be accepted on their shape alone.
    QString id = hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-' + hex.mid(20);
    // One identifier in four is lower case. Record keys use the lower-case form while the element
    // keeps its own spelling, so both spellings need to pass through the simulation.
    return rng.bounded(4) == 0 ? id.toLower() : id;
}

// A missing root reads as an empty list, so callers can add to a list that does not exist yet
// without a separate case.
SyncJSON::Array arrayOf(const SyncJSON::Object& roots, const QString& key)
{
    const auto it = roots.find(key);
    return it == roots.end() ? SyncJSON::Array{} : it->second.toArray();
}

// A device keeps its data twice: roots is the plain application data that edits change, and local
// is the stamped document. A capture carries roots into local, and an accepted exchange replaces
// both from the merged document.
struct SimDevice {
    QString name;
    SyncJSON::Object roots;
    SyncDocument local;
    // Set from the simulation's time before a capture or an exchange; it does not advance by
    // itself.
    platform::FixedClock clock;
    qint64 offsetMs = 0;      // ahead (+) or behind (-) of true time
    // Successive captures then receive the same time, so the order of this device's writes cannot
    // come from the clock alone.
    bool standsStill = false;  // the clock never moves
    QList<SyncJSON> removed;   // elements removed here, to restore later (with their list root)
    // Runs parallel to removed: entry i names the list that removed[i] came from, so both lists
    // must be appended to and taken from together.
    QList<QString> removedRoots;
};

// Every stamped value a device ever wrote, as seen in its documents.
struct WriteLog {
    struct Key {
        QString record;
        QString field;
        bool operator<(const Key& o) const
        {
            return std::tie(record, field) < std::tie(o.record, o.field);
        }
    };
    // The outer key is a record and field, the inner one the tick and device of a write. The value
    // is optional because clearing a field is a write too.
    std::map<Key, std::map<std::pair<qint64, QString>, std::optional<SyncJSON>>> fieldWrites;
    std::map<QString, std::set<std::pair<qint64, QString>>> deletions;
    std::map<QString, std::set<std::pair<qint64, QString>>> modifications;

    void observe(const SyncDocument& document)
    {
        // Documents are observed again and again, and they also contain writes received from other
        // devices. emplace leaves a stamp that is already logged untouched, so repeats do no harm,
        // and the value first seen under a stamp is the one the final check expects.
        for (const auto& [key, record] : document.records) {
            for (const auto& [name, field] : record.fields)
                fieldWrites[{key, name}].emplace(std::make_pair(field.stamp.tick, field.stamp.device), field.value);
            if (record.deleted)
                deletions[key].emplace(record.deleted->tick, record.deleted->device);
            modifications[key].emplace(record.modified.tick, record.modified.device);
        }
    }

    // The stamps are compared with SyncStamp's own operator rather than the ordering of the pairs,
    // so the expected winner follows the same order as the model.
    static SyncStamp greatest(const std::set<std::pair<qint64, QString>>& stamps)
    {
        // Tick -1 marks that nothing has been chosen yet. It would also be the result for an empty
        // set, but a set in the log exists only once a stamp has been put into it.
        SyncStamp best{-1, {}};
        for (const auto& [tick, device] : stamps) {
            const SyncStamp s{tick, device};
            if (best.tick < 0 || best < s)
                best = s;
        }
        return best;
    }

    // Every field of the converged document holds its greatest-stamp write; every record its
    // latest deletion and modification, so no deletion is undone unless an edit came after it.
    void check(const SyncDocument& document) const
    {
        // The loop runs over the log and not over the document, so a record or field that got lost
        // on the way is reported as missing instead of going unnoticed.
        for (const auto& [key, writes] : fieldWrites) {
            const auto record = document.records.find(key.record);
            ASSERT_NE(record, document.records.end()) << key.record.toStdString();
            const auto field = record->second.fields.find(key.field);
            ASSERT_NE(field, record->second.fields.end()) << key.field.toStdString();
            std::set<std::pair<qint64, QString>> stamps;
            for (const auto& [stamp, value] : writes)
                stamps.insert(stamp);
            const SyncStamp best = greatest(stamps);
            EXPECT_EQ(field->second.stamp, best) << key.record.toStdString() << " " << key.field.toStdString();
            // This also covers cleared fields: if the greatest write was a clearing, the field
            // must still be there, with its stamp and without a value.
            EXPECT_EQ(field->second.value, writes.at({best.tick, best.device})) << key.record.toStdString();
        }
        // The greatest deletion stamp is expected even on a record that was edited back to life,
        // because such a record keeps its deletion next to the later modification.
        for (const auto& [key, stamps] : deletions)
            EXPECT_EQ(document.records.at(key).deleted, greatest(stamps)) << key.toStdString();
        for (const auto& [key, stamps] : modifications)
            EXPECT_EQ(document.records.at(key).modified, greatest(stamps)) << key.toStdString();
    }
};

class Simulation {
public:
    Simulation(quint32 seed, int deviceCount) : m_rng(seed), m_store(std::make_shared<MemoryStore>())
    {
        // In milliseconds: the first device is on time, the second runs 250 seconds ahead and the
        // third 250 seconds behind. The third one's clock also stands still, so only runs with
        // three devices cover that case.
        const qint64 offsets[] = {0, 250'000, -250'000};
        for (int i = 0; i < deviceCount; ++i) {
            SimDevice device;
            device.name = QStringLiteral("device-%1").arg(QChar(u'A' + i));
            device.offsetMs = offsets[i % 3];
            device.standsStill = i == 2;
            // Every device starts with the same default blocked times and one task of its own,
            // captured as baseline data.
            device.roots.insert_or_assign(
                QStringLiteral("classTimeExclusions"),
                json(R"([{"id":"AF682C4A-A0F3-4F86-BFD4-C07028F08000","label":"Sleep","weekdays":[1,2,3,4,5,6,7],"startMinutes":0,"endMinutes":480},
                        {"id":"AF682C4A-A0F3-4F86-BFD4-C07028F22000","label":"Sleep","weekdays":[1,2,3,4,5,6,7],"startMinutes":1320,"endMinutes":1440}])"));
            // The task gets a random identifier of its own, unlike the blocked times above, whose
            // fixed identifiers make all devices start with the same two record keys.
            device.roots.insert_or_assign(QStringLiteral("todoItems"), SyncJSON::array({newTask()}));
            device.clock.set(atMillis(m_now + device.offsetMs));
            m_devices.append(device);
            // append stores a copy, so the capture has to work on the element in the list and not
            // on the local variable. The reference is taken anew in each pass because a further
            // append may move the elements.
            auto& d = m_devices.last();
            EXPECT_TRUE(d.local.capture(d.roots, d.name, true, d.clock.now()).ok());
            m_log.observe(d.local);
        }
    }

    void run(int steps)
    {
        for (int step = 0; step < steps; ++step) {
            // Time advances before every step, so devices whose clocks run do not see the same
            // moment in two steps.
            tick();
            SimDevice& device = m_devices[m_rng.bounded(int(m_devices.size()))];
            // On average one step in three is an exchange with disturbances, and the other two
            // edit, so changes pile up between exchanges.
            if (m_rng.bounded(3) == 0)
                exchange(device, true);
            else
                editAndCapture(device);
        }
    }

    // Exchanges round after round without edits until a whole round changes nothing.
    void settle()
    {
        for (int round = 0; round < 8; ++round) {
            const SyncDocument before = m_store->document;
            const int revision = m_store->revision;
            bool changed = false;
            for (SimDevice& device : m_devices) {
                tick();
                // The |= makes every device exchange in every round; a short-circuiting || would
                // skip the remaining devices after the first change.
                changed |= exchange(device, false);
            }
            // The round is quiet only if no exchange reported a change and the store has both its
            // old revision and its old content. A revision that keeps rising over equal documents
            // would therefore count as not settled.
            if (!changed && revision == m_store->revision && before == m_store->document)
                return;
        }
        ADD_FAILURE() << "no agreement after 8 rounds";
    }

    // To be called after settle(), since devices may still hold writes the store has not seen.
    // Besides the documents, the plain roots are compared with the store's snapshot, so data that
    // was merged but not written back is noticed too.
    void checkConverged()
    {
        for (const SimDevice& device : m_devices) {
            EXPECT_EQ(device.local, m_store->document) << device.name.toStdString();
            EXPECT_EQ(text(device.roots), text(m_store->document.snapshot())) << device.name.toStdString();
        }
        m_log.check(m_store->document);
    }

    // What the run went through, so that a quiet simulation cannot pass for a thorough one.
    struct Coverage {
        int records = 0;
        int tombstones = 0;
        int conflicts = 0;
    };
    Coverage coverage() const
    {
        Coverage c;
        c.records = int(m_store->document.records.size());
        // A deleted record stays in the document, so tombstones are counted as the records that
        // are not live.
        for (const auto& [key, record] : m_store->document.records)
            c.tombstones += record.isLive() ? 0 : 1;
        c.conflicts = m_conflicts;
        return c;
    }

private:
    // Moves true time by 1 to 39 ms; the lower bound keeps it from standing still.
    void tick() { m_now += m_rng.bounded(1, 40); }

    QDateTime nowOf(const SimDevice& device)
    {
        // For the stopped clock this returns the clock's own reading, so setting the clock from it
        // changes nothing.
        return device.standsStill ? device.clock.now() : atMillis(m_now + device.offsetMs);
    }

    SyncJSON newTask()
    {
        SyncJSON::Object task{{QStringLiteral("id"), SyncJSON::string(randomUuid(m_rng))},
                              {QStringLiteral("title"), SyncJSON::string(QStringLiteral("t%1").arg(m_rng.bounded(100)))},
                              {QStringLiteral("isCompleted"), SyncJSON::boolean(false)}};
        // Only about half of the tasks have a start time, so tasks with and without a time pack
        // both occur.
        if (m_rng.bounded(2))
            task.emplace(QStringLiteral("startMinutes"), SyncJSON::number(m_rng.bounded(600)));
        return SyncJSON::object(task);
    }

    void capture(SimDevice& device)
    {
        device.clock.set(nowOf(device));
        // The false marks an ordinary edit, in contrast to the baseline capture in the
        // constructor.
        const auto result = device.local.capture(device.roots, device.name, false, device.clock.now());
        ASSERT_TRUE(result.ok());
        // Logging straight after the capture records writes that a later merge may replace before
        // they reach the store.
        m_log.observe(device.local);
    }

    void setList(SimDevice& device, const QString& root, const SyncJSON::Array& list)
    {
        device.roots.insert_or_assign(root, SyncJSON::array(list));
    }

    void editMember(SimDevice& device, const QString& root, const QString& member, std::optional<SyncJSON> value)
    {
        SyncJSON::Array list = arrayOf(device.roots, root);
        // An empty list has no element to choose, so the edit becomes a step that changes nothing.
        if (list.isEmpty())
            return;
        const int index = m_rng.bounded(int(list.size()));
        SyncJSON::Object element = list[index].toObject();
        if (value)
            element.insert_or_assign(member, *value);
        else
            element.erase(member);
        // The element was edited as a copy, so it has to be put back into the list, and the list
        // into the roots.
        list[index] = SyncJSON::object(element);
        setList(device, root, list);
    }

    void editGradebook(SimDevice& device)
    {
        const QString book = m_rng.bounded(2) ? QStringLiteral("cs35Gradebook") : QStringLiteral("math27Gradebook");
        // A gradebook that is missing or was cleared starts again from an empty object, so later
        // edits can bring a deleted one back.
        SyncJSON::Object gradebook = device.roots.count(book) ? device.roots.at(book).toObject() : SyncJSON::Object{};
        switch (m_rng.bounded(5)) {
        case 0: {
            SyncJSON::Array scores = gradebook.count(QStringLiteral("labScores"))
                                         ? gradebook.at(QStringLiteral("labScores")).toArray()
                                         : SyncJSON::Array{};
            // The first score must be an addition because there is none to change; after that,
            // additions and changed percentages are equally likely.
            if (scores.isEmpty() || m_rng.bounded(2)) {
                scores.append(SyncJSON::object({{QStringLiteral("id"), SyncJSON::string(randomUuid(m_rng))},
                                                {QStringLiteral("name"), SyncJSON::string(QStringLiteral("L"))},
                                                {QStringLiteral("percentage"), SyncJSON::number(m_rng.bounded(101))}}));
            } else {
                const int i = m_rng.bounded(int(scores.size()));
                SyncJSON::Object score = scores[i].toObject();
                score.insert_or_assign(QStringLiteral("percentage"), SyncJSON::number(m_rng.bounded(101)));
                scores[i] = SyncJSON::object(score);
            }
            gradebook.insert_or_assign(QStringLiteral("labScores"), SyncJSON::array(scores));
            break;
        }
        case 1:
        case 2: {
            // Slash and tilde have a meaning inside record keys and are escaped there, so these
            // names check that escaping survives capture, merge and snapshot.
            static const char* keys[] = {"a/b", "~x", "final", "mid"};
            const QString map = m_rng.bounded(2) ? QStringLiteral("standardStates") : QStringLiteral("assessmentScores");
            SyncJSON::Object entries = gradebook.count(map) ? gradebook.at(map).toObject() : SyncJSON::Object{};
            const QString key = QString::fromLatin1(keys[m_rng.bounded(4)]);
            if (m_rng.bounded(3) == 0)
                entries.erase(key);
            else
                entries.insert_or_assign(key, SyncJSON::number(m_rng.bounded(100)));
            gradebook.insert_or_assign(map, SyncJSON::object(entries));
            break;
        }
        case 3:
            gradebook.insert_or_assign(QStringLiteral("targetLetter"), SyncJSON::string(QStringLiteral("ABC").mid(m_rng.bounded(3), 1)));
            break;
        default:
            device.roots.erase(book);  // the gradebook is cleared
            // Returning here skips the write-back below, which would put the gradebook straight
            // back.
            return;
        }
        device.roots.insert_or_assign(book, SyncJSON::object(gradebook));
    }

    void editAndCapture(SimDevice& device)
    {
        static const char* lists[] = {"todoItems", "todoTags", "classTimeExclusions"};
        const QString root = QString::fromLatin1(lists[m_rng.bounded(3)]);
        switch (m_rng.bounded(9)) {
        case 0: {  // add
            SyncJSON::Array list = arrayOf(device.roots, root);
            // The task is made even if the list turns out to hold something else. Its draws belong
            // to the seeded sequence, so moving this call would change every later step of a run.
            SyncJSON element = newTask();
            if (root != QLatin1StringView("todoItems")) {
                element = SyncJSON::object({{QStringLiteral("id"), SyncJSON::string(randomUuid(m_rng))},
                                            {QStringLiteral("name"), SyncJSON::string(QStringLiteral("n"))},
                                            {QStringLiteral("startMinutes"), SyncJSON::number(60)}});
            }
            list.append(element);
            setList(device, root, list);
            break;
        }
        case 1:
            editMember(device, root, QStringLiteral("title"), SyncJSON::string(QStringLiteral("e%1").arg(m_rng.bounded(50))));
            break;
        case 2:
            // One time in three the member is removed instead of set, which produces cleared time
            // values.
            editMember(device, root, QStringLiteral("endMinutes"), m_rng.bounded(3) ? std::optional<SyncJSON>(SyncJSON::number(m_rng.bounded(1440))) : std::nullopt);
            break;
        case 3:
            editMember(device, root, QStringLiteral("isCompleted"), SyncJSON::boolean(m_rng.bounded(2)));
            break;
        case 4: {  // delete
            SyncJSON::Array list = arrayOf(device.roots, root);
            if (list.isEmpty())
                break;
            const int index = m_rng.bounded(int(list.size()));
            // The whole element is kept with its identifier, so a later restore meets the record
            // that was deleted and not a new one.
            device.removed.append(list.takeAt(index));
            device.removedRoots.append(root);
            setList(device, root, list);
            break;
        }
        case 5: {  // restore something removed earlier, unless it is back already
            if (device.removed.isEmpty())
                break;
            const int index = m_rng.bounded(int(device.removed.size()));
            // Both lists are taken from at the same index to stay in step. The entry is used up
            // even if the element turns out to be present already.
            const SyncJSON element = device.removed.takeAt(index);
            const QString from = device.removedRoots.takeAt(index);
            SyncJSON::Array list = arrayOf(device.roots, from);
            // Identifiers are compared in lower case because two spellings of one identifier give
            // the same record key, and flattening refuses a list with such duplicates.
            const QString id = element.toObject().at(QStringLiteral("id")).toString().toLower();
            const bool present = std::any_of(list.begin(), list.end(), [&](const SyncJSON& e) {
                return e.toObject().at(QStringLiteral("id")).toString().toLower() == id;
            });
            if (!present) {
                list.append(element);
                setList(device, from, list);
            }
            break;
        }
        case 6:
        case 7:
            editGradebook(device);
            break;
        default:
            device.roots.insert_or_assign(
                QStringLiteral("savedSchedule"),
                SyncJSON::object({{QStringLiteral("choices"),
                                   SyncJSON::array({SyncJSON::object({{QStringLiteral("courseID"), SyncJSON::string(QStringLiteral("C|%1").arg(m_rng.bounded(9)))},
                                                                      {QStringLiteral("optionID"), SyncJSON::string(QStringLiteral("1"))}})})}}));
            break;
        }
        // Reached by every branch, including those that found nothing to edit, so captures without
        // any change are exercised as well.
        capture(device);
    }

    // One run of the exchange loop for `device`. With `disturb`, another device may upload while
    // the fetch is awaited (a revision conflict) and the device may edit while it uploads.
    bool exchange(SimDevice& device, bool disturb)
    {
        // The backend is new for each run while the store is shared, so the hooks and the fetch
        // counter belong to this run only.
        auto backend = std::make_shared<MemoryBackend>(m_store);
        const SyncDocument storeBefore = m_store->document;
        const int revisionBefore = m_store->revision;
        if (disturb && m_devices.size() > 1 && m_rng.bounded(3) == 0) {
            // Another device's upload does not happen each time this runs: with two devices, half
            // the calls return at once and half of the rest pick the device itself, which leaves
            // one in four.
            backend->duringFetch = [this, &device] {
                if (m_rng.bounded(2))
                    return;
                // Another device's upload lands between this fetch and the save.
                SimDevice& other = m_devices[m_rng.bounded(int(m_devices.size()))];
                if (&other == &device)
                    return;
                const auto merged = m_store->document.merged(other.local);
                ASSERT_TRUE(merged.ok());
                // Only the store receives the merge; the other device's own document stays as it
                // is. The raised revision is what makes the save of the running exchange stale.
                m_store->document = merged.value();
                ++m_store->revision;
            };
        }
        if (disturb && m_rng.bounded(4) == 0) {
            // An edit here changes device.local while the upload is under way, so the merged
            // document being saved no longer covers everything the device holds.
            backend->duringSave = [this, &device] {
                if (m_rng.bounded(2))
                    editAndCapture(device);
            };
        }
        bool accepted = false;
        SyncJSON::Object rootsBefore = device.roots;
        // Reads the document at the moment of the call, so an edit made during a save is included
        // in the next pass.
        auto current = [&device]() -> SyncResult<SyncDocument> { return device.local; };
        // Replacing roots would lose edits that had not been captured; there are none, because
        // editAndCapture captures before it returns.
        auto accept = [&](const SyncDocument& merged, const std::optional<QString>&) -> SyncResult<> {
            device.local = merged;
            device.roots = merged.snapshot();
            m_log.observe(merged);
            accepted = true;
            return {};
        };
        device.clock.set(nowOf(device));
        // waitFor blocks until the exchange has finished, so the callbacks may refer to local
        // variables of this function.
        const SyncOutcome outcome =
            QCoro::waitFor(SyncExchange::run(backend, device.name, current, accept, {}, &device.clock));
        // The first fetch belongs to a normal run; three fetches, for example, add two repeated
        // passes. The max keeps a run without a fetch from subtracting one.
        m_conflicts += std::max(0, backend->fetches - 1);
        if (outcome.kind == SyncOutcome::Kind::failed) {
            // Four passes without agreement is allowed while others keep writing; nothing else.
            EXPECT_EQ(outcome.failure->kind(), SyncFailure::Case::conflict) << outcome.failure->errorDescription().toStdString();
        }
        // The written-back roots are captured again, as the store's change would make happen.
        const auto recaptured = device.local.capture(device.roots, device.name, false, nowOf(device));
        EXPECT_TRUE(recaptured.ok());
        m_log.observe(device.local);
        // A successful capture returns whether it changed the document. The result is read only
        // after ok(), as a failed capture has no value.
        const bool localChanged = recaptured.ok() && recaptured.value();
        // accept may also be called with data the device already has, so acceptance alone is no
        // change: the roots must differ from the copy taken at the start.
        return localChanged || m_store->revision != revisionBefore || !(m_store->document == storeBefore) ||
               (accepted && text(rootsBefore) != text(device.roots));
    }

    // One generator makes all choices, in the constructor, the edits and the hooks alike, so an
    // added or moved draw alters the rest of the run for each seed.
    QRandomGenerator m_rng;
    std::shared_ptr<MemoryStore> m_store;
    QList<SimDevice> m_devices;
    // True time in milliseconds, from which each device's clock is derived by its offset.
    qint64 m_now = 1'700'000'000'000;
    WriteLog m_log;
    int m_conflicts = 0;  // passes repeated because of a conflict or a local change
};

}  // namespace

TEST(SyncPropertyTest, MergeIsCommutativeAssociativeAndIdempotent)
{
    for (const quint32 seed : kSeeds) {
        std::printf("merge laws: seed %u\n", seed);
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        QRandomGenerator rng(seed);
        for (int i = 0; i < 400; ++i) {
            const SyncDocument a = randomDocument(rng);
            const SyncDocument b = randomDocument(rng);
            const SyncDocument c = randomDocument(rng);
            const SyncDocument ab = a.merged(b).value();
            ASSERT_EQ(ab, b.merged(a).value()) << i;
            // With clashing stamps among the three documents, a tie settled by position instead of
            // by content would give different results for the two groupings.
            ASSERT_EQ(ab.merged(c).value(), a.merged(b.merged(c).value()).value()) << i;
            ASSERT_EQ(a.merged(a).value(), a) << i;
            // Merging a document in a second time must change nothing; repeated exchanges of the
            // same data rely on this to come to rest.
            ASSERT_EQ(ab.merged(b).value(), ab) << i;
        }
    }
}

TEST(SyncPropertyTest, DevicesAgreeAndKeepEveryGreatestWrite)
{
    Simulation::Coverage total;
    for (const quint32 seed : kSeeds) {
        for (const int devices : {2, 3}) {
            std::printf("devices: seed %u, %d devices\n", seed, devices);
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << devices << " devices");
            Simulation simulation(seed, devices);
            simulation.run(150);
            simulation.settle();
            simulation.checkConverged();
            // Stops at the first failing run, so the seed and device count printed last are the
            // ones to replay.
            if (HasFailure())
                return;
            const auto c = simulation.coverage();
            total.records += c.records;
            total.tombstones += c.tombstones;
            total.conflicts += c.conflicts;
        }
    }
    std::printf("devices: %d records, %d tombstones, %d repeated passes\n", total.records, total.tombstones,
                total.conflicts);
    // The totals cover eight runs, four seeds with two device counts each. The limits fail the
    // test if changed odds leave hardly any deletions or conflicts.
    EXPECT_GT(total.tombstones, 10);
    EXPECT_GT(total.conflicts, 5);
}

TEST(SyncPropertyTest, DamagedDocumentsGiveAFailureNeverACrash)
{
    Simulation simulation(7, 2);
    simulation.run(60);
    simulation.settle();
    SyncDocument document;
    ASSERT_TRUE(document.capture(roots(R"({"todoItems":[{"id":"00000000-0000-4000-8000-000000000001","title":"a\u00e9\ud83d\ude00"}],
        "cs35Gradebook":{"standardStates":{"x":"working"}}})"), QStringLiteral("A"), false, atMillis(5)).ok());
    const QByteArray good = document.encoded().value();
    std::printf("damage: seed 99\n");
    QRandomGenerator rng(99);
    for (int i = 0; i < 2000; ++i) {
        QByteArray bad = good;
        if (i % 2 == 0) {
            // The new length lies between 0 and one less than the full size, so the text is always
            // cut, down to nothing at all.
            bad.truncate(rng.bounded(int(good.size())));
        } else {
            // One to three bytes are overwritten. A draw may hit a byte with its own value or
            // alter only text inside a string, so some of these documents still decode.
            for (int flips = 1 + rng.bounded(3); flips > 0; --flips)
                bad[rng.bounded(int(bad.size()))] = char(rng.bounded(256));
        }
        const auto decoded = SyncDocument::decode(bad, SyncDocument::kMaximumRemoteBytes);
        if (decoded.ok()) {
            // Whatever passes the checks must write again and read back the same.
            const auto again = decoded.value().encoded();
            ASSERT_TRUE(again.ok());
            const auto reread = SyncDocument::decode(again.value(), SyncDocument::kMaximumRemoteBytes);
            ASSERT_TRUE(reread.ok());
            EXPECT_EQ(reread.value(), decoded.value());
        }
    }
    // Nesting far past the limit, in a value and at the top.
    for (const QByteArray& deep : {QByteArray(R"({"formatVersion":1,"records":{"savedSchedule":{"created":{"device":"A","tick":1},"modified":{"device":"A","tick":1},"fields":{"value":{"stamp":{"device":"A","tick":1},"value":)") + QByteArray(400000, '[') + QByteArray(400000, ']') + "}}}}}",
                                   QByteArray(899000, '{')}) {
        // The first input nests 400000 arrays inside a field's value, the second opens 899000
        // braces and never closes them. A parser that recursed once per level without a limit
        // would exhaust the stack here; a normal failure is required.
        const auto decoded = SyncDocument::decode(deep, SyncDocument::kMaximumRemoteBytes);
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.failure().kind(), SyncFailure::Case::invalidData);
    }
}
