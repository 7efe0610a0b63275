/*
 * Converts a score entry to and from its JSON object. Reading stops at the first member that does
 * not fit and reports just that one; writing puts the members in the order of the member() calls.
 * Neither direction checks the range or trims the name: cleanEntries() does that on a whole list.
 */
#include "grades/model/grade_score_entry.h"

#include <QJsonObject>

#include "catalog/record_json.h"

using namespace recordjson;

GradeScoreEntry GradeScoreEntry::make(const QString& name, double percentage)
{
    return GradeScoreEntry { QUuid::createUuid(), name, percentage };
}

std::optional<GradeScoreEntry> GradeScoreEntry::fromJson(const QJsonValue& value, QString* error)
{
    // The return type is spelled out so that each check can report and leave in one statement. The
    // caller's error text is touched only on failure.
    const auto fail = [&](const QString& message) -> std::optional<GradeScoreEntry> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (!value.isObject())
        return fail(QStringLiteral("a score entry is not an object"));
    const QJsonObject object = value.toObject();
    const Field<QUuid> id = uuidField(object, QStringLiteral("id"));
    if (!id.value)
        return fail(QStringLiteral("a score entry has no valid \"id\""));
    const Field<QString> name = stringField(object, QStringLiteral("name"));
    if (!name.value)
        return fail(QStringLiteral("a score entry has no \"name\" text"));
    const Field<double> percentage = doubleField(object, QStringLiteral("percentage"));
    if (!percentage.value)
        return fail(QStringLiteral("a score entry has no \"percentage\" number"));
    return GradeScoreEntry { *id.value, *name.value, *percentage.value };
}

std::optional<QString> GradeScoreEntry::encode() const
{
    // Converted before the object is begun, since this is the one member whose conversion can
    // fail; no partial text is ever returned.
    const auto written = recordjson::number(percentage);
    if (!written)
        return std::nullopt;
    return ObjectWriter()
        .member(QStringLiteral("id"), recordjson::uuid(id))
        .member(QStringLiteral("name"), quoted(name))
        .member(QStringLiteral("percentage"), *written)
        .text();
}
