#pragma once
// The two cards of the "How ranking works" page that carry figures: the user's current setup
// (weights as set, their shares after normalisation, the window, the low-rating settings) and
// the formula that combines the scores. Contents only; the page frames them as cards.
#include <QWidget>

#include "builder/views/ranking_explanation_logic.h"

class ThemedLabel;

// One weight: symbol, title and optional detail, share in percent and the weight as set.
class WeightSummaryRow : public QWidget {
    Q_OBJECT
public:
    explicit WeightSummaryRow(const WeightSummaryValues& values, QWidget* parent = nullptr);
    const WeightSummaryValues& values() const { return m_values; }

private:
    WeightSummaryValues m_values;
};

// "YOUR CURRENT SETUP": badge, three weight rows, threshold and switches, zero-weights note.
class CurrentSetupCard : public QWidget {
    Q_OBJECT
public:
    explicit CurrentSetupCard(const AlgorithmExplanationFields& fields, QWidget* parent = nullptr);
};

// Step 5, "Combine the scores": the formula and what the weights and the penalty do.
class FormulaCard : public QWidget {
    Q_OBJECT
public:
    explicit FormulaCard(QWidget* parent = nullptr);
};

// The header row of a numbered step: badge, symbol, title.
QLayout* makeStepHeader(int number, const QString& symbol, const QString& title);
