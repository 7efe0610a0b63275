#include "sync/sync_connection.h"

#include <QRegularExpression>

bool GitHubSyncConfiguration::isValid() const
{
    static const QRegularExpression ownerPattern(QStringLiteral("^[A-Za-z0-9-]{1,39}$"));
    static const QRegularExpression repositoryPattern(QStringLiteral("^[A-Za-z0-9._-]{1,100}$"));
    // match() with anchors would still accept a text ending in "\n" before $; insist on the whole.
    const auto whole = [](const QRegularExpression& re, const QString& text) {
        const auto m = re.match(text);
        return m.hasMatch() && m.capturedLength() == text.size();
    };
    return whole(ownerPattern, owner) && whole(repositoryPattern, repository) && repository != QLatin1String(".")
           && repository != QLatin1String("..");
}
