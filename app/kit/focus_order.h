#pragma once
// Where the keyboard goes, and in what order a screen reader and the Tab key meet a screen's
// controls. A screen rebuilt in part (a list after an edit) puts its new widgets last among its
// children and last in the Tab chain; a control that disappears under the focus leaves the
// keyboard on whatever Qt finds next, often a container far away. These helpers put both right.
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace FocusOrder {

// The name a screen reader reads for `widget` (its accessible name, else what Qt derives).
QString spokenName(QWidget* widget);

// Whether Tab can stop on `widget` now: shown, enabled and taking the focus from Tab.
bool isTabStop(const QWidget* widget);

// The first Tab stop inside `area` that has a name, in Tab order; null when there is none.
QWidget* firstNamedTabStop(QWidget* area);

// The named Tab stop inside `area` that stands at or below `top` (in `area`'s coordinates),
// the nearest one; else the last one above it. Null when `area` has none.
QWidget* namedTabStopNear(QWidget* area, int top);

// The nearest widget before `widget` in the window's Tab chain that takes the focus in any way,
// inside `area` when one is given; null when there is none.
QWidget* focusableBefore(QWidget* widget, QWidget* area = nullptr);

// Puts `stops` one after the other in the Tab chain, the first right after `after` when given.
void chain(QWidget* after, const QList<QWidget*>& stops);

// Gives `widget` the keyboard focus, as the screen's own choice: the keeper below leaves it there.
void place(QWidget* widget);

// Puts the children of `container` that its layout holds, and their Tab stops, in the layout's
// order (top to bottom, leading to trailing), keeping the widgets that float over the layout on
// top; then does the same inside each of them. Call it after inserting widgets into a layout
// that already held others.
void orderAsLaidOut(QWidget* container);

// A control remembered across a rebuild: the widget itself while it lives, else one of the same
// kind, object name and spoken name.
struct Mark {
    QPointer<QWidget> widget;
    QString objectName;
    QString name;
    const QMetaObject* type = nullptr;

    bool isNull() const { return type == nullptr; }
};
Mark mark(QWidget* widget);
// The marked control if it is a Tab stop inside `area`, else its like there; null when neither.
QWidget* find(const Mark& mark, QWidget* area);

}  // namespace FocusOrder

// Keeps the keyboard near where it was when the control that had it goes away under it (a row
// completed or deleted, a list rebuilt after an edit, a button disabled while it works): the
// focus goes to the named control that now stands in its place (or the next one) in the nearest
// part of the screen that is still shown, not to whatever Qt finds next in the window. A button
// that was disabled under the focus gets it back when it is enabled again, unless the user has
// moved on. Moves the screen itself chooses (FocusOrder::place) are left alone.
class FocusKeeper final : public QObject {
    Q_OBJECT
public:
    explicit FocusKeeper(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusChanged(QWidget* old, QWidget* now);
    void settle();

    QWidget* m_window;
    // Where the lost control stood: the nearest ancestor still shown, and its top there.
    QPointer<QWidget> m_area;
    int m_top = 0;
    bool m_pending = false;
    // A control disabled under the focus, and what the focus went to then.
    QPointer<QWidget> m_disabled;
    QPointer<QWidget> m_standIn;
};
