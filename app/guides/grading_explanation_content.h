#pragma once
// The fixed rows of the "How grading works" sections: each weighted course's weight table and
// letter scale, and the CS35 table's cell texts. They restate the trackers' numbers as text on
// purpose (the guide reads as the syllabus does); the guide tests hold the two sides together.
#include <QList>
#include <QString>

#include "grades/model/cs35_grading_catalog.h"

struct ExplanationWeightRow {
    QString title;
    QString weight; // ready-made, e.g. "20%" or "+3%"
    QString detail;
    friend bool operator==(const ExplanationWeightRow&, const ExplanationWeightRow&) = default;
};

struct ExplanationGradeBand {
    QString letter;
    QString range;
    friend bool operator==(const ExplanationGradeBand&, const ExplanationGradeBand&) = default;
};

const QList<ExplanationWeightRow>& math27WeightRows();
const QList<ExplanationGradeBand>& math27GradeBands();
const QList<ExplanationWeightRow>& econ001WeightRows();
const QList<ExplanationGradeBand>& econ001GradeBands();
const QList<ExplanationWeightRow>& philosophy001TWeightRows();
const QList<ExplanationGradeBand>& philosophy001TGradeBands();

// The four cells of one row of the published CS35 table: the letter, the QQ and STAR counts as
// plain integers, and the lab minimum in the current locale with no fraction digit and "%".
QStringList cs35ThresholdCells(const CS35GradeThreshold& row);
// The fixed last row for a result below every threshold.
QStringList cs35NoCreditCells();
