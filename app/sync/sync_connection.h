#pragma once
// The GitHub repository that sync uses: owner and repository name.
#include <QString>

struct GitHubSyncConfiguration {
    QString owner;
    QString repository;

    // Owner: letters, digits and hyphens, 1–39; repository: letters, digits, ".", "_", "-",
    // 1–100, and neither "." nor "..". Nothing is trimmed or lower-cased.
    bool isValid() const;

    friend bool operator==(const GitHubSyncConfiguration&, const GitHubSyncConfiguration&) = default;
};
