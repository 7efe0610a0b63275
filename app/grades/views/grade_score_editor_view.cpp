/*
 * Builds a window-modal form for one score, with a percentage field, a name field when the
 * configuration allows it and a delete button when a delete action was given. Edits to the text
 * re-run the gradeeditor rules to switch the Save button, and saving runs the same rules again
 * before anything is handed out. Saving and deleting both end in a callback followed by accept(),
 * with one flag making sure that only the first of them takes effect. Cancelling goes through
 * reject() and calls neither callback.
 */
#include "grades/views/grade_score_editor_view.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "kit/text_fields.h"
#include "kit/themed_widgets.h"

using platform::FontWeight;

namespace {

ThemedLabel* caption(const QString& text, QWidget* parent)
{
    return new ThemedLabel(
        text, roundedTextFont(10, FontWeight::Bold, 1), [] { return AppPalette::secondaryInk(); }, false,
        parent);
}

} // namespace

GradeScoreEditorView::GradeScoreEditorView(GradeScoreEditorConfiguration configuration, SaveAction onSave,
    std::function<void()> onDelete, QWidget* parent)
    : QDialog(parent)
    , m_configuration(std::move(configuration))
    , m_onSave(std::move(onSave))
    , m_onDelete(std::move(onDelete))
{
    setObjectName(QStringLiteral("gradeScoreEditor"));
    setWindowTitle(m_configuration.title);
    setWindowModality(Qt::WindowModal);
    setMinimumSize(400, 320);
    resize(440, m_configuration.allowsNameEditing ? 400 : 320);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The sheet's toolbar: Cancel, the inline title, Save.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 10, 12, 4);
    auto* cancel = new TextButton(
        tr("Cancel"), roundedTextFont(15, FontWeight::Regular), [] { return AppPalette::accent(); }, this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* title = new ThemedLabel(
        m_configuration.title, roundedTextFont(15, FontWeight::Bold), [] { return AppPalette::ink(); }, false,
        this);
    title->setObjectName(QStringLiteral("editorTitle"));
    title->setAlignment(Qt::AlignCenter);
    m_saveButton = new TextButton(
        tr("Save"), roundedTextFont(15, FontWeight::Bold), [] { return AppPalette::accent(); }, this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    bar->addWidget(cancel);
    bar->addWidget(title, 1);
    bar->addWidget(m_saveButton);
    root->addLayout(bar);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(20, 20, 20, 20);
    content->setSpacing(18);
    root->addLayout(content, 1);

    // Without name editing m_nameField stays null, so later uses of it have to check first and
    // fall back to the configured name or the percentage field.
    if (m_configuration.allowsNameEditing) {
        auto* section = new QVBoxLayout;
        section->setSpacing(7);
        section->addWidget(caption(tr("NAME"), this));
        auto* field = new SoftTextField(
            tr("Assignment name"), roundedTextFont(16, FontWeight::Semibold), 14, 13, {}, {}, this);
        m_nameField = field->lineEdit();
        m_nameField->setObjectName(QStringLiteral("nameField"));
        m_nameField->setAccessibleName(tr("Name"));
        m_nameField->setText(m_configuration.name);
        section->addWidget(field);
        content->addLayout(section);
    }

    auto* valueSection = new QVBoxLayout;
    valueSection->setSpacing(7);
    valueSection->addWidget(caption(tr("PERCENTAGE"), this));
    auto* valueField = new SoftTextField(QStringLiteral("0\u2013100"), roundedTextFont(24, FontWeight::Bold),
        14, 13, QStringLiteral("%"), roundedTextFont(18, FontWeight::Bold), this);
    m_percentageField = valueField->lineEdit();
    m_percentageField->setObjectName(QStringLiteral("percentageField"));
    m_percentageField->setAccessibleName(tr("Percentage"));
    m_percentageField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_percentageField->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The starting text goes in before textChanged is connected, so it does not reach
    // refreshSaveButton(); the explicit call at the end of the constructor covers it.
    m_percentageField->setText(gradeeditor::initialPercentageText(m_configuration));
    valueSection->addWidget(valueField);
    auto* hint = new ThemedLabel(
        tr("Enter a value from 0 to 100."), roundedTextFont(10, FontWeight::Medium),
        [] { return AppPalette::secondaryInk(); }, true, this);
    hint->setObjectName(QStringLiteral("percentageHint"));
    valueSection->addWidget(hint);
    content->addLayout(valueSection);

    if (m_onDelete) {
        auto* remove = new FilledButton(
            QStringLiteral("trash.fill"), tr("Delete score"), roundedTextFont(13, FontWeight::Bold),
            [] { return AppPalette::warning(); }, [] { return QColor(Qt::transparent); }, 0,
            QMargins(0, 12, 0, 12), this);
        remove->setObjectName(QStringLiteral("deleteButton"));
        content->addWidget(remove);
        connect(remove, &QAbstractButton::clicked, this, &GradeScoreEditorView::deleteScore);
    }
    content->addStretch(1);

    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_saveButton, &QAbstractButton::clicked, this, &GradeScoreEditorView::save);
    if (m_nameField) {
        connect(m_nameField, &QLineEdit::textChanged, this, &GradeScoreEditorView::refreshSaveButton);
        connect(m_nameField, &QLineEdit::returnPressed, this, &GradeScoreEditorView::save);
    }
    connect(m_percentageField, &QLineEdit::textChanged, this, &GradeScoreEditorView::refreshSaveButton);
    connect(m_percentageField, &QLineEdit::returnPressed, this, &GradeScoreEditorView::save);
    refreshSaveButton();
    repaintOnThemeChange(this);
}

bool GradeScoreEditorView::canSave() const
{
    // A name that cannot be edited is still judged by the same rules, taken from the configuration
    // in place of a field.
    const QString name = m_nameField ? m_nameField->text() : m_configuration.name;
    return gradeeditor::canSave(m_configuration, name, m_percentageField->text());
}

void GradeScoreEditorView::refreshSaveButton()
{
    m_saveButton->setEnabled(canSave());
}

void GradeScoreEditorView::save()
{
    // A second Enter or click after a save or a delete must not hand out another result.
    if (m_finished)
        return;
    const QString name = m_nameField ? m_nameField->text() : m_configuration.name;
    // The button is disabled outside these rules; Enter in a field reaches here regardless.
    if (!gradeeditor::canSave(m_configuration, name, m_percentageField->text()))
        return;
    // The result is dereferenced below without a test of its own, which rests on canSave() having
    // accepted this same text just above; keep the two together.
    const auto value = gradeeditor::editedValue(m_configuration, m_percentageField->text());
    // Set before the callback runs, so a call back into save() or deleteScore() from inside it
    // returns at once.
    m_finished = true;
    if (m_onSave)
        m_onSave(gradeeditor::trimmedName(name), *value);
    // Closing comes after the callback because a listener to finished may depend on it:
    // GradeScreen::presentEditor records the saved name in the callback and looks for its row once
    // the sheet has finished.
    accept();
}

void GradeScoreEditorView::deleteScore()
{
    // This method is public and can be called without the button, so it checks for a missing
    // delete action itself; calling an empty std::function would throw.
    if (m_finished || !m_onDelete)
        return;
    m_finished = true;
    m_onDelete();
    accept();
}

void GradeScoreEditorView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The percentage field takes the focus whenever the name is not asked for, and also when it is
    // asked for but no name field was built.
    QLineEdit* target = gradeeditor::initialFocus(m_configuration) == gradeeditor::Field::name && m_nameField
        ? m_nameField
        : m_percentageField;
    target->setFocus(Qt::OtherFocusReason);
}

void GradeScoreEditorView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppPalette::canvas());
}
