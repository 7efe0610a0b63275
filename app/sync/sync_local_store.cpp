/*
 * Keeps the sync document and the write-back journal as two files in one folder. A write has two
 * steps: prepare writes the bytes beside their place, then commitPrepared puts them there or
 * discardPrepared drops them; the write methods run prepare and commitPrepared in a row.
 * journalBytes builds the journal as a JSON object that holds the encoded document as a string
 * next to the settings texts, and readJournal takes it apart again. Failed writes come back as
 * messages for the user, while an unusable journal is simply reported as none.
 */
#include "sync/sync_local_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <limits>
#include <sys/stat.h>

#include "platform/foundation/json_limits.h"
#include "platform/foundation/json_text.h"
#include "platform/foundation/regular_file.h"

namespace {

// The device's own files, read whole (no size limit) and following a link as any file of the
// user's may be one; only a regular file is ever opened.
const platform::FileRules kFileRules{};

// The system's own text, when there is one, stands alone for a read that failed; the other
// problems get a text that names the path.
SyncFailure readFailure(const QString& path, platform::FileProblem problem, const QString& systemText)
{
    if (problem == platform::FileProblem::failed && !systemText.isEmpty())
        return SyncFailure::message(systemText);
    return SyncFailure::message(platform::fileProblemText(path, problem, systemText));
}

// Said on the sync page: the copy (or its journal) is not saved, the file and the system's cause.
SyncFailure writeFailure(const QString& detail)
{
    return SyncFailure::message(
        QCoreApplication::translate("SyncLocalStore", "The sync copy on this device couldn’t be saved. %1")
            .arg(detail));
}

SyncFailure writeFailure(const QString& path, platform::FileProblem problem, const QString& systemText)
{
    return writeFailure(platform::fileProblemText(path, problem, systemText));
}

}  // namespace

SyncLocalStore::SyncLocalStore(QString documentPath) : m_documentPath(std::move(documentPath)) {}

QString SyncLocalStore::journalPath() const
{
    // The name is fixed, so two stores whose documents share a folder would also share a journal.
    return QFileInfo(m_documentPath).absolutePath() + QStringLiteral("/write-back.json");
}

bool SyncLocalStore::documentExists() const
{
    return QFileInfo::exists(m_documentPath);
}

SyncResult<SyncDocument> SyncLocalStore::readDocument() const
{
    const platform::FileRead file = platform::readFile(m_documentPath, kFileRules);
    if (!file.ok())
        return readFailure(m_documentPath, file.problem, file.systemText);
    // The largest limit matches the uncapped encoding used for writing; a lower one could refuse a
    // copy that this class wrote itself.
    return SyncDocument::decode(file.bytes, std::numeric_limits<qint64>::max());
}

SyncResult<> SyncLocalStore::writeAtomically(const QString& path, const QByteArray& bytes)
{
    // No check is needed in between: a failure of prepare travels in its result, and
    // commitPrepared returns it.
    return commitPrepared(prepare(path, bytes));
}

SyncResult<> SyncLocalStore::writeDocument(const SyncDocument& document) const
{
    // Encoding comes before any file work, so a document that cannot be encoded leaves the stored
    // copy as it was.
    const auto bytes = document.encodedUncapped();
    if (!bytes)
        return bytes.failure();
    return writeDocument(bytes.value());
}

SyncResult<> SyncLocalStore::writeDocument(const QByteArray& encodedDocument) const
{
    return writeAtomically(m_documentPath, encodedDocument);
}

SyncResult<> SyncLocalStore::writeJournal(const Journal& journal) const
{
    const auto document = journal.document.encodedUncapped();
    if (!document)
        return document.failure();
    return writeJournal(document.value(), journal.texts);
}

SyncResult<> SyncLocalStore::writeJournal(const QByteArray& encodedDocument, const QHash<QString, QString>& texts) const
{
    return writeAtomically(journalPath(), journalBytes(encodedDocument, texts));
}

// For a caller that already holds the document's escaped form, which spares escaping it again.
SyncResult<> SyncLocalStore::writeJournal(const QByteArray& encodedDocument, const QByteArray& escapedDocument,
                                          const QHash<QString, QString>& texts) const
{
    return writeAtomically(journalPath(), journalBytes(encodedDocument, escapedDocument, texts));
}

// Leaves the file at `path` as it is. The result holds either a replacement to commit or discard,
// or the failure in `written` with an empty replacement.
SyncLocalStore::Prepared SyncLocalStore::prepare(const QString& path, const QByteArray& bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return {path,
                {},
                writeFailure(QCoreApplication::translate("SyncLocalStore", "The folder “%1” couldn’t be created.")
                                 .arg(QDir::toNativeSeparators(folder)))};
    // The folder is the user's alone; what the user allows (or took away) is left as it is.
    struct stat st {};
    const QByteArray native = QFile::encodeName(folder);
    // Only the rights of group and others are dropped: 0755 becomes 0700, and 0555 becomes 0500
    // without giving the user back the right to write. This comes before the temporary file is
    // made; if stat or chmod fails, the write still goes on.
    if (::stat(native.constData(), &st) == 0 && (st.st_mode & 077) != 0)
        ::chmod(native.constData(), st.st_mode & 0700);
    // The planner's data is the user's alone, also in the temporary file before the rename.
    platform::PreparedReplacement replacement = platform::prepareReplacement(path, bytes, kFileRules);
    if (!replacement.ok())
        return {path, {}, writeFailure(path, replacement.problem, replacement.systemText)};
    return {path, std::move(replacement), {}};
}

SyncResult<> SyncLocalStore::commitPrepared(const Prepared& prepared)
{
    // After a failed prepare there is no replacement to put in place, so its failure is passed on
    // first.
    if (!prepared.written)
        return prepared.written;
    const platform::FileWrite written = platform::commitReplacement(prepared.replacement);
    if (!written.ok())
        return writeFailure(prepared.path, written.problem, written.systemText);
    return {};
}

// The way out for a prepared write that will not be committed, so that its temporary file does not
// stay behind.
void SyncLocalStore::discardPrepared(const Prepared& prepared)
{
    platform::discardReplacement(prepared.replacement);
}

QByteArray SyncLocalStore::journalBytes(const QByteArray& encodedDocument, const QHash<QString, QString>& texts)
{
    QByteArray escaped;
    appendQtJsonStringContent(escaped, encodedDocument);
    return journalBytes(encodedDocument, escaped, texts);
}

// Both forms of the document must stand for the same bytes: the usual path writes only
// `escapedDocument`, the path for other keys only `encodedDocument`. Escaped forms come without
// their quotes. `escapedTexts` may cover some of the keys or none; a text missing there is escaped
// here, and one present there is written in place of the value in `texts`, so the two must agree.
QByteArray SyncLocalStore::journalBytes(const QByteArray& encodedDocument, const QByteArray& escapedDocument,
                                        const QHash<QString, QString>& texts,
                                        const QHash<QString, QByteArray>& escapedTexts)
{
    QStringList keys = texts.keys();
    const bool asciiKeys = std::all_of(keys.cbegin(), keys.cend(), [](const QString& key) {
        return std::all_of(key.cbegin(), key.cend(), [](QChar c) { return c.unicode() < 0x80; });
    });
    if (!asciiKeys) {
        // Qt's writer orders other keys by rules of its own: left to it.
        QJsonObject textObject;
        for (auto it = texts.begin(); it != texts.end(); ++it)
            textObject.insert(it.key(), it.value());
        QJsonObject root;
        root.insert(QStringLiteral("document"), QString::fromUtf8(encodedDocument));
        root.insert(QStringLiteral("texts"), textObject);
        return platform::escapeLeadingByteOrderMarks(QJsonDocument(root).toJson(QJsonDocument::Compact));
    }
    // Qt's writer puts an object's members in key order; "document" comes before "texts".
    std::sort(keys.begin(), keys.end());
    // Room for the longest escaping of every text (appendQtJsonString makes room for that much
    // before it writes): the journal, megabytes long with a long task list, is then never moved
    // as it grows. What is not written is never touched.
    qsizetype size = escapedDocument.size() + 64;
    for (const QString& key : std::as_const(keys)) {
        const auto escaped = escapedTexts.constFind(key);
        size += 6 * key.size() + (escaped != escapedTexts.cend() ? escaped->size() : 6 * texts.value(key).size()) + 8;
    }
    QByteArray out;
    out.reserve(size);
    out += "{\"document\":\"";
    out += escapedDocument;
    out += '"';
    out += ",\"texts\":{";
    bool first = true;
    for (const QString& key : std::as_const(keys)) {
        if (!first)
            out += ',';
        first = false;
        appendQtJsonString(out, key);
        out += ':';
        // The ready form is only the inside of a string, so the quotes are added here;
        // appendQtJsonString writes its own.
        if (const auto escaped = escapedTexts.constFind(key); escaped != escapedTexts.cend()) {
            out += '"';
            out += *escaped;
            out += '"';
        } else {
            appendQtJsonString(out, texts.value(key));
        }
    }
    out += "}}";
    return out;
}

// All or nothing: a missing file, broken JSON, a wrong type or a document that does not decode
// each give nullopt, so the caller does not get half a journal.
std::optional<SyncLocalStore::Journal> SyncLocalStore::readJournal() const
{
    const platform::FileRead file = platform::readFile(journalPath(), kFileRules);
    if (!file.ok())
        return std::nullopt;
    const QByteArray& bytes = file.bytes;
    // Checked on the raw bytes, before Qt's parser sees them.
    if (!platform::jsonNestingWithin(bytes))
        return std::nullopt;
    const QJsonDocument parsed = QJsonDocument::fromJson(bytes);
    if (!parsed.isObject())
        return std::nullopt;
    const QJsonObject root = parsed.object();
    const QJsonValue documentText = root.value(QStringLiteral("document"));
    const QJsonValue texts = root.value(QStringLiteral("texts"));
    if (!documentText.isString() || !texts.isObject())
        return std::nullopt;
    // The document was stored as a string, not as a nested object, so its own decoder gets back
    // the encoded text and applies its own checks.
    auto document = SyncDocument::decode(documentText.toString().toUtf8(), std::numeric_limits<qint64>::max());
    if (!document)
        return std::nullopt;
    Journal journal{std::move(document).value(), {}};
    const QJsonObject map = texts.toObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        // One text that is not a string rejects the whole journal, since leaving it out would pass
        // off an incomplete set of settings as complete.
        if (!it.value().isString())
            return std::nullopt;
        journal.texts.insert(it.key(), it.value().toString());
    }
    return journal;
}

// Touches only the journal; once it is gone, readJournal gives nullopt and the document can still
// be read.
bool SyncLocalStore::removeJournal() const
{
    return platform::removeFile(journalPath());
}
