#include "kit/text_fields.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QValidator>

#include "catalog/app_theme.h"
#include "kit/painted_accessibility.h"
#include "platform/ui/colors.h"

namespace {

// Qt tells a screen reader of the focus only once the widget has handled its focus event, and a
// line edit handling it sets its caret and selection, which Qt tells of at once. A reader that
// hears of the caret first takes the field as already read and says nothing of it; told of the
// focus twice (before and after), it drops the first as a duplicate and is silent all the same.
// So while a reader listens, the field handles its focus event in the next turn of the event
// loop, after Qt has told of the focus.
class FocusFirst : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn || m_delivering || !QAccessible::isActive())
            return false;
        auto* field = static_cast<QWidget*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        QTimer::singleShot(0, field, [this, field, reason] {
            // Unless the focus has gone on meanwhile (its focus-out needs no focus-in first).
            if (!field->hasFocus())
                return;
            QFocusEvent again(QEvent::FocusIn, reason);
            m_delivering = true;
            QCoreApplication::sendEvent(field, &again);
            m_delivering = false;
        });
        return true;
    }

private:
    bool m_delivering = false;
};

const char* const kKitField = "tamberFocusFirst";

// The field's text as a screen reader reads it. Qt's own interface for a line edit gives every
// character a text-attribute run that ends where it starts; a reader that joins the runs to find
// the stretch it reads in one voice ends at the last run's end and drops the last character
// ("Lab 1" read as "Lab "). Here the whole text is one run; the rest reads as Qt's does.
class FieldInterface : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
public:
    explicit FieldInterface(QLineEdit* field) : QAccessibleWidget(field, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        QString str;
        if (t == QAccessible::Value)
            str = shownText();
        if (str.isEmpty())
            str = QAccessibleWidget::text(t);
        if (str.isEmpty() && t == QAccessible::Description)
            str = field()->placeholderText();
        return str;
    }

    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        if (!field()->isReadOnly())
            field()->setText(accepted(text));
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (field()->isReadOnly())
            s.readOnly = true;
        else
            s.editable = true;
        if (field()->echoMode() != QLineEdit::Normal)
            s.passwordEdit = true;
        s.selectableText = true;
        return s;
    }

    // Text

    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index != 0 || !field()->hasSelectedText())
            return;
        *start = field()->selectionStart();
        *end = *start + int(field()->selectedText().size());
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            field()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            field()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    QString text(int start, int end) const override
    {
        if (field()->echoMode() != QLineEdit::Normal)
            return {};
        return field()->text().mid(start, end - start);
    }
    int characterCount() const override { return int(field()->text().size()); }
    QRect characterRect(int offset) const override
    {
        const QString ch = text(offset, offset + 1);
        if (ch.isEmpty())
            return {};
        // Measured from the caret, which the field places with its scroll and margins.
        const QFontMetrics fm(field()->font());
        const QRect caret = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int at = field()->cursorPosition();
        const QString all = field()->text();
        const int x = offset >= at ? caret.x() + fm.horizontalAdvance(all.mid(at, offset - at))
                                   : caret.x() - fm.horizontalAdvance(all.mid(offset, at - offset));
        QRect r(x, caret.y(), fm.horizontalAdvance(ch), fm.height());
        r.moveTo(field()->mapToGlobal(r.topLeft()));
        return r;
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return field()->cursorPositionAt(field()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int end) override
    {
        field()->setCursorPosition(end);
        field()->setCursorPosition(start);
    }
    QString attributes(int offset, int* start, int* end) const override
    {
        // No attributes, over the whole text.
        Q_UNUSED(offset);
        *start = 0;
        *end = characterCount();
        return {};
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        if (!readable(start, end))
            return {};
        return QAccessibleTextInterface::textBeforeOffset(at(offset), type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        if (!readable(start, end))
            return {};
        return QAccessibleTextInterface::textAfterOffset(at(offset), type, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        if (!readable(start, end))
            return {};
        return QAccessibleTextInterface::textAtOffset(at(offset), type, start, end);
    }

    // Editable text

    void deleteText(int start, int end) override { field()->setText(field()->text().remove(start, end - start)); }
    void insertText(int offset, const QString& text) override { field()->setText(field()->text().insert(offset, text)); }
    void replaceText(int start, int end, const QString& text) override
    {
        field()->setText(field()->text().replace(start, end - start, text));
    }

private:
    QLineEdit* field() const { return static_cast<QLineEdit*>(widget()); }
    // A secret has no value for assistive technology, not even its length.
    QString shownText() const { return field()->echoMode() == QLineEdit::Normal ? field()->text() : QString(); }
    QString accepted(QString text) const
    {
        if (const QValidator* v = field()->validator()) {
            int pos = 0;
            if (v->validate(text, pos) != QValidator::Acceptable)
                v->fixup(text);
        }
        return text;
    }
    bool readable(int* start, int* end) const
    {
        if (field()->echoMode() == QLineEdit::Normal)
            return true;
        *start = *end = -1;
        return false;
    }
    // -2 stands for the caret.
    int at(int offset) const { return offset == -2 ? cursorPosition() : offset; }
};

// What a secret field tells assistive technology of a change of its text: as many dots as the
// characters typed or removed, never the characters. Any other event passes as it is.
QAccessible::UpdateHandler g_beneathSecrets = nullptr;

void passOn(QAccessibleEvent* event)
{
    passUpdateOn(g_beneathSecrets, event);
}

void tellSecretsAsDots(QAccessibleEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(event->object());
    if (!field || field->echoMode() == QLineEdit::Normal) {
        passOn(event);
        return;
    }
    const QChar dot(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field));
    const auto dots = [dot](const QString& text) { return QString(text.size(), dot); };
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        QAccessibleTextInsertEvent told(field, e->changePosition(), dots(e->textInserted()));
        passOn(&told);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        QAccessibleTextRemoveEvent told(field, e->changePosition(), dots(e->textRemoved()));
        passOn(&told);
        return;
    }
    case QAccessible::TextUpdated: {
        const auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        QAccessibleTextUpdateEvent told(field, e->changePosition(), dots(e->textRemoved()), dots(e->textInserted()));
        passOn(&told);
        return;
    }
    default:
        passOn(event);
    }
}

QAccessibleInterface* fieldFactory(const QString&, QObject* object)
{
    if (auto* field = qobject_cast<QLineEdit*>(object); field && field->property(kKitField).toBool())
        return new FieldInterface(field);
    return nullptr;
}

}  // namespace

void tellFocusBeforeCaret(QLineEdit* field)
{
    static const bool installed = [] {
        QAccessible::installFactory(fieldFactory);
        return true;
    }();
    Q_UNUSED(installed);
    if (field->property(kKitField).toBool())
        return;
    field->setProperty(kKitField, true);
    field->installEventFilter(new FocusFirst(field));
}

void makeSecretField(QLineEdit* field)
{
    // Installed once and kept: a handler installed for a while later (UntoldWidgetChanges) passes
    // what it lets through on to this one.
    static const bool installed = [] {
        g_beneathSecrets = QAccessible::installUpdateHandler(&tellSecretsAsDots);
        return true;
    }();
    Q_UNUSED(installed);
    field->setEchoMode(QLineEdit::Password);
}

SoftTextField::SoftTextField(const QString& placeholder, const QFont& font, double cornerRadius, int padding,
    const QString& suffix, const QFont& suffixFont, QWidget* parent)
    : RoundedPanel(
        cornerRadius, [] { return AppPalette::softTint(); }, parent)
    , m_edit(new QLineEdit(this))
{
    tellFocusBeforeCaret(m_edit);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(8);
    m_edit->setFrame(false);
    m_edit->setFont(font);
    m_edit->setPlaceholderText(placeholder);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    row->addWidget(m_edit, 1);
    if (!suffix.isEmpty()) {
        m_suffix = new ThemedLabel(
            suffix, suffixFont, [] { return AppPalette::secondaryInk(); }, false, this);
        row->addWidget(m_suffix);
    }
    applyColors();
    onThemeChange(this, [this] { applyColors(); });
}

void SoftTextField::applyColors()
{
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, AppPalette::ink());
    pal.setColor(QPalette::PlaceholderText, platform::withOpacity(AppPalette::secondaryInk(), 0.7));
    pal.setColor(QPalette::Highlight, platform::withOpacity(AppPalette::accent(), 0.35));
    pal.setColor(QPalette::HighlightedText, AppPalette::ink());
    m_edit->setPalette(pal);
    update();
}

TextButton::TextButton(const QString& text, const QFont& font, ColorFn color, QWidget* parent)
    : KitButton(parent)
    , m_font(font)
    , m_color(std::move(color))
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    repaintOnThemeChange(this);
}

QSize TextButton::sizeHint() const
{
    const QFontMetrics fm(m_font);
    return { fm.horizontalAdvance(text()) + 16, fm.height() + 12 };
}

void TextButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ink = m_color();
    if (!isEnabled())
        ink = platform::withOpacity(AppPalette::secondaryInk(), 0.45);
    else if (isDown())
        ink = platform::withOpacity(ink, 0.6);
    if (hasFocus()) {
        p.setPen(QPen(platform::withOpacity(ink, 0.5), 1.5));
        p.drawPath(roundedCardPath(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 6));
    }
    p.setFont(m_font);
    p.setPen(ink);
    p.drawText(rect(), Qt::AlignCenter, text());
}
