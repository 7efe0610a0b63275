#include "kit/focus_order.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

// The control the screen itself gave the focus in this turn of the event loop.
QPointer<QWidget> s_placed;

void collectLaidOut(QLayout* layout, QList<QWidget*>& out)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget())
            out.append(widget);
        else if (QLayout* inner = item->layout())
            collectLaidOut(inner, out);
    }
}

QList<QWidget*> childWidgets(const QWidget* container)
{
    QList<QWidget*> out;
    for (QObject* child : container->children())
        if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow())
            out.append(static_cast<QWidget*>(child));
    return out;
}

// Children in the layout's order, each in the slot one of them held: what floats above or below
// the layout keeps its place among them.
void orderChildren(QWidget* container)
{
    QLayout* layout = container->layout();
    if (!layout)
        return;
    QList<QWidget*> laid;
    collectLaidOut(layout, laid);
    if (laid.size() < 2)
        return;
    const QList<QWidget*> children = childWidgets(container);
    const QSet<QWidget*> laidSet(laid.cbegin(), laid.cend());
    QList<QWidget*> order = children;
    int next = 0;
    for (QWidget*& slot : order)
        if (laidSet.contains(slot))
            slot = laid[next++];
    if (next != laid.size() || order == children)
        return;  // a laid-out widget that is not a child (never expected), or nothing to change
    for (QWidget* widget : std::as_const(order))
        widget->raise();
}

void orderTree(QWidget* container)
{
    orderChildren(container);
    for (QWidget* child : childWidgets(container))
        orderTree(child);
}

bool takesTab(const QWidget* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() && !widget->isWindow();
}

void collectStops(QWidget* container, QList<QWidget*>& out)
{
    for (QWidget* child : childWidgets(container)) {
        if (takesTab(child))
            out.append(child);
        collectStops(child, out);
    }
}

// Walks the window's widgets in their order up to `container`, keeping the last Tab stop met;
// true once `container` is reached.
bool stopBefore(QWidget* from, QWidget* container, QWidget*& last)
{
    for (QWidget* child : childWidgets(from)) {
        if (child == container)
            return true;
        if (takesTab(child))
            last = child;
        if (stopBefore(child, container, last))
            return true;
    }
    return false;
}

// The Tab chain inside `container` in the order of its (ordered) children, where its first stop
// in the chain stood.
void orderTabStops(QWidget* container)
{
    QList<QWidget*> stops;
    collectStops(container, stops);
    if (stops.size() < 2)
        return;
    const QSet<QWidget*> members(stops.cbegin(), stops.cend());
    QWidget* window = container->window();
    QList<QWidget*> chained;
    // A stop from elsewhere between two of the container's own (a control pinned below a list,
    // passed over by rows made after it) puts the rest of the container after it.
    bool interleaved = false;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (members.contains(w))
            chained.append(w);
        else if (!chained.isEmpty() && chained.size() < stops.size() && takesTab(w))
            interleaved = true;
    }
    if (chained == stops && !interleaved)
        return;
    // After the last stop that comes before the container in the window.
    QWidget* anchor = nullptr;
    stopBefore(window, container, anchor);
    FocusOrder::chain(anchor, stops);
}

}  // namespace

namespace FocusOrder {

QString spokenName(QWidget* widget)
{
    if (!widget)
        return {};
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(widget);
    return element ? element->text(QAccessible::Name).trimmed() : QString();
}

bool isTabStop(const QWidget* widget)
{
    return widget && widget->isVisible() && widget->isEnabled() && takesTab(widget);
}

QWidget* firstNamedTabStop(QWidget* area)
{
    if (!area || !area->isVisible())
        return nullptr;
    // The Tab chain runs through the whole window; the first of its stops inside `area`.
    QWidget* window = area->window();
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (area->isAncestorOf(w) && isTabStop(w) && !spokenName(w).isEmpty())
            return w;
    return nullptr;
}

QWidget* namedTabStopNear(QWidget* area, int top)
{
    if (!area || !area->isVisible())
        return nullptr;
    QWidget* below = nullptr;
    QWidget* above = nullptr;
    int belowTop = std::numeric_limits<int>::max();
    int aboveTop = std::numeric_limits<int>::min();
    for (QWidget* w : area->findChildren<QWidget*>()) {
        if (!isTabStop(w))
            continue;
        const int y = w->mapTo(area, QPoint(0, 0)).y();
        // A name is asked for only of the candidates that would win.
        if (y >= top ? y < belowTop : y > aboveTop) {
            if (spokenName(w).isEmpty())
                continue;
            if (y >= top) {
                below = w;
                belowTop = y;
            } else {
                above = w;
                aboveTop = y;
            }
        }
    }
    return below ? below : above;
}

QWidget* focusableBefore(QWidget* widget, QWidget* area)
{
    for (QWidget* w = widget->previousInFocusChain(); w && w != widget && !w->isWindow(); w = w->previousInFocusChain()) {
        if (area && !area->isAncestorOf(w))
            return nullptr;
        if (w->focusPolicy() != Qt::NoFocus)
            return w;
    }
    return nullptr;
}

void chain(QWidget* after, const QList<QWidget*>& stops)
{
    QWidget* previous = after;
    for (QWidget* stop : stops) {
        if (previous)
            QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

void place(QWidget* widget)
{
    if (!widget)
        return;
    const bool first = !s_placed;
    s_placed = widget;
    widget->setFocus(Qt::OtherFocusReason);
    if (first)
        QTimer::singleShot(0, qApp, [] { s_placed = nullptr; });
}

void orderAsLaidOut(QWidget* container)
{
    if (!container)
        return;
    orderTree(container);
    orderTabStops(container);
}

Mark mark(QWidget* widget)
{
    if (!widget)
        return {};
    return {widget, widget->objectName(), spokenName(widget), widget->metaObject()};
}

QWidget* find(const Mark& mark, QWidget* area)
{
    if (mark.isNull() || !area)
        return nullptr;
    if (mark.widget && (area == mark.widget || area->isAncestorOf(mark.widget)) && isTabStop(mark.widget))
        return mark.widget;
    for (QWidget* w : area->findChildren<QWidget*>(mark.objectName))
        if (w->metaObject() == mark.type && isTabStop(w) && spokenName(w) == mark.name)
            return w;
    return nullptr;
}

}  // namespace FocusOrder

FocusKeeper::FocusKeeper(QWidget* window) : QObject(window), m_window(window)
{
    connect(qApp, &QApplication::focusChanged, this, &FocusKeeper::focusChanged);
}

void FocusKeeper::focusChanged(QWidget* old, QWidget* now)
{
    if (!old || old == now || old->window() != m_window)
        return;
    // Only a control that went away from under the focus: hidden, disabled, or gone while its
    // window kept the keyboard. A click or a Tab elsewhere leaves it shown and enabled.
    const bool hidden = !old->isVisible();
    const bool disabled = !old->isEnabled();
    const bool cleared = !now && QApplication::activeWindow() == m_window;
    if (!hidden && !disabled && !cleared)
        return;
    // The nearest ancestor that still shows, and where the control stood in it.
    QWidget* area = old->parentWidget();
    while (area && area != m_window && !area->isVisible())
        area = area->parentWidget();
    if (!area || area == m_window)
        return;
    m_area = area;
    m_top = old->mapTo(area, QPoint(0, 0)).y();
    // A control disabled earlier and not enabled since is no longer waited for.
    if (m_disabled)
        m_disabled->removeEventFilter(this);
    m_disabled = disabled && !hidden ? old : nullptr;
    if (!m_pending) {
        m_pending = true;
        QTimer::singleShot(0, this, [this] { settle(); });
    }
}

void FocusKeeper::settle()
{
    m_pending = false;
    QWidget* focus = QApplication::focusWidget();
    if (QApplication::activeWindow() != m_window || (focus && focus == s_placed))
        return;
    // The part of the screen the control was in, or the nearest one around it that still shows.
    for (QWidget* area = m_area; area && area != m_window; area = area->parentWidget()) {
        if (!area->isVisible())
            continue;
        const int top = area == m_area ? m_top : m_area->mapTo(area, QPoint(0, m_top)).y();
        if (QWidget* target = FocusOrder::namedTabStopNear(area, top)) {
            if (target != focus)
                FocusOrder::place(target);
            if (m_disabled) {
                m_standIn = target;
                m_disabled->installEventFilter(this);
            }
            return;
        }
    }
}

bool FocusKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && watched == m_disabled && m_disabled->isEnabled()) {
        m_disabled->removeEventFilter(this);
        QWidget* back = std::exchange(m_disabled, nullptr);
        // Unless the user has moved on meanwhile.
        if (QApplication::focusWidget() == m_standIn && FocusOrder::isTabStop(back))
            FocusOrder::place(back);
    }
    return QObject::eventFilter(watched, event);
}
