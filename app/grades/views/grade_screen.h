#pragma once
// What the four course screens share: a section stack that follows the bound gradebook, the
// score editor sheet, and the reset confirmation (replaceable for tests).
#include <QPointer>
#include <QWidget>
#include <functional>

#include "grades/model/grade_score_editor_configuration.h"
#include "grades/model/gradebook_update.h"
#include "grades/views/grade_blocks.h"
#include "grades/views/grade_score_editor_view.h"

class GradeScreen : public QWidget {
    Q_OBJECT
public:
    using Confirmation = std::function<bool(QWidget* parent, const QString& title, const QString& message)>;

    ~GradeScreen() override;
    // Re-reads the bound gradebook and rebuilds the sections whose content changed.
    virtual void refresh() = 0;

    // The open score editor, if any.
    GradeScoreEditorView* currentEditor() const { return m_editor; }
    // Closes the open score editor, if any, handing nothing back (as when the screen goes).
    void closeEditor();
    // Whether an editor was ever opened here: what it leaves behind in the screen's actions is
    // not what a new screen starts with.
    bool hasPresentedEditor() const { return m_presented; }
    void setResetConfirmation(Confirmation confirmation) { m_confirm = std::move(confirmation); }

protected:
    explicit GradeScreen(QWidget* parent = nullptr);
    SectionStack* sections() const { return m_sections; }
    // Shows the editor sheet for `configuration`; `closed` runs once when it closes, whichever way.
    void presentEditor(const GradeScoreEditorConfiguration& configuration,
        GradeScoreEditorView::SaveAction onSave, std::function<void()> onDelete,
        std::function<void()> closed);
    // The row of the score named `name` (the last of that name); null when none shows.
    QWidget* savedRow(const QString& name) const;
    // What the summary card reads ("Estimate 85%, B"); empty without one.
    QString summaryText() const;
    // Asks, then resets: true when the user confirmed.
    bool askReset(const QString& title, const QString& message);

    // Sections 0 and 1 of every course screen: the heading, and the notice that the course is
    // not in the timetable while it is not.
    void showHeading(SupportedGradeCourse course, const QString& eyebrow, const QString& title, const QString& detail,
        const QString& courseName, bool isInSchedule);
    // The warning-triangle notice of what the estimate cannot predict.
    void showCaveat(int section, const QString& text);
    // The reset button: asks `confirmTitle` / `confirmMessage`, then calls `reset`.
    void showResetButton(int section, const QString& text, const QString& confirmTitle, const QString& confirmMessage,
        std::function<void()> reset);

    // Shows the editor the actions have prepared, if any, saving and closing through them; it
    // offers deleting (`deleteAction()`, asked only then) when the opening allows it.
    template <typename Actions, typename DeleteAction>
    void presentPreparedEditor(Actions& actions, DeleteAction deleteAction)
    {
        const auto configuration = actions.editor();
        if (!configuration)
            return;
        std::function<void()> onDelete;
        if (configuration->canDelete)
            onDelete = deleteAction();
        presentEditor(
            *configuration, [&actions](const QString& name, double value) { actions.saveEditorValue(name, value); },
            onDelete, [&actions] { actions.editorClosed(); });
    }

private:
    void showSaved(const QString& name);

    SectionStack* m_sections;
    QPointer<GradeScoreEditorView> m_editor;
    Confirmation m_confirm = &confirmGradeReset;
    bool m_presented = false;
};

// Wraps a binding so that each write also re-renders `screen` (the store announces writes as
// well; a second refresh finds nothing changed).
template <typename Book>
GradebookBinding<Book> refreshingBinding(GradebookBinding<Book> binding, GradeScreen* screen)
{
    auto set = binding.set;
    binding.set = [set, screen](const Book& book) {
        set(book);
        screen->refresh();
    };
    return binding;
}
