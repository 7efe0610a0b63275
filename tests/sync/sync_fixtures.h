#pragma once
// Small builders for sync tests: JSON values from text, stamps, identifiers.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include "sync/model/sync_document.h"
#include "sync/model/sync_json.h"

namespace synctest {

// A JSON value from literal text; a null value when the text does not parse (which a test
// then shows as a mismatch).
inline SyncJSON json(const char* text)
{
    return SyncJSON::parse(QByteArray(text)).value_or(SyncJSON());
}

inline SyncJSON::Object roots(const char* text)
{
    return json(text).toObject();
}

// A fixed identifier, upper case as the planner writes them.
inline QString uuid(int n)
{
    return QStringLiteral("ABCDEF00-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

inline QDateTime atMillis(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

inline QString text(const SyncJSON& value)
{
    return value.jsonString().value_or(QStringLiteral("<not finite>"));
}

inline QString text(const SyncJSON::Object& value)
{
    return text(SyncJSON::object(value));
}

}  // namespace synctest
