/*
 * Stores each account's records as JSON files and their assets as separate files in a folder tree
 * that several processes can use. Each call reads the signed-in file anew to find the account, so
 * a change of account takes effect at the next call. Fetches and saves then hold that account's
 * lock until they return. A save writes new asset files first, replaces the record's JSON next and
 * deletes the old assets last, so the stored record does not point to files still to be written.
 * The change tag in the JSON decides whether a save may proceed.
 */
#include "platform/cloudkit/folder_cloud_container.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

#include "platform/foundation/json_limits.h"
#include "platform/foundation/json_text.h"
#include "platform/foundation/regular_file.h"

namespace platform::cloudkit {

namespace {

// Account and record names become folder and file names: only plain ones are accepted.
bool plainName(const QString& name)
{
    // A slash is not in the set, so a name stays a single path component. The pattern alone would
    // accept "." and "..", which are therefore refused separately, and the lower bound refuses an
    // empty name.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_.-]{1,128}$"));
    return pattern.match(name).hasMatch() && name != QLatin1String(".") && name != QLatin1String("..");
}

QString signedInFile(const QString& root)
{
    return root + QStringLiteral("/signed-in");
}

// A missing file, an unreadable one and a name that is not plain all give the same answer: nobody
// is signed in.
std::optional<QString> signedInAccount(const QString& root)
{
    // Only a regular file is read: a FIFO or device in the folder must not hold up the sync.
    const FileRead read = readFile(signedInFile(root), FileRules{.maxBytes = 64 * 1024});
    if (!read.ok())
        return std::nullopt;
    // 256 bytes leave room for the longest plain name and some white space around it. A longer
    // name is still over 128 characters after the cut, so it is refused and not shortened into
    // another account's name. Trimming allows a final line break.
    const QString name = QString::fromUtf8(read.bytes.left(256)).trimmed();
    if (!plainName(name))
        return std::nullopt;
    return name;
}

CloudError error(int code, const QString& description)
{
    return CloudError{code, std::nullopt, description};
}

// Held for the length of one call; another process waits its turn. A lock left by a process that
// died is taken over after the stale time.
class AccountLock {
public:
    explicit AccountLock(const QString& folder) : m_lock(folder + QStringLiteral("/.lock"))
    {
        m_lock.setStaleLockTime(30000);
        // The folder must exist first because the lock file lies in it. The wait blocks the thread
        // for up to 10 seconds, after which locked() is false and the caller must give up. The
        // QLockFile member releases a held lock when this object is destroyed.
        m_locked = QDir().mkpath(folder) && m_lock.tryLock(10000);
    }
    bool locked() const { return m_locked; }

private:
    QLockFile m_lock;
    bool m_locked = false;
};

// The file is readable and writable by its owner only.
bool writeAtomically(const QString& path, const QByteArray& bytes)
{
    return saveWholeFile(path, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner).ok();
}

// The content of one record file. Each entry in fields is an object with one key, "asset",
// "string" or "int", which tells the value's type.
struct Meta {
    QString recordType;
    QString changeTag;
    QJsonObject fields;
};

// The result and the flag together tell three cases apart: no file gives false and nothing, a file
// that is too large, unreadable or malformed gives true and nothing, and a good one gives true and
// the content. Saving depends on the difference, so as not to take a damaged record for a new one.
std::optional<Meta> readMeta(const QString& path, bool* exists)
{
    const FileRead read = readFile(path, FileRules{.maxBytes = 1 << 20});
    *exists = read.problem != FileProblem::missing;
    if (!read.ok())
        return std::nullopt;
    const QByteArray& bytes = read.bytes;
    // Checked before parsing. A record as saved here nests three deep: the root, its fields and
    // one field's object.
    if (!jsonNestingWithin(bytes, 8))
        return std::nullopt;
    // Text that does not parse gives an empty object, which the type checks below then refuse.
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    if (!object.value(QLatin1String("recordType")).isString() || !object.value(QLatin1String("changeTag")).isString()
        || !object.value(QLatin1String("fields")).isObject())
        return std::nullopt;
    return Meta{object.value(QLatin1String("recordType")).toString(),
                object.value(QLatin1String("changeTag")).toString(),
                object.value(QLatin1String("fields")).toObject()};
}

}  // namespace

// The downloads folder is temporary and goes away with the container, so the asset paths of
// fetched records are valid only that long.
FolderCloudContainer::FolderCloudContainer(QString root)
    : m_root(std::move(root)), m_downloads(std::make_unique<QTemporaryDir>())
{
}

FolderCloudContainer::~FolderCloudContainer() = default;

QString FolderCloudContainer::defaultRoot(const QString& containerIdentifier)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/TamberPlan/cloudkit/")
           + containerIdentifier;
}

bool FolderCloudContainer::signIn(const QString& root, const QString& accountRecordName)
{
    // The name is checked first, so a refused one creates no folder and leaves the current account
    // signed in.
    return plainName(accountRecordName) && QDir().mkpath(root)
           && writeAtomically(signedInFile(root), accountRecordName.toUtf8());
}

bool FolderCloudContainer::signOut(const QString& root)
{
    // remove also fails when there is no file, so the second test makes signing out twice a
    // success. The account's records stay on disk.
    return QFile::remove(signedInFile(root)) || !QFile::exists(signedInFile(root));
}

QCoro::Task<CloudResult<AccountStatus>> FolderCloudContainer::accountStatus()
{
    co_return signedInAccount(m_root) ? AccountStatus::available : AccountStatus::noAccount;
}

QCoro::Task<CloudResult<QString>> FolderCloudContainer::userRecordName()
{
    const auto account = signedInAccount(m_root);
    if (!account)
        co_return error(error_code::notAuthenticated, QStringLiteral("nobody is signed in"));
    co_return *account;
}

QCoro::Task<CloudResult<CloudRecord>> FolderCloudContainer::fetchRecord(QString recordName)
{
    // Read once, so the whole call works in one account's folder even if another process signs in
    // meanwhile.
    const auto account = signedInAccount(m_root);
    if (!account)
        co_return error(error_code::notAuthenticated, QStringLiteral("nobody is signed in"));
    // A save refuses such a name, so no record can exist under it.
    if (!plainName(recordName))
        co_return error(error_code::unknownItem, QStringLiteral("no such record"));
    const QString folder = m_root + QStringLiteral("/accounts/") + *account;
    // Held until the coroutine returns. Nothing below is awaited, so the lock is not kept across a
    // suspension.
    AccountLock lock(folder);
    if (!lock.locked())
        co_return CloudError{error_code::zoneBusy, std::nullopt, QStringLiteral("the store is locked")};

    bool exists = false;
    const auto meta = readMeta(folder + QStringLiteral("/records/") + recordName + QStringLiteral(".json"), &exists);
    if (!exists)
        co_return error(error_code::unknownItem, QStringLiteral("no such record"));
    if (!meta)
        co_return error(error_code::internalError, QStringLiteral("the stored record is unreadable"));

    CloudRecord record{meta->recordType, recordName, meta->changeTag, {}};
    // An entry with none of the three known keys is left out of the returned record.
    for (auto it = meta->fields.begin(); it != meta->fields.end(); ++it) {
        const QJsonObject field = it.value().toObject();
        if (field.value(QLatin1String("asset")).isString()) {
            // An asset is named by the stored record: a name that is not plain could point outside
            // the account's folder.
            const QString asset = field.value(QLatin1String("asset")).toString();
            if (!plainName(asset))
                co_return error(error_code::internalError, QStringLiteral("the stored record is unreadable"));
            // The caller gets a copy: the stored file may be replaced by the next save. A copy that
            // cannot be made (the asset gone, or not a regular file) is a missing file to the caller.
            const QString copy = m_downloads->filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
            if (const FileRead stored = readFile(folder + QStringLiteral("/assets/") + asset, FileRules{}); stored.ok())
                writeAtomically(copy, stored.bytes);
            record.fields.insert(it.key(), CloudAsset{copy});
        } else if (field.value(QLatin1String("string")).isString()) {
            record.fields.insert(it.key(), field.value(QLatin1String("string")).toString());
        } else if (field.value(QLatin1String("int")).isDouble()) {
            // The number was stored as a JSON double, which holds integers exactly up to 2^53.
            record.fields.insert(it.key(), static_cast<qint64>(field.value(QLatin1String("int")).toDouble()));
        }
    }
    co_return record;
}

QCoro::Task<CloudResult<CloudRecord>> FolderCloudContainer::saveRecordIfUnchanged(CloudRecord record)
{
    const auto account = signedInAccount(m_root);
    if (!account)
        co_return error(error_code::notAuthenticated, QStringLiteral("nobody is signed in"));
    if (!plainName(record.recordName))
        co_return error(error_code::serverRejectedRequest, QStringLiteral("bad record name"));
    const QString folder = m_root + QStringLiteral("/accounts/") + *account;
    AccountLock lock(folder);
    if (!lock.locked())
        co_return CloudError{error_code::zoneBusy, std::nullopt, QStringLiteral("the store is locked")};

    const QString metaPath = folder + QStringLiteral("/records/") + record.recordName + QStringLiteral(".json");
    bool exists = false;
    const auto current = readMeta(metaPath, &exists);
    // A damaged record has no readable tag. Without this test it would look like a missing one,
    // and a caller without a tag would replace it.
    if (exists && !current)
        co_return error(error_code::internalError, QStringLiteral("the stored record is unreadable"));
    // Both sides empty means a creation. A stored tag against an empty or different one is a
    // conflict, and so is a caller's tag when the record is gone. The lock keeps the comparison
    // true until the new version is written.
    const std::optional<QString> storedTag = current ? std::optional<QString>(current->changeTag) : std::nullopt;
    if (storedTag != record.changeTag)
        co_return error(error_code::serverRecordChanged, QStringLiteral("the record changed"));

    // A random tag of 32 hexadecimal digits. It also begins the new asset names, so these files do
    // not overwrite the ones the current version refers to.
    const QString tag = QUuid::createUuid().toString(QUuid::Id128);
    if (!QDir().mkpath(folder + QStringLiteral("/records")) || !QDir().mkpath(folder + QStringLiteral("/assets")))
        co_return error(error_code::internalError, QStringLiteral("the store cannot be written"));

    QJsonObject fields;
    QStringList written;
    for (auto it = record.fields.cbegin(); it != record.fields.cend(); ++it) {
        if (const auto* asset = std::get_if<CloudAsset>(&it.value())) {
            const FileRead source = readFile(asset->filePath, FileRules{});
            if (!source.ok())
                co_return error(16, QStringLiteral("the asset file is missing"));  // asset file not found
            // The number of assets written so far keeps the names apart: the first is the tag
            // followed by "-0", the second by "-1". Such a name passes plainName, as fetchRecord
            // requires.
            const QString name = tag + QLatin1Char('-') + QString::number(written.size());
            if (!writeAtomically(folder + QStringLiteral("/assets/") + name, source.bytes))
                co_return error(error_code::internalError, QStringLiteral("the store cannot be written"));
            written.append(name);
            fields.insert(it.key(), QJsonObject{{QStringLiteral("asset"), name}});
        } else if (const auto* text = std::get_if<QString>(&it.value())) {
            fields.insert(it.key(), QJsonObject{{QStringLiteral("string"), *text}});
        } else {
            fields.insert(it.key(), QJsonObject{{QStringLiteral("int"), double(std::get<qint64>(it.value()))}});
        }
    }
    const QJsonObject meta{{QStringLiteral("recordType"), record.recordType},
                           {QStringLiteral("changeTag"), tag},
                           {QStringLiteral("fields"), fields}};
    const QByteArray metaBytes = escapeLeadingByteOrderMarks(QJsonDocument(meta).toJson(QJsonDocument::Compact));
    // This write is the step that makes the new version current. Until it succeeds the old JSON
    // and its assets stay in place, and if it fails the new asset files have no owner and are
    // removed.
    if (!writeAtomically(metaPath, metaBytes)) {
        for (const QString& name : written)
            QFile::remove(folder + QStringLiteral("/assets/") + name);
        co_return error(error_code::internalError, QStringLiteral("the store cannot be written"));
    }
    // The previous version's assets are unreferenced now; readers copy under the same lock.
    if (current) {
        // String and integer fields have no "asset" key and give an empty name, which plainName
        // refuses, so only real asset files are deleted. A failed deletion is ignored, since the
        // new version is already stored.
        for (const QJsonValue& field : current->fields) {
            const QString old = field.toObject().value(QLatin1String("asset")).toString();
            if (plainName(old))
                QFile::remove(folder + QStringLiteral("/assets/") + old);
        }
    }
    // The caller gets its own record back with its own asset paths. Only the tag is new, and the
    // next save must carry it.
    record.changeTag = tag;
    co_return record;
}

}  // namespace platform::cloudkit
