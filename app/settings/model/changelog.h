#pragma once
// The changelog's records and the texts of its header, read from the application's version
// information with fixed fallbacks.
#include <QList>
#include <QString>
#include <QVariantMap>

struct ChangelogChange {
    qint64 commitNumber = 0;  // the record's identity
    QString hash;
    QString date;  // shown as stored, never parsed
    QString title;
    QString detail;

    friend bool operator==(const ChangelogChange&, const ChangelogChange&) = default;
};

namespace Changelog {

// The built-in table, newest first.
const QList<ChangelogChange>& builtInChanges();

// The application's version information: "CFBundleShortVersionString" and "CFBundleVersion"
// from the application's version and its "CFBundleVersion" property, where set.
QVariantMap applicationInfo();

// "TamberPlan <version>", the version being "1.0" when missing or not text.
QString versionTitle(const QVariantMap& info);
// "BUILD <build> • COMMIT #<n>": the build "1" when missing or not text; n the first record's
// number as stored, or 65 for an empty list.
QString buildLine(const QVariantMap& info, const QList<ChangelogChange>& changes);

// The timeline's marker rules: only the first entry is filled; every entry but the last has a
// connector below its marker.
inline bool isMarkerFilled(qsizetype position) { return position == 0; }
inline bool hasConnector(qsizetype position, qsizetype count) { return position < count - 1; }

}  // namespace Changelog
