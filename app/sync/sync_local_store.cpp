#include "sync/sync_local_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <limits>

#include "platform/foundation/json_limits.h"

namespace {

SyncFailure fileFailure(const QString& systemText)
{
    return SyncFailure::message(systemText.isEmpty()
                                    ? QCoreApplication::translate("SyncLocalStore", "The file couldn’t be saved.")
                                    : systemText);
}

}  // namespace

SyncLocalStore::SyncLocalStore(QString documentPath) : m_documentPath(std::move(documentPath)) {}

QString SyncLocalStore::journalPath() const
{
    return QFileInfo(m_documentPath).absolutePath() + QStringLiteral("/write-back.json");
}

bool SyncLocalStore::documentExists() const
{
    return QFileInfo::exists(m_documentPath);
}

SyncResult<SyncDocument> SyncLocalStore::readDocument() const
{
    QFile file(m_documentPath);
    if (!file.open(QIODevice::ReadOnly))
        return fileFailure(file.errorString());
    return SyncDocument::decode(file.readAll(), std::numeric_limits<qint64>::max());
}

SyncResult<> SyncLocalStore::writeAtomically(const QString& path, const QByteArray& bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fileFailure(QCoreApplication::translate("SyncLocalStore", "The folder “%1” couldn’t be created.")
                               .arg(QDir::toNativeSeparators(folder)));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fileFailure(file.errorString());
    // The planner's data is the user's alone, also in the temporary file before the rename.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size()) {
        const QString text = file.errorString();
        file.cancelWriting();
        return fileFailure(text);
    }
    if (!file.commit())
        return fileFailure(file.errorString());
    return {};
}

SyncResult<> SyncLocalStore::writeDocument(const SyncDocument& document) const
{
    const auto bytes = document.encodedUncapped();
    if (!bytes)
        return bytes.failure();
    return writeAtomically(m_documentPath, bytes.value());
}

SyncResult<> SyncLocalStore::writeJournal(const Journal& journal) const
{
    const auto document = journal.document.encodedUncapped();
    if (!document)
        return document.failure();
    QJsonObject texts;
    for (auto it = journal.texts.begin(); it != journal.texts.end(); ++it)
        texts.insert(it.key(), it.value());
    QJsonObject root;
    root.insert(QStringLiteral("document"), QString::fromUtf8(document.value()));
    root.insert(QStringLiteral("texts"), texts);
    return writeAtomically(journalPath(), QJsonDocument(root).toJson(QJsonDocument::Compact));
}

std::optional<SyncLocalStore::Journal> SyncLocalStore::readJournal() const
{
    QFile file(journalPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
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
    auto document = SyncDocument::decode(documentText.toString().toUtf8(), std::numeric_limits<qint64>::max());
    if (!document)
        return std::nullopt;
    Journal journal{std::move(document).value(), {}};
    const QJsonObject map = texts.toObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        journal.texts.insert(it.key(), it.value().toString());
    }
    return journal;
}

bool SyncLocalStore::removeJournal() const
{
    return !QFileInfo::exists(journalPath()) || QFile::remove(journalPath());
}
