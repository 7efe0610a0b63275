#pragma once
// The changelog page: a header with the product, version, build and newest change; three fixed
// statistics; and the timeline of changes, newest first, as stored.
#include <QVariantMap>
#include <QWidget>

#include "settings/model/changelog.h"

class ChangelogView : public QWidget {
    Q_OBJECT
public:
    explicit ChangelogView(QList<ChangelogChange> changes = Changelog::builtInChanges(),
                           QVariantMap info = Changelog::applicationInfo(), QWidget* parent = nullptr);
    const QList<ChangelogChange>& changes() const { return m_changes; }

private:
    QList<ChangelogChange> m_changes;
};
