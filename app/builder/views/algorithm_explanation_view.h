#pragma once
// "How ranking works": a full page that explains in fixed text how the builder turns chosen
// courses into ranked timetable options, beside the user's current ranking settings.
#include <QWidget>

#include "builder/views/ranking_explanation_logic.h"

class CardColumn;
class QScrollArea;
class QVBoxLayout;

class AlgorithmExplanationView : public QWidget {
    Q_OBJECT
public:
    // `fields` as the planner home reads them from its settings; `fields.onBack` closes the page.
    explicit AlgorithmExplanationView(AlgorithmExplanationFields fields, QWidget* parent = nullptr);

    // New settings: only the current-setup card depends on them and is rebuilt.
    void setFields(AlgorithmExplanationFields fields);
    const AlgorithmExplanationFields& fields() const { return m_fields; }

private:
    void rebuildCurrentSetup();

    AlgorithmExplanationFields m_fields;
    QScrollArea* m_scroll = nullptr;
    CardColumn* m_column = nullptr;
    QWidget* m_currentSetupFrame = nullptr;
    QVBoxLayout* m_currentSetupLayout = nullptr;
    QWidget* m_currentSetup = nullptr;
};
