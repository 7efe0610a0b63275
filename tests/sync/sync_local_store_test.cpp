#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "catalog/record_json.h"
#include "sync/model/sync_document.h"
#include "sync/model/sync_json.h"
#include "sync/sync_local_store.h"
#include "support/hostile_files.h"

namespace {

// Texts that reach every escape: quotation marks, reverse solidi, solidi, control characters,
// DEL, Latin-1 and other BMP characters, surrogate pairs and, with `lone`, surrogates alone.
QString awkwardText(QRandomGenerator& rng, bool lone)
{
    static const char16_t pool[] = {u'a', u'Z', u'0', u' ', u'"', u'\\', u'/', u'\n', u'\r', u'\t', u'\b', u'\f',
                                    0x01, 0x1F, 0x7F, 0xE9, 0x2019, 0xFFFD, 0xE000, 0xFFFF};
    QString text;
    const int length = rng.bounded(0, 24);
    for (int i = 0; i < length; ++i) {
        switch (rng.bounded(6)) {
        case 0:
            text += QChar(0xD83D);
            text += QChar(0xDE00 + rng.bounded(0x40));
            break;
        case 1:
            if (lone) {
                text += QChar(char16_t(rng.bounded(2) ? 0xD800 + rng.bounded(0x400) : 0xDC00 + rng.bounded(0x400)));
                break;
            }
            [[fallthrough]];
        default:
            text += QChar(pool[rng.bounded(int(std::size(pool)))]);
        }
    }
    return text;
}

// The journal as Qt's JSON writer made it, which is what its reader has always been given.
QByteArray qtJournal(const QByteArray& document, const QHash<QString, QString>& texts)
{
    QJsonObject textObject;
    for (auto it = texts.begin(); it != texts.end(); ++it)
        textObject.insert(it.key(), it.value());
    QJsonObject root;
    root.insert(QStringLiteral("document"), QString::fromUtf8(document));
    root.insert(QStringLiteral("texts"), textObject);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

}  // namespace

TEST(SyncLocalStoreTest, JournalIsByteForByteWhatQtsWriterWroteAndReadsBack)
{
    QRandomGenerator rng(32);
    QTemporaryDir dir;
    const SyncLocalStore store(dir.filePath(QStringLiteral("TamberPlanSync/document.json")));
    for (int round = 0; round < 200; ++round) {
        SyncDocument document;
        SyncRecord record;
        record.created = {1, awkwardText(rng, round % 2)};
        record.modified = {2, QStringLiteral("B")};
        record.fields.emplace(QStringLiteral("value"), SyncField{SyncJSON::string(awkwardText(rng, round % 2)), {2, "B"}});
        document.records.emplace(QStringLiteral("savedSchedule"), record);
        const QByteArray encoded = document.encodedUncapped().value();
        QHash<QString, QString> texts;
        for (const char* key : {"todoItems", "savedSchedule", "todoTags", "cs35Gradebook", "classTimeExclusions"})
            texts.insert(QString::fromLatin1(key), awkwardText(rng, true));
        if (round == 0)
            texts.clear();

        const QByteArray bytes = SyncLocalStore::journalBytes(encoded, texts);
        ASSERT_EQ(bytes, qtJournal(encoded, texts)) << "round " << round;
        if (round % 20 != 0)
            continue;
        ASSERT_TRUE(store.writeJournal(encoded, texts));
        const auto read = store.readJournal();
        ASSERT_TRUE(read.has_value()) << "round " << round;
        EXPECT_EQ(read->document, document);
        // The reader turns a lone surrogate into the replacement character, as it always did.
        EXPECT_EQ(read->texts.keys().size(), texts.size());
    }
}

// The journal built from the escaped texts that the encoder keeps for unchanged records is the
// same bytes as escaping the whole document, through rounds in which some records change, some
// go and some come, with every escape (and lone surrogates) in keys, devices and values.
TEST(SyncLocalStoreTest, JournalFromKeptEscapedRecordTextsIsTheSameBytes)
{
    QRandomGenerator rng(3232);
    SyncRecordTexts kept;
    SyncDocument document;
    for (int round = 0; round < 120; ++round) {
        // Change, add or remove a few records; the rest stay as they were.
        for (int change = 0; change < 3; ++change) {
            const QString key = QStringLiteral("todoItems/items/%1").arg(rng.bounded(12)) + awkwardText(rng, round % 3 == 0);
            if (rng.bounded(4) == 0) {
                document.records.erase(key);
                continue;
            }
            SyncRecord record;
            record.created = {1, awkwardText(rng, round % 2)};
            record.modified = {2 + round, QStringLiteral("B")};
            record.fields.emplace(QStringLiteral("title"),
                                  SyncField{SyncJSON::string(awkwardText(rng, round % 2)), {2 + round, QStringLiteral("B")}});
            document.records.insert_or_assign(key, record);
        }
        QByteArray escaped = "stale";
        const auto encoded = document.encodedUncapped(kept, escaped);
        ASSERT_TRUE(encoded.ok());
        ASSERT_EQ(encoded.value(), document.encodedUncapped().value()) << "round " << round;
        QHash<QString, QString> texts;
        texts.insert(QStringLiteral("todoItems"), awkwardText(rng, true));
        texts.insert(QStringLiteral("savedSchedule"), awkwardText(rng, false));
        const QByteArray bytes = SyncLocalStore::journalBytes(encoded.value(), escaped, texts);
        ASSERT_EQ(bytes, qtJournal(encoded.value(), texts)) << "round " << round;
        ASSERT_EQ(bytes, SyncLocalStore::journalBytes(encoded.value(), texts)) << "round " << round;
    }
}

TEST(SyncJsonTest, StringsAreTheRecordWritersAndLoneSurrogatesBecomeEscapes)
{
    QRandomGenerator rng(35);
    for (int round = 0; round < 500; ++round) {
        const QString text = awkwardText(rng, false);
        QString written;
        writeSyncString(written, text);
        ASSERT_EQ(written, recordjson::quoted(text)) << "round " << round;
    }
    QString written;
    writeSyncString(written, QStringLiteral("a") + QChar(0xD800) + QStringLiteral("/") + QChar(0xDFFF) + QChar(0x1));
    EXPECT_EQ(written, QStringLiteral("\"a\\ud800\\/\\udfff\\u0001\""));
}

// The local document and the journal against what may be found in their place: only a regular
// file is opened (a link is followed, any size is read), and a FIFO or a folder fails the read or
// the write and stays where it is.
TEST(SyncLocalStoreTest, OnlyRegularFilesAreReadOrReplaced)
{
    SyncDocument document;
    testsupport::expectEveryHostileFileHandled(
        {"the sync document", -1, false, false,
         [&](const QString& path) {
             const SyncLocalStore store(path);
             ASSERT_TRUE(store.documentExists());
             // As the coordinator does: only what was read is written again.
             const auto read = store.readDocument();
             if (read) {
                 EXPECT_TRUE(store.writeDocument(read.value()));
             } else {
                 EXPECT_FALSE(read.failure().errorDescription().isEmpty());
             }
         }},
        QStringLiteral("tamberplan-sync.json"));
    testsupport::expectEveryHostileFileHandled(
        {"the write-back journal", -1, false, false,
         [&](const QString& path) {
             const SyncLocalStore store(QFileInfo(path).path() + QStringLiteral("/tamberplan-sync.json"));
             ASSERT_EQ(store.journalPath(), path);
             // As a start does (an unreadable journal is dropped), then an exchange.
             if (!store.readJournal())
                 store.removeJournal();
             if (store.writeJournal({document, {{QStringLiteral("k"), QStringLiteral("v")}}})) {
                 EXPECT_TRUE(store.readJournal());
             }
             store.removeJournal();
         }},
        QStringLiteral("write-back.json"));
}
