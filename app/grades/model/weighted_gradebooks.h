#pragma once
// The gradebooks of the three weighted courses, Math 27, Econ 1 and Phil 1T, each stored as one
// JSON text under its own key. Every derived value is computed afresh from the record.
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

#include "grades/model/grade_enums.h"
#include "grades/model/grade_score_entry.h"

struct Math27Gradebook {
    QList<GradeScoreEntry> homeworkScores;
    QHash<QString, double> assessmentScores; // keyed by Math27Assessment raw values
    std::optional<double> participationPercentage; // extra credit, no weight
    std::optional<QDateTime> lastUpdated;

    static QString key() { return QStringLiteral("math27Gradebook"); }
    static constexpr SupportedGradeCourse course = SupportedGradeCourse::math27;

    // Tolerant: the cleaned-up record, or the default record when the text does not read.
    static Math27Gradebook decode(const QString& text);
    // Strict: the record as stored (no clean-up), or nullopt with `error` set.
    static std::optional<Math27Gradebook> decodeStrict(const QString& text, QString* error = nullptr);
    static std::optional<Math27Gradebook> fromJson(const QJsonObject& object, QString* error = nullptr);
    std::optional<QString> encode() const;
    void normalize();

    std::optional<double> score(Math27Assessment assessment) const;
    // The two lowest homework scores once there are three or more.
    QSet<QUuid> droppedHomeworkIDs() const;
    std::optional<double> homeworkAverage() const;
    double includedBaseWeight() const;
    double weightedBasePoints() const;
    // Weighted estimate plus 0.03 × participation; not capped, so it can pass 100.
    std::optional<double> estimatedPercentage() const;
    // "A" from 90, "B" from 80, "C" from 70, "D" from 60, else "F"; "—" while nothing weighted
    // has a score.
    QString estimatedLetterBand() const;

    friend bool operator==(const Math27Gradebook&, const Math27Gradebook&) = default;
};

struct Econ001Gradebook {
    QList<GradeScoreEntry> problemSetScores;
    QHash<QString, double> assessmentScores; // keyed by Econ001Assessment raw values
    std::optional<QDateTime> lastUpdated;

    static QString key() { return QStringLiteral("econ001Gradebook"); }
    static constexpr SupportedGradeCourse course = SupportedGradeCourse::econ001;

    static Econ001Gradebook decode(const QString& text);
    static std::optional<Econ001Gradebook> decodeStrict(const QString& text, QString* error = nullptr);
    static std::optional<Econ001Gradebook> fromJson(const QJsonObject& object, QString* error = nullptr);
    std::optional<QString> encode() const;
    void normalize();

    std::optional<double> score(Econ001Assessment assessment) const;
    // The one lowest problem set once there are two or more.
    QSet<QUuid> droppedProblemSetIDs() const;
    std::optional<double> problemSetAverage() const;
    double includedWeight() const;
    double weightedPoints() const;
    std::optional<double> estimatedPercentage() const;
    QString letter() const;

    friend bool operator==(const Econ001Gradebook&, const Econ001Gradebook&) = default;
};

struct Philosophy001TGradebook {
    QHash<QString, double> assessmentScores; // keyed by Philosophy001TAssessment raw values
    std::optional<QDateTime> lastUpdated;

    static QString key() { return QStringLiteral("philosophy001TGradebook"); }
    static constexpr SupportedGradeCourse course = SupportedGradeCourse::phil001t;
    // Weights of the five components in their case order.
    static double weight(Philosophy001TAssessment assessment);

    static Philosophy001TGradebook decode(const QString& text);
    static std::optional<Philosophy001TGradebook> decodeStrict(const QString& text, QString* error = nullptr);
    static std::optional<Philosophy001TGradebook> fromJson(
        const QJsonObject& object, QString* error = nullptr);
    std::optional<QString> encode() const;
    void normalize();

    // Absent removes the component; a value is limited to 0–100. Stamps `now`.
    void setScore(std::optional<double> score, Philosophy001TAssessment assessment, const QDateTime& now);
    std::optional<double> score(Philosophy001TAssessment assessment) const;
    int completedComponentCount() const;
    double includedWeight() const;
    double weightedPoints() const;
    std::optional<double> estimatedPercentage() const;
    QString letter() const;

    friend bool operator==(const Philosophy001TGradebook&, const Philosophy001TGradebook&) = default;
};
