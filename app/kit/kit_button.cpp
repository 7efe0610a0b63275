#include "kit/kit_button.h"

#include <QAccessibleWidget>
#include <QKeyEvent>

#include "kit/painted_accessibility.h"

namespace {

class KitButtonInterface : public QAccessibleWidget {
public:
    explicit KitButtonInterface(KitButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::Role role() const override { return button()->accessibleRole(); }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const KitButton* b = button();
        s.pressed = b->isDown();
        switch (b->accessibleRole()) {
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::PageTab:
            s.checkable = b->isCheckable();
            s.checked = b->isChecked();
            s.selectable = true;
            s.selected = b->isChecked();
            break;
        case QAccessible::ComboBox: s.hasPopup = true; break;
        default: break;
        }
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? withoutMnemonic(button()->text()) : name;
        }
        case QAccessible::Value: return button()->accessibleValue();
        default: return QAccessibleWidget::text(t);
        }
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << (button()->accessibleRole() == QAccessible::CheckBox ? toggleAction() : pressAction());
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        if (name != pressAction() && name != toggleAction() && name != showMenuAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (!widget()->isEnabled())
            return;
        // The click's own path: a screen that listens to clicked() stores and shows the change.
        pressAfterReply(widget(), [](QWidget* target) { static_cast<KitButton*>(target)->click(); });
    }

private:
    KitButton* button() const { return static_cast<KitButton*>(widget()); }
    static QString withoutMnemonic(QString text)
    {
        // "&&" is a literal ampersand, a single one marks the mnemonic.
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        text.remove(u'&');
        return text.replace(u'\x01', u'&');
    }
};

QAccessibleInterface* kitButtonFactory(const QString&, QObject* object)
{
    if (auto* button = qobject_cast<KitButton*>(object))
        return new KitButtonInterface(button);
    return nullptr;
}

}  // namespace

KitButton::KitButton(QWidget* parent) : QAbstractButton(parent)
{
    // Before a subclass's constructor can ask for the interface (setting a name does).
    static const bool installed = [] {
        QAccessible::installFactory(kitButtonFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void KitButton::setAccessibleRole(QAccessible::Role role)
{
    m_role = role;
}

QAccessible::Role KitButton::accessibleRole() const
{
    if (m_role)
        return *m_role;
    return isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
}

bool KitButton::isChoice() const
{
    const QAccessible::Role role = accessibleRole();
    return role == QAccessible::RadioButton || role == QAccessible::PageTab;
}

void KitButton::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier && isEnabled()) {
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void KitButton::nextCheckState()
{
    if (!isChoice())
        QAbstractButton::nextCheckState();
}

void KitButton::setAccessibleValue(const QString& value)
{
    if (value == m_value)
        return;
    m_value = value;
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(this, value);
    QAccessible::updateAccessibility(&event);
}
