#pragma once
// The pieces the four gradebook readers and writers share: score lists, score maps, edit times
// and the two clean-up rules. Public because planner sync reads and writes the same forms.
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "grades/model/grade_score_entry.h"

namespace gradebookjson {

// Reads member `key` of `object` as a list of entries. Missing or null gives nullopt with
// `absent` set (the caller decides whether that is allowed); a wrong type gives nullopt with
// `error` set.
std::optional<QList<GradeScoreEntry>> readEntries(
    const QJsonObject& object, const QString& key, bool* absent, QString* error);
// Reads member `key` as a map of text to number, with the same conventions.
std::optional<QHash<QString, double>> readScoreMap(
    const QJsonObject& object, const QString& key, bool* absent, QString* error);
// Reads member `key` as a point in time (seconds since 2001-01-01 UTC). Missing or null gives
// an absent time; a value that is not a number fails with `error` set.
bool readDate(const QJsonObject& object, const QString& key, std::optional<QDateTime>* out, QString* error);

std::optional<QString> writeEntries(const QList<GradeScoreEntry>& entries);
// Members in the order of `knownKeys` first, then any other keys in code-point order, so a
// record always writes the same text.
std::optional<QString> writeScoreMap(const QHash<QString, double>& scores, const QStringList& knownKeys);
std::optional<QString> writeDate(const QDateTime& instant);

// At or below 0 → 0, above 100 → 100; anything else unchanged.
double clampPercentage(double value);
// White space and line breaks at both ends, next-line (U+0085) included.
QString trimmedName(const QString& text);
// Names trimmed, percentages limited to 0–100, entries with an empty name removed.
void cleanEntries(QList<GradeScoreEntry>& entries);
// Only keys in `allowed` (exact, with case) remain; values limited to 0–100.
void cleanScoreMap(QHash<QString, double>& scores, const QStringList& allowed);

} // namespace gradebookjson
