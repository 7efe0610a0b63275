#pragma once
// CS35's fixed grading data: the 22 course standards, the published letter table and the
// address of the course's grading page. Constant; nothing writes to it.
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

struct CS35StandardDefinition {
    int id = 0; // 0…21; its state is stored under the decimal text of the id
    bool isStar = false;
    QString description;
    QString firstChance;
    std::optional<QString> secondChance; // absent for the final-exam standards
    std::optional<QString> reflectionDeadline; // absent for standard 0 and the final-exam standards

    friend bool operator==(const CS35StandardDefinition&, const CS35StandardDefinition&) = default;
};

struct CS35GradeThreshold {
    QString letter;
    int totalQQ = 0; // least number of qualified standards
    int totalSTAR = 0; // least number of qualified STAR standards
    double labAndParticipation = 0; // least lab average, percent

    QString id() const { return letter; }
    friend bool operator==(const CS35GradeThreshold&, const CS35GradeThreshold&) = default;
};

class CS35GradingCatalog {
public:
    CS35GradingCatalog() = delete;

    // Ids 0…21 in id order; 0…16 are the semester standards, 17…21 the final-exam ones.
    static const QList<CS35StandardDefinition>& standards();
    // "A+" down to "D-": the order in which the letter is tried and the tables list it.
    static const QList<CS35GradeThreshold>& thresholds();
    static const QUrl& sourceURL();

    // The first id of the final-exam standards.
    static constexpr int firstFinalExamStandardID = 17;
    // True when `key` is the decimal id of a catalog standard ("0"…"21", no sign, zeros or blanks).
    static bool isStandardKey(const QString& key);
    static bool isThresholdLetter(const QString& letter);
};
