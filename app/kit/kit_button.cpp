#include "kit/kit_button.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QKeyEvent>
#include <utility>

#include "kit/painted_accessibility.h"
#include "kit/shown_text_interface.h"

namespace {

class KitButtonInterface;

// A picker's list of entries (role List) and each entry (role ListItem), read from the picker at
// every question: they hold nothing of their own.
class ChoicePart : public QAccessibleInterface {
public:
    // `index` -1 is the list, else the entry at that index.
    ChoicePart(const KitButtonInterface* combo, int index) : m_combo(combo), m_index(index) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return m_index < 0 ? QAccessible::List : QAccessible::ListItem; }
    QAccessible::State state() const override;

private:
    const KitButtonInterface* m_combo;  // deletes this part before it goes
    int m_index;
};

// A picker also answers as read-only text, its shown entry: screen readers that ask a combo box for
// the text it displays (rather than the selection of its list) read the value from it.
class KitButtonInterface : public QAccessibleWidget, public ShownTextInterface {
public:
    explicit KitButtonInterface(KitButton* button) : QAccessibleWidget(button, QAccessible::Button) {}
    ~KitButtonInterface() override
    {
        for (QAccessible::Id id : std::as_const(m_parts))
            QAccessible::deleteAccessibleInterface(id);
    }

    bool hasList() const { return button()->accessibleRole() == QAccessible::ComboBox; }
    QStringList choices() const { return button()->accessibleChoices(); }
    int chosen() const { return int(choices().indexOf(button()->accessibleValue())); }
    // The list (-1) or an entry, made when first asked for and kept while this interface lives.
    QAccessibleInterface* part(int index) const
    {
        QAccessible::Id& id = m_parts[index];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new ChoicePart(this, index));
        return QAccessible::accessibleInterface(id);
    }

    int childCount() const override { return hasList() ? 1 : QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (!hasList())
            return QAccessibleWidget::child(index);
        return index == 0 ? part(-1) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!hasList())
            return QAccessibleWidget::indexOfChild(child);
        return m_parts.contains(-1) && QAccessible::accessibleInterface(m_parts[-1]) == child ? 0 : -1;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && hasList())
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The shown entry as text.
    QString shownText() const override { return shown(); }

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
    using ShownTextInterface::text;
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? button()->text() : name;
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
    // A name that already says the value ("Course, CPSC 021", "2 tags") is not followed by it again.
    QString shown() const
    {
        const QString value = button()->accessibleValue();
        return widget()->accessibleName().contains(value) ? QString() : value;
    }
    mutable QHash<int, QAccessible::Id> m_parts;
};

bool ChoicePart::isValid() const
{
    return m_combo->isValid() && m_combo->hasList() && (m_index < 0 || m_index < m_combo->choices().size());
}

QWindow* ChoicePart::window() const
{
    return m_combo->window();
}

QAccessibleInterface* ChoicePart::parent() const
{
    return m_index < 0 ? const_cast<KitButtonInterface*>(m_combo) : m_combo->part(-1);
}

QAccessibleInterface* ChoicePart::child(int index) const
{
    return m_index < 0 && index >= 0 && index < m_combo->choices().size() ? m_combo->part(index) : nullptr;
}

int ChoicePart::childCount() const
{
    return m_index < 0 ? int(m_combo->choices().size()) : 0;
}

int ChoicePart::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* entry = dynamic_cast<const ChoicePart*>(child);
    return m_index < 0 && entry && entry->m_combo == m_combo ? entry->m_index : -1;
}

QString ChoicePart::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name)
        return {};
    return m_index < 0 ? m_combo->text(QAccessible::Name) : m_combo->choices().value(m_index);
}

QRect ChoicePart::rect() const
{
    return m_combo->rect();
}

QAccessible::State ChoicePart::state() const
{
    // The list pops up only when the picker is pressed: the entries are there to be read.
    QAccessible::State s;
    s.invisible = m_combo->state().invisible;
    if (m_index >= 0) {
        s.selectable = true;
        s.selected = m_index == m_combo->chosen();
    }
    return s;
}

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

void KitButton::setText(const QString& text)
{
    QAbstractButton::setText(text);
    setShortcut(QKeySequence());
}

void KitButton::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A picker opens its menu as Space goes down, as the desktop's combo boxes do, not on its
    // release as a button clicks (a release may never come to the planner while a menu opens).
    const bool pickerSpace = event->key() == Qt::Key_Space && accessibleRole() == QAccessible::ComboBox;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((enter || pickerSpace) && modifiers == Qt::NoModifier && isEnabled()) {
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
    const QString old = std::exchange(m_value, value);
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(this, value);
    QAccessible::updateAccessibility(&event);
    if (accessibleRole() == QAccessible::ComboBox) {
        // The shown text changed as well (KitButtonInterface::shown): a screen reader on the
        // picker reads the new entry.
        const auto shown = [this](const QString& v) { return accessibleName().contains(v) ? QString() : v; };
        if (shown(old) != shown(value)) {
            QAccessibleTextUpdateEvent text(this, 0, shown(old), shown(value));
            QAccessible::updateAccessibility(&text);
        }
    }
}
