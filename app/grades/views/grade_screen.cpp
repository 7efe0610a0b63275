#include "grades/views/grade_screen.h"

#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "catalog/app_theme.h"
#include "kit/focus_order.h"
#include "kit/live_status.h"
#include "kit/painted_accessibility.h"
#include "kit/rich_panels.h"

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
    closeEditor();
}

void GradeScreen::closeEditor()
{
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
    auto saved = std::make_shared<std::optional<QString>>();
    auto save = [onSave = std::move(onSave), saved](const QString& name, double value) {
        if (onSave)
            onSave(name, value);
        *saved = name;
    };
    auto* editor = new GradeScoreEditorView(configuration, std::move(save), std::move(onDelete), window());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor, &QDialog::finished, this, [this, closed = std::move(closed), saved] {
        if (closed)
            closed();
        if (*saved)
            showSaved(**saved);
    });
    m_editor = editor;
    m_presented = true;
    editor->open();
}

QWidget* GradeScreen::savedRow(const QString& name) const
{
    // A new entry comes last among those of the same name.
    QWidget* found = nullptr;
    const QString prefix = name + QStringLiteral(", ");
    for (auto* row : m_sections->findChildren<ClickablePanel*>())
        if (FocusOrder::isTabStop(row) && row->accessibleName().startsWith(prefix))
            found = row;
    return found;
}

QString GradeScreen::summaryText() const
{
    // The card shown: one just replaced stays, hidden, until it is deleted.
    for (const QWidget* card : m_sections->findChildren<QWidget*>(QStringLiteral("gradeSummary")))
        if (!card->isHidden())
            return gradeSummaryText(card);
    return {};
}

void GradeScreen::showSaved(const QString& name)
{
    // The card the editor was opened from was built anew: the keyboard goes back to the score
    // just saved, never to another row's, and the estimate it changed is read with it.
    QWidget* row = savedRow(name);
    if (!row)
        return;
    scrollIntoView(row, QRectF(row->rect()));
    focusWithResult(row, summaryText());
}

bool GradeScreen::askReset(const QString& title, const QString& message)
{
    return m_confirm && m_confirm(this, title, message);
}

void GradeScreen::showHeading(SupportedGradeCourse course, const QString& eyebrow, const QString& title,
    const QString& detail, const QString& courseName, bool isInSchedule)
{
    m_sections->setSection(0, QString(), [=] { return courseHeadingView(course, eyebrow, title, detail); });
    m_sections->setSection(1, QString::number(isInSchedule),
        [=]() -> QWidget* { return isInSchedule ? nullptr : availabilityNotice(courseName); });
}

void GradeScreen::showCaveat(int section, const QString& text)
{
    m_sections->setSection(section, QString(), [text] {
        return additionalGradeNotice(QStringLiteral("exclamationmark.triangle.fill"), text, &AppPalette::supporting);
    });
}

void GradeScreen::showResetButton(int section, const QString& text, const QString& confirmTitle,
    const QString& confirmMessage, std::function<void()> reset)
{
    m_sections->setSection(section, QString(), [=, this] {
        auto* button = gradeResetButton(text);
        connect(button, &QAbstractButton::clicked, this, [=, this] {
            if (askReset(confirmTitle, confirmMessage))
                reset();
        });
        return button;
    });
}
