#pragma once
// Accessibility for painted views: a widget that paints many items (blocks, day cells) lists
// them as plain values, and assistive technology sees each one as an element of its own with a
// name, a hint, an identifier and, for buttons, a press action.
#include <QAccessible>
#include <QList>
#include <QRectF>
#include <QString>

class QWidget;

struct PaintedAccessibleItem {
    QRectF rect;  // in the widget's coordinates
    QString name;
    QString description;  // the hint
    QString identifier;   // a stable identifier for automation (e.g. "month.day.2026-09-14")
    QAccessible::Role role = QAccessible::StaticText;

    friend bool operator==(const PaintedAccessibleItem&, const PaintedAccessibleItem&) = default;
};

// Qt 6.4 has no identifier text of its own: an item's identifier is answered for UserText.
inline constexpr QAccessible::Text kAccessibleIdentifierText = QAccessible::UserText;

// Implemented by a painted widget (alongside QWidget) to expose its items.
class PaintedAccessibleSource {
public:
    virtual ~PaintedAccessibleSource() = default;
    virtual QList<PaintedAccessibleItem> accessibleItems() const = 0;
    // Presses item `index` (a button); the default does nothing.
    virtual void pressAccessibleItem(qsizetype index) { Q_UNUSED(index); }
};

// Registers the accessibility factory once; call from the source widget's constructor.
void installPaintedAccessibility();
