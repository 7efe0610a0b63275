/*
 * Keeps the planner's sync document in one record of a cloud container, the text itself travelling
 * as a file asset. A fetch checks the build flag and account status, reads the record between two
 * looks at the account name, and remembers both record and account. A save relies on that memory:
 * it goes ahead only under the same account and with the revision of the remembered record, so a
 * fetch must come first. Container errors become user texts, retry delays or conflicts in one
 * mapping that both paths use.
 */
#include "sync/backends/cloudkit_sync_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "platform/cloudkit/folder_cloud_container.h"
#include "platform/foundation/regular_file.h"
#include "sync/backends/backend_common.h"

namespace ck = platform::cloudkit;

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("CloudKitSyncBackend", text);
}

QString capabilityText()
{
    return tr("This build needs the TamberPlan iCloud capability and container configured in Xcode. GitHub sync "
              "is available meanwhile.");
}

// Removes the save's temporary file however the save ends.
class RemoveOnExit {
public:
    // Only stores the path, so the guard can be set up before the file exists; removing a file
    // that was never written merely fails quietly.
    explicit RemoveOnExit(QString path) : m_path(std::move(path)) {}
    ~RemoveOnExit() { QFile::remove(m_path); }
    // A copy would delete the file at the end of its own life, perhaps while the upload still
    // reads it.
    RemoveOnExit(const RemoveOnExit&) = delete;
    RemoveOnExit& operator=(const RemoveOnExit&) = delete;

private:
    QString m_path;
};

}  // namespace

bool SyncBuildConfiguration::cloudKitSigningEnabled(const QVariant& value)
{
    // The type is checked first because QVariant would convert other values too: a number 1 is
    // refused here, as are the texts "true" and "1", while "yes" passes.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return value.toString().toUpper() == QLatin1String("YES");
    return false;
}

QVariant SyncBuildConfiguration::infoValue()
{
#if TAMBERPLAN_CLOUDKIT_SIGNING_ENABLED
    return QVariant(true);
#else
    // An invalid variant is neither Boolean nor text, so cloudKitSigningEnabled reads it as false
    // and every fetch or save ends with the capability text.
    return QVariant();
#endif
}

SyncFailure CloudKitSyncBackend::userFacing(const ck::CloudError& error)
{
    switch (error.code) {
    case ck::error_code::networkUnavailable:
    case ck::error_code::networkFailure:
        return SyncFailure::message(
            tr("iCloud cannot connect. Changes are saved locally and will retry while the app is open."));
    case ck::error_code::badContainer:
    case ck::error_code::missingEntitlement:
        return SyncFailure::message(capabilityText());
    case ck::error_code::serviceUnavailable:
    case ck::error_code::requestRateLimited:
    case ck::error_code::zoneBusy:
        // No suggestion counts as 60 seconds, and retryDelay bounds the rest: 5 becomes 60, 300
        // stays 300, and 200000 is cut to 86400.
        return SyncFailure::retryLater(tr("iCloud is busy. Changes are saved locally; try again later."),
                                       sync_backend::retryDelay(error.retryAfterSeconds.value_or(60)));
    case ck::error_code::notAuthenticated:
        return SyncFailure::message(tr("Sign in to iCloud, then try Sync now. Local changes are safe."));
    case ck::error_code::serverRecordChanged:
        // The stored record changed after this backend last read it; reported as a conflict, the
        // same answer save gives when its own revision check fails.
        return SyncFailure::conflict();
    case ck::error_code::quotaExceeded:
        return SyncFailure::message(tr("Your iCloud storage is full. Changes remain saved on this device. Free up "
                                       "space or switch to GitHub sync."));
    default:
        break;
    }
    return SyncFailure::message(
        tr("iCloud sync could not finish. Changes are saved locally. Try again later (code %1).")
            .arg(QString::number(error.code)));
}

CloudKitSyncBackend::CloudKitSyncBackend()
    : CloudKitSyncBackend(
          [](const QString& identifier) {
              return std::make_shared<ck::FolderCloudContainer>(ck::FolderCloudContainer::defaultRoot(identifier));
          },
          SyncBuildConfiguration::infoValue())
{
}

CloudKitSyncBackend::CloudKitSyncBackend(ContainerFactory factory, QVariant buildFlag, QString temporaryDirectory)
    : m_factory(std::move(factory)),
      m_buildFlag(std::move(buildFlag)),
      m_temporaryDirectory(temporaryDirectory.isEmpty() ? QDir::tempPath() : std::move(temporaryDirectory))
{
}

QCoro::Task<SyncResult<std::shared_ptr<ck::CloudContainer>>> CloudKitSyncBackend::signedInContainer()
{
    // Checked before the factory runs, so a build without the capability never creates a
    // container.
    if (!SyncBuildConfiguration::cloudKitSigningEnabled(m_buildFlag))
        co_return SyncFailure::message(capabilityText());
    // Made once and then reused by later fetches and saves.
    if (!m_container)
        m_container = m_factory(QString::fromLatin1(kContainerIdentifier));
    std::shared_ptr<ck::CloudContainer> container = m_container;
    const auto status = co_await container->accountStatus();
    if (!status)
        co_return userFacing(status.error());
    if (status.value() != ck::AccountStatus::available)
        co_return SyncFailure::message(tr("iCloud is unavailable. Check your iCloud account and try again."));
    co_return container;
}

QCoro::Task<SyncResult<SyncRemote>> CloudKitSyncBackend::fetch()
{
    const auto signedIn = co_await signedInContainer();
    if (!signedIn)
        co_return signedIn.failure();
    const std::shared_ptr<ck::CloudContainer> container = signedIn.value();

    const auto account = co_await container->userRecordName();
    if (!account)
        co_return userFacing(account.error());
    m_accountID = account.value();

    const auto fetched = co_await container->fetchRecord(QString::fromLatin1(kRecordName));
    if (fetched) {
        m_record = fetched.value();
    } else if (fetched.error().code == ck::error_code::unknownItem) {
        // No record yet is a normal first sync, not an error. Forgetting the earlier record leaves
        // no held tag, so a save with an empty revision can create one.
        m_record.reset();
    } else {
        co_return userFacing(fetched.error());
    }

    // Read the account again: a switch while the record was being read would hand one account's
    // data to another.
    const auto again = co_await container->userRecordName();
    if (!again)
        co_return userFacing(again.error());
    if (again.value() != account.value())
        co_return SyncFailure::accountChanged();

    if (!m_record)
        co_return SyncRemote{SyncDocument(), std::nullopt, account.value()};

    const auto field = m_record->fields.constFind(QString::fromLatin1(kAssetField));
    // A missing field and a field of another type both give null here, and both are reported as
    // invalid data. The pointer reaches into m_record, which nothing below changes.
    const auto* asset = field == m_record->fields.cend() ? nullptr : std::get_if<ck::CloudAsset>(&field.value());
    if (!asset || asset->filePath.isEmpty())
        co_return SyncFailure::invalidData();
    const QFileInfo info(asset->filePath);
    // Refuses an oversized file before reading any of it; a file that does not exist passes on to
    // the open below, which fails as invalid data.
    if (info.exists() && info.size() > SyncDocument::kMaximumRemoteBytes)
        co_return SyncFailure::tooLarge();
    QFile file(asset->filePath);
    if (!file.open(QIODevice::ReadOnly))
        co_return SyncFailure::invalidData();
    // One byte past the cap is enough for the reader to refuse a file that grew meanwhile.
    const QByteArray bytes = file.read(SyncDocument::kMaximumRemoteBytes + 1);
    auto document = SyncDocument::decode(bytes, SyncDocument::kMaximumRemoteBytes);
    if (!document)
        co_return document.failure();
    co_return SyncRemote{std::move(document).value(), m_record->changeTag, account.value()};
}

QCoro::Task<SyncResult<>> CloudKitSyncBackend::save(SyncDocument document, std::optional<QString> revision)
{
    const QString temporaryFile = QDir(m_temporaryDirectory)
                                      .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".json"));
    // Lives in the coroutine's frame, so the file outlasts the awaited upload and goes on each
    // return, early ones included.
    const RemoveOnExit cleanup(temporaryFile);

    if (m_cancel.isCancelled())
        co_return sync_backend::cancelledFailure();
    const auto signedIn = co_await signedInContainer();
    if (!signedIn)
        co_return signedIn.failure();
    const std::shared_ptr<ck::CloudContainer> container = signedIn.value();
    const auto account = co_await container->userRecordName();
    if (!account)
        co_return userFacing(account.error());
    // Without an earlier fetch there is no remembered account, and the save is refused just as
    // after a switch of accounts.
    if (!m_accountID || *m_accountID != account.value())
        co_return SyncFailure::accountChanged();
    if (m_cancel.isCancelled())
        co_return sync_backend::cancelledFailure();

    // Two empty values match, which is how a first save passes. A held tag "a" against revision
    // "b", or against none, is a conflict found before anything is written.
    const std::optional<QString> held = m_record ? m_record->changeTag : std::nullopt;
    if (held != revision)
        co_return SyncFailure::conflict();

    // Starting from a copy keeps the record's other fields and its change tag, and leaves m_record
    // as it was should the save fail.
    ck::CloudRecord record =
        m_record ? *m_record : ck::CloudRecord{QString::fromLatin1(kRecordType), QString::fromLatin1(kRecordName), {}, {}};
    const auto encoded = document.encoded();
    if (!encoded)
        co_return encoded.failure();
    // Readable by this user only: the file holds the whole planner.
    if (!platform::saveWholeFile(temporaryFile, encoded.value(), QFileDevice::ReadOwner | QFileDevice::WriteOwner).ok())
        co_return SyncFailure::message(
            tr("The sync file could not be written for iCloud. Changes are saved locally; try again later."));
    record.fields.insert(QString::fromLatin1(kAssetField), ck::CloudAsset{temporaryFile});

    const auto saved = co_await container->saveRecordIfUnchanged(record);
    if (!saved)
        co_return userFacing(saved.error());
    // Taken over before the cancel check: the write has already happened, so even a save reported
    // as cancelled must leave the held tag matching the stored record.
    m_record = saved.value();
    if (m_cancel.isCancelled())
        co_return sync_backend::cancelledFailure();
    co_return SyncResult<>();
}
