/*
 * Reads and writes the parts of a gradebook (entry lists, score maps and dates) and tidies their
 * values. The readers keep an absent member apart from a malformed one, so a caller can treat the
 * first as a default and the second as an error. The writers give up on the whole part when one
 * number cannot be written. Reading does not clean: names and percentages stay as stored until
 * cleanEntries() or cleanScoreMap() is called.
 */
#include "grades/model/gradebook_json.h"

#include <QJsonArray>
#include <algorithm>

#include "catalog/record_json.h"
#include "platform/foundation/dates.h"

namespace gradebookjson {

namespace {

void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

} // namespace

// An empty result has two meanings, and `absent` tells them apart: true for a missing or null
// member, with `error` left untouched, and false for a malformed one. `absent` is written without
// a test and must not be null, whereas `error` may be. An empty list is a valid result, not an
// absent one.
std::optional<QList<GradeScoreEntry>> readEntries(
    const QJsonObject& object, const QString& key, bool* absent, QString* error)
{
    *absent = false;
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        *absent = true;
        return std::nullopt;
    }
    if (!value.isArray()) {
        setError(error, QStringLiteral("\"%1\" is not a list").arg(key));
        return std::nullopt;
    }
    QList<GradeScoreEntry> entries;
    const QJsonArray array = value.toArray();
    entries.reserve(array.size());
    for (const QJsonValue& element : array) {
        QString entryError;
        auto entry = GradeScoreEntry::fromJson(element, &entryError);
        // One bad entry refuses the whole list, so a damaged record is not quietly read as a
        // shorter one.
        if (!entry) {
            setError(error, QStringLiteral("\"%1\": %2").arg(key, entryError));
            return std::nullopt;
        }
        entries.append(std::move(*entry));
    }
    return entries;
}

// Follows the same `absent` and `error` contract as readEntries(). Keys are not checked here;
// cleanScoreMap() drops those that are not allowed.
std::optional<QHash<QString, double>> readScoreMap(
    const QJsonObject& object, const QString& key, bool* absent, QString* error)
{
    *absent = false;
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        *absent = true;
        return std::nullopt;
    }
    if (!value.isObject()) {
        setError(error, QStringLiteral("\"%1\" is not an object").arg(key));
        return std::nullopt;
    }
    QHash<QString, double> scores;
    const QJsonObject map = value.toObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!it.value().isDouble()) {
            setError(error, QStringLiteral("\"%1\": the score of \"%2\" is not a number").arg(key, it.key()));
            return std::nullopt;
        }
        scores.insert(it.key(), it.value().toDouble());
    }
    return scores;
}

// Absence is a success here: the result is true and `out` is empty. On a type error `out` keeps
// its former value, while for a number that gives no valid date it has already been cleared.
bool readDate(const QJsonObject& object, const QString& key, std::optional<QDateTime>* out, QString* error)
{
    const auto seconds = recordjson::doubleField(object, key);
    if (seconds.typeError) {
        setError(error, QStringLiteral("\"%1\" is not a number").arg(key));
        return false;
    }
    *out = std::nullopt;
    if (seconds.value) {
        const QDateTime instant = platform::dateFromReferenceSeconds(*seconds.value);
        if (!instant.isValid()) {
            setError(error, QStringLiteral("\"%1\" is not a point in time").arg(key));
            return false;
        }
        *out = instant;
    }
    return true;
}

std::optional<QString> writeEntries(const QList<GradeScoreEntry>& entries)
{
    QStringList written;
    written.reserve(entries.size());
    for (const GradeScoreEntry& entry : entries) {
        const auto text = entry.encode();
        if (!text)
            return std::nullopt;
        written.append(*text);
    }
    return recordjson::array(written);
}

// Writes known keys in the order given, then the rest sorted. QHash has no stable iteration order,
// so without this equal maps could give different texts. With known keys checkInQuiz and
// finalExam, a map of finalExam, extra and checkInQuiz is written as checkInQuiz, finalExam,
// extra.
std::optional<QString> writeScoreMap(const QHash<QString, double>& scores, const QStringList& knownKeys)
{
    QStringList order;
    for (const QString& key : knownKeys) {
        if (scores.contains(key))
            order.append(key);
    }
    QStringList others;
    for (auto it = scores.begin(); it != scores.end(); ++it) {
        if (!knownKeys.contains(it.key()))
            others.append(it.key());
    }
    std::sort(others.begin(), others.end());
    order += others;

    recordjson::ObjectWriter writer;
    for (const QString& key : order) {
        const auto number = recordjson::number(scores.value(key));
        if (!number)
            return std::nullopt;
        writer.member(key, *number);
    }
    return writer.text();
}

std::optional<QString> writeDate(const QDateTime& instant)
{
    if (!instant.isValid())
        return std::nullopt;
    return recordjson::number(platform::referenceSeconds(instant));
}

// Limits a value to 0 through 100: -5 gives 0, 104 gives 100 and 87.5 is unchanged. The "<=" also
// turns -0.0 into plain 0.
double clampPercentage(double value)
{
    if (value <= 0)
        return 0;
    if (value > 100)
        return 100;
    return value;
}

QString trimmedName(const QString& text)
{
    // QChar::isSpace covers the Unicode separators, the ASCII controls 9–13 and U+0085.
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Both loops stop where begin meets end, so a blank text gives an empty result without reading
    // out of bounds. For "  Lab 1 " begin stops at 2 and end at 7, which leaves the five
    // characters of "Lab 1".
    while (begin < end && text.at(begin).isSpace())
        ++begin;
    while (end > begin && text.at(end - 1).isSpace())
        --end;
    return text.mid(begin, end - begin);
}

void cleanEntries(QList<GradeScoreEntry>& entries)
{
    for (GradeScoreEntry& entry : entries) {
        entry.name = trimmedName(entry.name);
        entry.percentage = clampPercentage(entry.percentage);
    }
    // Must follow the trimming, so that a name made up of blanks is empty by now and its entry is
    // dropped. Entries with equal names are all kept.
    entries.removeIf([](const GradeScoreEntry& entry) { return entry.name.isEmpty(); });
}

void cleanScoreMap(QHash<QString, double>& scores, const QStringList& allowed)
{
    // The loop header has no increment because erase() already returns the next element; advancing
    // again after it would skip one, or step past the end.
    for (auto it = scores.begin(); it != scores.end();) {
        if (!allowed.contains(it.key())) {
            it = scores.erase(it);
        } else {
            it.value() = clampPercentage(it.value());
            ++it;
        }
    }
}

} // namespace gradebookjson
