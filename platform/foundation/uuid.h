#pragma once
// UUID text as the stored records and other devices speak it: upper case, 8-4-4-4-12, no braces.
#include <QString>
#include <QUuid>
#include <optional>

namespace platform {

QString uuidText(const QUuid& uuid);
QString newUuidText();
// Strict reading: exactly 36 characters, hex digits (either case) with hyphens at 8-4-4-4-12.
std::optional<QUuid> parseUuid(const QString& text);
// A random version-4 UUID from a per-thread generator seeded once from the system source: for
// identifiers drawn in bulk (thousands per timetable search) that must be unique, not secret.
QUuid fastRandomUuid();
// A UUID derived from a name (version 5), for identifiers that must come out the same every time.
QUuid stableUuid(const QString& name);

}  // namespace platform
