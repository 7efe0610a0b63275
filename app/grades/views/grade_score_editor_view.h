#pragma once
// The sheet in which one score is entered, changed or deleted. It hands back a trimmed name
// and a value from 0 to 100 through `onSave`, or calls `onDelete`, then closes; Cancel and Esc
// close it with nothing handed back. What the result does to a gradebook is the caller's.
#include <QDialog>
#include <functional>

#include "grades/model/grade_score_editor_configuration.h"

class QLineEdit;
class TextButton;
class FilledButton;

class GradeScoreEditorView : public QDialog {
    Q_OBJECT
public:
    using SaveAction = std::function<void(const QString& name, double percentage)>;
    // No delete button when `onDelete` is empty.
    GradeScoreEditorView(GradeScoreEditorConfiguration configuration, SaveAction onSave,
        std::function<void()> onDelete, QWidget* parent = nullptr);

    const GradeScoreEditorConfiguration& configuration() const { return m_configuration; }
    QLineEdit* nameField() const { return m_nameField; } // null when names are not editable
    QLineEdit* percentageField() const { return m_percentageField; }
    bool canSave() const;

    // Save, as the toolbar button does (nothing when the texts cannot be saved).
    void save();
    void deleteScore();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshSaveButton();

    GradeScoreEditorConfiguration m_configuration;
    SaveAction m_onSave;
    std::function<void()> m_onDelete;
    QLineEdit* m_nameField = nullptr;
    QLineEdit* m_percentageField = nullptr;
    TextButton* m_saveButton = nullptr;
    bool m_finished = false;
};
