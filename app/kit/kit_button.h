#pragma once
// The base of every button the screens draw themselves. It answers the keyboard and assistive
// technology the same way a click does:
// - Return and Enter click a focused button, as Space does (a picker opens on Space going down);
// - the accessibility action (Press for buttons, rows, links and choices, Toggle for switches and
//   check boxes) runs click(), so what a click stores, schedules or shows happens too;
// - it reads as the role it is given, with its checked state where it has one, and a picker reads
//   its shown value.
// A choice (a radio button or a page tab) is checked by its screen, which knows what is chosen: a
// click only reports it, and never unchecks it.
#include <QAbstractButton>
#include <QAccessible>
#include <optional>

class KitButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit KitButton(QWidget* parent = nullptr);

    // Button (the default, or CheckBox while checkable), CheckBox for switches, RadioButton or
    // PageTab for one of several exclusive choices, Link for what opens an address, ComboBox for
    // a picker showing a value.
    void setAccessibleRole(QAccessible::Role role);
    QAccessible::Role accessibleRole() const;
    bool isChoice() const;

    // The text is shown as written: an "&" in a fixed text ("Save & enable GitHub sync") or in data
    // is a letter, never the mark of a keyboard shortcut that would take Alt and the next key.
    void setText(const QString& text);

    // The value assistive technology reads: the entry a picker shows ("All tasks"), the address
    // of a link. A change is told to assistive technology.
    void setAccessibleValue(const QString& value);
    QString accessibleValue() const { return m_value; }
    // The entries a picker offers, which assistive technology reads as the combo box's list with
    // the shown one selected, as the desktop's own combo boxes show theirs.
    virtual QStringList accessibleChoices() const { return {}; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void nextCheckState() override;

private:
    std::optional<QAccessible::Role> m_role;
    QString m_value;
};
