#pragma once
// The CS35 gradebook: standards by state, lab scores and the target letter, stored as one JSON
// text under "cs35Gradebook".
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "grades/model/grade_enums.h"
#include "grades/model/grade_score_entry.h"

struct CS35Gradebook {
    // Keyed by a standard's id in decimal ("0"…"21"); a missing key means not started.
    QHash<QString, CS35StandardState> standardStates;
    QList<GradeScoreEntry> labScores;
    QString targetLetter = QStringLiteral("A");
    std::optional<QDateTime> lastUpdated;

    static QString key() { return QStringLiteral("cs35Gradebook"); }
    static constexpr SupportedGradeCourse course = SupportedGradeCourse::cs35;

    // The tolerant reader of a stored text: the cleaned-up record, or the default record when
    // the text does not read (the empty text included).
    static CS35Gradebook decode(const QString& text);
    // The reader that says why: nullopt with `error` set when the text does not read. Like
    // every CS35 reading it migrates the legacy lab average and ends with the clean-up.
    static std::optional<CS35Gradebook> decodeStrict(const QString& text, QString* error = nullptr);
    static std::optional<CS35Gradebook> fromJson(const QJsonObject& object, QString* error = nullptr);
    // Compact JSON in member order; nullopt when a number or the edit time cannot be written.
    std::optional<QString> encode() const;

    void normalize();
    // `notStarted` removes the standard's key; the others store the state. Stamps `now`.
    void setState(CS35StandardState state, int standardID, const QDateTime& now);
    CS35StandardState state(int standardID) const;

    // Mean of every lab score in stored order; nothing is dropped.
    std::optional<double> labAverage() const;
    // Catalog standards that are qualified (QQ), and the STAR ones among them.
    int qualifiedCount() const;
    int qualifiedStarCount() const;
    // The first threshold row the record earns, "NC" below all of them.
    QString currentLetter() const;

    friend bool operator==(const CS35Gradebook&, const CS35Gradebook&) = default;
};
