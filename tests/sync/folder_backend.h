#pragma once
// A cloud copy kept in a folder that several processes share: the document and a revision
// counter, each replaced atomically. A save against a stale revision is a conflict.
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "sync/model/sync_exchange.h"

namespace synctest {

class FolderBackend final : public SyncBackend {
public:
    explicit FolderBackend(QString folder, std::optional<QString> account = std::nullopt)
        : m_folder(std::move(folder)), m_account(std::move(account))
    {
    }

    QCoro::Task<SyncResult<SyncRemote>> fetch() override
    {
        SyncRemote remote;
        remote.accountID = m_account;
        const QByteArray revision = read(QStringLiteral("revision"));
        if (!revision.isEmpty()) {
            remote.revision = QString::fromLatin1(revision);
            auto decoded = SyncDocument::decode(read(QStringLiteral("document.json")), SyncDocument::kMaximumRemoteBytes);
            if (!decoded)
                co_return decoded.failure();
            remote.document = decoded.value();
        }
        co_return remote;
    }

    QCoro::Task<SyncResult<>> save(SyncDocument document, std::optional<QString> revision) override
    {
        const QString current = QString::fromLatin1(read(QStringLiteral("revision")));
        if (revision.value_or(QString()) != current)
            co_return SyncFailure::conflict();
        const auto bytes = document.encoded();
        if (!bytes)
            co_return bytes.failure();
        write(QStringLiteral("document.json"), bytes.value());
        write(QStringLiteral("revision"), QByteArray::number(current.toInt() + 1));
        co_return SyncResult<>();
    }

private:
    QByteArray read(const QString& name) const
    {
        QFile f(m_folder + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QDir().mkpath(m_folder);
        QSaveFile f(m_folder + QLatin1Char('/') + name);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(bytes);
            f.commit();
        }
    }

    QString m_folder;
    std::optional<QString> m_account;
};

}  // namespace synctest
