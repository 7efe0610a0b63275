#include "grades/views/grade_screen.h"

#include <QVBoxLayout>

GradeScreen::GradeScreen(QWidget* parent)
    : QWidget(parent)
    , m_sections(new SectionStack(18, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sections);
}

GradeScreen::~GradeScreen()
{
    // The sheet belongs to the window, not to this screen; its actions call into this screen,
    // so it closes with it (a page switch or the page being left) and hands nothing back.
    if (m_editor) {
        disconnect(m_editor, nullptr, this, nullptr);
        delete m_editor.data();
    }
}

void GradeScreen::presentEditor(const GradeScoreEditorConfiguration& configuration,
    GradeScoreEditorView::SaveAction onSave, std::function<void()> onDelete, std::function<void()> closed)
{
    // A sheet still open is replaced; its closing must not clear what the new one edits.
    if (m_editor) {
        disconnect(m_editor, nullptr, this, nullptr);
        m_editor->reject();
    }
    auto* editor = new GradeScoreEditorView(configuration, std::move(onSave), std::move(onDelete), window());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor, &QDialog::finished, this, [closed = std::move(closed)] {
        if (closed)
            closed();
    });
    m_editor = editor;
    editor->open();
}

bool GradeScreen::askReset(const QString& title, const QString& message)
{
    return m_confirm && m_confirm(this, title, message);
}
