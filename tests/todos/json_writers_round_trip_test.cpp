// Every JSON writer of ours against the reader that reads its output back, with the texts Qt's
// reader does not give back unless they are written with care: a leading U+FEFF (dropped when
// written raw), surrogates without their other half (no UTF-8 form), NUL, and the line and
// paragraph separators.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "catalog/record_json.h"
#include "catalog/time_exclusion.h"
#include "catalog/todo_item.h"
#include "catalog/todo_tag.h"
#include "grades/model/grade_score_entry.h"
#include "platform/cloudkit/folder_cloud_container.h"
#include "platform/defaults/user_defaults.h"
#include "platform/notifications/pending_store.h"
#include "platform/widgetkit/class_progress_snapshot.h"
#include "support/await_task.h"
#include "sync/backends/github_sync_backend.h"
#include "sync/model/sync_document.h"
#include "sync/sync_local_store.h"
#include "todos/model/todo_export_builder.h"
#include "todos/model/todo_import_builder.h"

namespace {

// Builds a string from UTF-16 code units, so it can hold half a surrogate pair or a NUL. Appending
// one QChar at a time keeps a NUL as an ordinary character instead of an end mark.
QString units(std::initializer_list<char16_t> codes)
{
    QString out;
    for (const char16_t c : codes)
        out += QChar(c);
    return out;
}

// Each text both alone and inside a longer one where the position matters.
QStringList awkwardTexts()
{
    return {
        units({0xFEFF}) + QStringLiteral("Read"),
        units({0xFEFF}),
        units({0xFEFF, 0xFEFF}),
        QStringLiteral("a") + units({0xD800}) + QStringLiteral("b"),
        units({0xDC00}),
        units({0xFEFF, 0xD83D}),
        units({0xDE00, 0xD83D}),
        QStringLiteral("x") + units({0x0000}) + QStringLiteral("y"),
        units({0x0000}),
        QStringLiteral("p") + units({0x2028}) + QStringLiteral("q") + units({0x2029}),
        units({0x2028}) + QStringLiteral("Read"),
        QStringLiteral("\"") + units({0xFEFF}),  // not at the start: stays as it is
        QStringLiteral("a/b\\c\"d\n\t") + units({0x01, 0x1F, 0x7F}) + QStringLiteral("\U0001F600 x")
            + units({0xFEFF}),
    };
}

// What a writer and its reader give back for one text, in each place the writer puts it.
using RoundTrip = std::function<QStringList(const QString& text)>;

// One case of the test below. When writing or reading fails, the function returns fewer texts than
// places, often none, so a failure shows up as a wrong count.
struct Writer {
    const char* name;
    int places;  // how many times the text comes back
    RoundTrip roundTrip;
};

// All cases share one folder, and each one runs once for every text. Files with a fixed name are
// therefore written again for the next text, and a case must not depend on finding the folder
// empty.
QList<Writer> writers(const QString& folder)
{
    // The functions below copy this helper, and it copies the folder, so they stay valid after
    // writers() has returned.
    const auto path = [folder](const QString& name) {return folder + u'/' + name;};
    const auto settings = [path](const char* name) {return path(QString::fromLatin1(name) + ".ini");};
    return {
        {"stored to-dos", 2,
            [=](const QString& text) {
                TodoItem item;
                item.title = text;
                item.tags = {text};
                {
                    // The inner scope ends this store before a second one opens the same file, so
                    // the text read back has to come through the file and not from the first
                    // store's memory.
                    platform::UserDefaults store(settings("todos"));
                    TodoItem::store(store, QStringLiteral("todoItems"), {item});
                }
                const platform::UserDefaults again(settings("todos"));
                const QList<TodoItem> read = TodoItem::decode(again.string(QStringLiteral("todoItems")));
                // If the item survives but its tag is lost, value(0) gives an empty string: the
                // count is still 2 and the comparison of texts fails instead.
                return read.isEmpty() ? QStringList() : QStringList{read[0].title, read[0].tags.value(0)};
            }},
        {"stored tags and blocked times", 2,
            [=](const QString& text) {
                // Starts from a ready-made period and replaces only its label, so the other parts
                // hold usable values.
                TimeExclusion blocked = TimeExclusion::defaultSleepPeriods().first();
                blocked.label = text;
                {
                    platform::UserDefaults store(settings("lists"));
                    TodoTag::store(
                        store, QStringLiteral("todoTags"), {TodoTag{QUuid::createUuid(), text, {}}});
                    TimeExclusion::store(store, QStringLiteral("timeExclusions"), {blocked});
                }
                const platform::UserDefaults again(settings("lists"));
                const QList<TodoTag> tags = TodoTag::decode(again.string(QStringLiteral("todoTags")));
                const QList<TimeExclusion> times
                    = TimeExclusion::decode(again.string(QStringLiteral("timeExclusions")));
                // The label is optional, so a missing one comes back as a marker that can be told
                // apart from an empty label.
                return QStringList{tags.value(0).name,
                    times.value(0).label.value_or(QStringLiteral("<none>"))};
            }},
        {"grade entry", 1,
            [](const QString& text) {
                // The entry as written; the gradebook's clean-up, which trims names, is not the writer's.
                const auto object
                    = recordjson::parseObject(GradeScoreEntry::make(text, 90).encode().value_or(QString()));
                // A failed encode passes an empty string to the parser, and an object that cannot
                // be parsed gives no entry, so either failure ends as an empty list.
                const auto read = object ? GradeScoreEntry::fromJson(*object) : std::nullopt;
                return read ? QStringList{read->name} : QStringList();
            }},
        {"sync value", 2,
            [](const QString& text) {
                // The text is used twice, as the member's key and as a string in an array below
                // it, because keys and values both have to be escaped.
                const SyncJSON value
                    = SyncJSON::object({{text, SyncJSON::array({SyncJSON::string(text)})}});
                const auto read = SyncJSON::parse(value.jsonString().value_or(QString()).toUtf8());
                if (!read || read->toObject().empty())
                    return QStringList();
                const auto& [key, member] = *read->toObject().begin();
                return QStringList{key, member.toArray().value(0).toString()};
            }},
        {"sync document and write-back journal", 6,
            [=](const QString& text) {
                SyncDocument document;
                SyncRecord record;
                record.created = record.modified = {1, text};
                record.fields.emplace(text, SyncField{SyncJSON::string(text), {1, QStringLiteral("A")}});
                document.records.emplace(QStringLiteral("savedSchedule"), record);
                const SyncLocalStore store(path(QStringLiteral("sync/document.json")));
                QStringList out;
                // The document's part goes through memory only, while the journal's part below
                // goes through the store's files.
                const auto decoded
                    = SyncDocument::decode(document.encoded().value(), SyncDocument::kMaximumRemoteBytes);
                if (!decoded)
                    return out;
                const SyncRecord& read = decoded.value().records.at(QStringLiteral("savedSchedule"));
                out << read.created.device << read.fields.begin()->first
                    << read.fields.begin()->second.value->toString();
                // A key that is ASCII takes the journal writer's own way, any other key Qt's writer.
                if (!store.writeJournal(document.encodedUncapped().value(),
                        {{text, text}, {QStringLiteral("todoItems"), text}}))
                    return out;
                const auto journal = store.readJournal();
                if (!journal)
                    return out;
                // The key is checked by looking it up: found, the text itself is returned; changed
                // on the way, a marker that matches none of the texts.
                out << (journal->texts.contains(text) ? text : QStringLiteral("<lost key>"));
                out << journal->texts.value(text) << journal->texts.value(QStringLiteral("todoItems"));
                return out;
            }},
        {"to-do export", 3,
            [](const QString& text) {
                TodoExportRecord record;
                record.id = QStringLiteral("6F1C9C8E-2B7A-4E8B-9C51-0D3E5A7B8C9D");
                record.title = text;
                record.courseTitle = text;
                record.tags = QStringList{text};
                // The bytes of the export go straight into the importer, so this covers the pair
                // that users rely on when they move a file between devices.
                const auto read = TodoImportBuilder::exportRecords(TodoExportBuilder::jsonData({record}));
                if (!read || read->isEmpty())
                    return QStringList();
                // A missing course title or tag list becomes an empty string, which keeps the
                // count at 3 and lets the comparison show which place was lost.
                return QStringList{read->first().title, read->first().courseTitle.value_or(QString()),
                    read->first().tags.value_or(QStringList()).value(0)};
            }},
        {"widget snapshot", 6,
            [](const QString& text) {
                const QDateTime day(QDate(2026, 9, 7), QTime(0, 0), Qt::UTC);
                // Every string of the meeting is the same text, while times and numbers are plain
                // values. One field left out of the encoding is therefore noticed when the six
                // strings are compared.
                platform::widgetkit::ClassProgressSnapshot snapshot{day, 1,
                    {{text, text, text, text, text, 2, 600, 675, day, day, text}}};
                const auto read = platform::widgetkit::decodeClassProgressSnapshot(
                    platform::widgetkit::encodeClassProgressSnapshot(snapshot).value_or(QByteArray()));
                if (!read || read->meetings.isEmpty())
                    return QStringList();
                const auto& m = read->meetings.first();
                return QStringList{m.id, m.courseCode, m.courseTitle, m.location, m.instructor, m.accent};
            }},
        {"notification store and delivered log", 5,
            [=](const QString& text) {
                const QDateTime at(QDate(2026, 9, 7), QTime(9, 45), Qt::UTC);
                // The entry carries the text as identifier, title and body, and the authorization
                // passed to encode() carries it once more. The delivered log adds the fifth place.
                const platform::PendingEntry entry {
                    {text, {text, text, true}, platform::TimeIntervalTrigger{60}}, at
                };
                const auto read
                    = platform::PendingStore::decode(platform::PendingStore::encode(text, {entry}));
                QStringList out{read.authorization};
                if (!read.entries.isEmpty())
                    out << read.entries[0].request.identifier << read.entries[0].request.content.title
                        << read.entries[0].request.content.body;
                const QString log = path(QStringLiteral("delivered.json"));
                // A log that cannot be written adds nothing, so the list stops at four and the
                // count check reports it.
                if (platform::DeliveredLog::write(log, {{text, at}}))
                    out << platform::DeliveredLog::read(log).value(0).identifier;
                return out;
            }},
        {"cloud record", 2,
            [=](const QString& text) {
                const QString root = path(QStringLiteral("cloud"));
                // Signs in to the folder before the container is created on it, so the account is
                // there when the record is saved.
                platform::cloudkit::FolderCloudContainer::signIn(root, QStringLiteral("_alice"));
                platform::cloudkit::FolderCloudContainer cloud(root);
                // The folder is shared by all texts, so the record's name is derived from the
                // text's hash. With one fixed name, a conditional save for the second text would
                // meet the record left by the first.
                const QString name = QStringLiteral("record-%1").arg(qHash(text));
                const auto saved = testsupport::awaitTask(cloud.saveRecordIfUnchanged(
                    {QStringLiteral("PlannerSync"), name, std::nullopt, {{text, text}}}));
                const auto read = testsupport::awaitTask(cloud.fetchRecord(name));
                if (!saved.ok() || !read.ok() || read.value().fields.isEmpty())
                    return QStringList();
                const auto field = read.value().fields.constBegin();
                // A field that comes back as another type than a string gives an empty text, which
                // fails the comparison instead of throwing.
                const auto* value = std::get_if<QString>(&field.value());
                return QStringList{field.key(), value ? *value : QString()};
            }},
        {"GitHub configuration", 2,
            [](const QString& text) {
                // Owner and repository both hold the text, and the JSON goes directly from writer
                // to reader without a file.
                const auto read
                    = GitHubSyncConfiguration::fromJson(GitHubSyncConfiguration{text, text}.toJson());
                return read ? QStringList{read->owner, read->repository} : QStringList();
            }},
    };
}

// Makes a text printable and comparable: U+FEFF before "Read" becomes "<feff>Read", a NUL becomes
// "<0>", and an emoji is shown as its two halves, "<d83d><de00>". Converting directly to UTF-8
// would replace half a pair with a substitute, so different broken texts could look equal.
std::string visible(const QString& text)
{
    QString out;
    for (const QChar c : text)
        out += c.unicode() >= 0x20 && c.unicode() < 0x7F ? QString(c)
                                                         : QStringLiteral("<%1>").arg(c.unicode(), 0, 16);
    return out.toStdString();
}

}  // namespace

TEST(JsonWritersRoundTrip, EveryWriterGivesBackEveryText)
{
    // Removed with everything in it when the test ends, so no case leaves files behind.
    QTemporaryDir dir;
    for (const Writer& writer : writers(dir.path())) {
        for (const QString& text : awkwardTexts()) {
            // Adds the writer and the readable text to each failure below, since a bare mismatch
            // would not tell which of the many combinations it came from.
            SCOPED_TRACE(std::string(writer.name) + ": " + visible(text));
            const QStringList read = writer.roundTrip(text);
            // Needed besides the loop, which would pass without a single comparison if a failed
            // writer returned an empty list. It is an EXPECT, so the remaining texts and writers
            // still run.
            EXPECT_EQ(read.size(), writer.places) << visible(read.join(u'|'));
            for (const QString& back : read)
                EXPECT_EQ(visible(back), visible(text));
        }
    }
}
