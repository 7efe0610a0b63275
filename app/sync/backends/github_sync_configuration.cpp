// The GitHub settings of sync. Apart from the backend, so that reading and checking them does
// not need the network code, which the application loads only when it syncs.
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "platform/foundation/json_limits.h"
#include "platform/foundation/json_text.h"
#include "sync/backends/github_sync_backend.h"

bool GitHubSyncConfiguration::isValid() const
{
    static const QRegularExpression ownerPattern(QStringLiteral("^[A-Za-z0-9-]{1,39}$"));
    static const QRegularExpression repositoryPattern(QStringLiteral("^[A-Za-z0-9._-]{1,100}$"));
    // `$` would also match before a final line break; anchor on the whole text instead.
    const auto whole = [](const QRegularExpression& pattern, const QString& text) {
        const auto match = pattern.match(text);
        return match.hasMatch() && match.capturedLength() == text.size();
    };
    return whole(ownerPattern, owner) && whole(repositoryPattern, repository) && repository != QLatin1String(".")
           && repository != QLatin1String("..");
}

QByteArray GitHubSyncConfiguration::toJson() const
{
    // QJsonObject sorts keys, and "owner" < "repository" already.
    QJsonObject object;
    object.insert(QStringLiteral("owner"), owner);
    object.insert(QStringLiteral("repository"), repository);
    return platform::escapeLeadingByteOrderMarks(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<GitHubSyncConfiguration> GitHubSyncConfiguration::fromJson(const QByteArray& json)
{
    if (!platform::jsonNestingWithin(json))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (!object.value(QLatin1String("owner")).isString() || !object.value(QLatin1String("repository")).isString())
        return std::nullopt;
    return GitHubSyncConfiguration{object.value(QLatin1String("owner")).toString(),
                                   object.value(QLatin1String("repository")).toString()};
}
