#pragma once
// Accessibility for painted views: a widget that paints many items (blocks, day cells) lists
// them as plain values, and assistive technology sees each one as an element of its own with a
// name, a hint, an identifier and, for buttons, a press action. A widget that is pressed as a
// whole without being a QAbstractButton (a painted row, a panel) is seen as one button.
#include <QAccessible>
#include <QList>
#include <QRectF>
#include <QString>
#include <functional>

class QWidget;

// Runs `press` on `widget` later in this turn of the event loop, as a click would: an action asked
// for over the accessibility bus is answered first, so what the press opens (a sheet, a menu,
// another screen) never holds the caller's reply. Nothing runs when the widget went meanwhile.
void pressAfterReply(QWidget* widget, std::function<void(QWidget*)> press);

struct PaintedAccessibleItem {
    QRectF rect;  // in the widget's coordinates
    QString name;
    QString description;  // the hint
    QString identifier;   // a stable identifier for automation (e.g. "month.day.2026-09-14")
    QAccessible::Role role = QAccessible::StaticText;
    bool focused = false;  // the item the keyboard is on, while its widget has the focus
    // States a screen reader reads: a check box, radio button or page tab is checkable and says
    // whether it is checked; the chosen day is selected; a group that opens is expandable.
    bool checked = false;
    bool selected = false;
    bool expandable = false;
    bool expanded = false;

    friend bool operator==(const PaintedAccessibleItem&, const PaintedAccessibleItem&) = default;
};

// Qt 6.4 has no identifier text of its own: an item's identifier is answered for UserText.
inline constexpr QAccessible::Text kAccessibleIdentifierText = QAccessible::UserText;

// Implemented by a painted widget (alongside QWidget) to expose its items.
class PaintedAccessibleSource {
public:
    // Registers the accessibility factory: before the widget's own constructor can ask for its
    // interface (setting an accessible name does), which would otherwise be made without items
    // and kept for the widget's life.
    PaintedAccessibleSource();
    virtual ~PaintedAccessibleSource() = default;
    virtual QList<PaintedAccessibleItem> accessibleItems() const = 0;
    // Presses item `index` (a button, check box, radio button or page tab: what a click on it
    // does); the default does nothing.
    virtual void pressAccessibleItem(qsizetype index) { Q_UNUSED(index); }

    // Counts the calls of accessibleItemsChanged(): the interface reads the items again when it
    // has seen fewer.
    quint64 accessibleItemsRevision() const { return m_revision; }

protected:
    // Call whenever what accessibleItems() gives may have changed: other data, a new layout or
    // size, the keyboard on another item. While assistive technology listens, it is told at once
    // which items went, which came and which took the focus; otherwise this only counts.
    void accessibleItemsChanged();

private:
    quint64 m_revision = 0;
};

// Scrolls each scroll area that holds `widget`, innermost first, so that `rect` (in the widget's
// coordinates) shows with `margin` around it: the keyboard's item in a painted view that scrolls
// sideways in a narrow window, or below the page's fold.
void scrollIntoView(QWidget* widget, const QRectF& rect, int margin = 8);

// Implemented by a widget (alongside QWidget) that is pressed as a whole, as a click anywhere on
// it, Space or Return do: assistive technology sees a button with the press action, which does
// what a click does. Its name and hint are the widget's accessible name and description.
class AccessibleButtonSource {
public:
    AccessibleButtonSource();  // registers the factory, as PaintedAccessibleSource does
    virtual ~AccessibleButtonSource() = default;
    virtual void pressAccessibly() = 0;
};

// Has assistive technology read `widget`, a container of other widgets, as `role`: the rows of a
// long list drawn as widgets read as a list that a screen reader names as the keyboard enters it.
void setContainerRole(QWidget* widget, QAccessible::Role role);

// Tells assistive technology once more that the keyboard is on `widget` (on its painted item that
// has the keyboard, for a painted widget), so that a screen reader reads it whole again, new words
// and all. Qt's bridge hands a changed name or description on in a form screen readers cannot
// speak, while they always read where the focus goes; a focus told again on the element they are
// on is not read, so the focus is told first on a silent element beside the widget, and back on the
// widget once the reader has read that step (a painted item becomes a new element, the old one kept
// as it read). Every element a reader may still hold stays alive: one gone makes it say nothing.
// Nothing happens while the widget does not have the focus or nobody listens.
void retellFocus(QWidget* widget);

// For an update handler of the kit's that lets `event` through: hands it to `beneath`, the handler
// it was installed over, or to Qt's own handling where there was none.
void passUpdateOn(QAccessible::UpdateHandler beneath, QAccessibleEvent* event);

// Changes the widgets inside `area` wholesale without telling assistive technology of each one: a
// list of rows redrawn at every key of a search beside it would otherwise have a screen reader
// work through every label shown, hidden or renamed before it echoes the next key. While this
// lives, what the widgets inside `area` (and widgets being built, not yet placed) do is not told;
// when it goes, each widget something was not told of takes a new identity with its descendants,
// so that a screen reader takes the ones it knew for gone and reads them anew when it meets them,
// as the rows of Qt's own item views at a reset. What the focus does is told as ever.
class UntoldWidgetChanges {
public:
    explicit UntoldWidgetChanges(QWidget* area);
    ~UntoldWidgetChanges();
    UntoldWidgetChanges(const UntoldWidgetChanges&) = delete;
    UntoldWidgetChanges& operator=(const UntoldWidgetChanges&) = delete;
};
