#pragma once
// One named score of a gradebook list (a lab, a homework, a problem set).
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <optional>

struct GradeScoreEntry {
    QUuid id;
    QString name;
    double percentage = 0;

    // A new entry with a fresh random identity.
    static GradeScoreEntry make(const QString& name, double percentage);

    // Strict reading of one entry object: "id" (UUID text, either case), "name" (string) and
    // "percentage" (number), all required. nullopt with `error` set otherwise.
    static std::optional<GradeScoreEntry> fromJson(const QJsonValue& value, QString* error = nullptr);
    // The compact object {"id","name","percentage"} in that order, the id in upper case;
    // nullopt for a percentage that JSON cannot hold (NaN, infinity).
    std::optional<QString> encode() const;

    friend bool operator==(const GradeScoreEntry&, const GradeScoreEntry&) = default;
};
