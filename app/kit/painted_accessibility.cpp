#include "kit/painted_accessibility.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <utility>

#include "kit/live_status.h"

namespace {

void tell(QAccessibleInterface* iface, QAccessible::Event type)
{
    if (!iface)
        return;
    QAccessibleEvent event(iface, type);
    QAccessible::updateAccessibility(&event);
}

// The same element: what assistive technology keeps of an item besides its place, focus, hint
// and checked state, whose changes are told as such. The desktop's bridge passes on no change of
// the selected or expanded state, so an item that changes those is told as a new element.
bool sameElement(const PaintedAccessibleItem& a, const PaintedAccessibleItem& b)
{
    return a.name == b.name && a.identifier == b.identifier && a.role == b.role && a.selected == b.selected
           && a.expandable == b.expandable && a.expanded == b.expanded;
}

// How long the focus stays on its step aside (retellFocus) when no reader takes the step: long
// enough for a reader on a loaded machine, seconds behind with its events.
constexpr int kLongestFocusStepMs = 10000;

// More elements coming and going than this in one change are not told one by one.
constexpr qsizetype kMostToldChanges = 16;

// Roles the keyboard stops at and a click presses.
bool isPressable(QAccessible::Role role)
{
    return role == QAccessible::Button || role == QAccessible::CheckBox || role == QAccessible::RadioButton
           || role == QAccessible::PageTab;
}


class PaintedWidgetInterface;

class PaintedItemInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PaintedItemInterface(QWidget* owner, const PaintedWidgetInterface* parent, qsizetype index)
        : m_owner(owner), m_parent(parent), m_index(index)
    {
    }

    bool isValid() const override;
    // Keeps what the item read as, no longer shown nor focused and out of its widget's elements:
    // an element a screen reader may still hold as where the focus was, which answers it as such
    // and never reads as the element that takes its place.
    void retire()
    {
        PaintedAccessibleItem item = current();
        item.focused = false;
        item.rect = {};
        m_retired = item;
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        const PaintedAccessibleItem item = current();
        switch (t) {
        case QAccessible::Name: return item.name;
        case QAccessible::Description: {
            // Words the widget is read with as the keyboard lands on it go with the item it lands on.
            const QString words = item.focused ? focusWords(m_owner) : QString();
            if (words.isEmpty())
                return item.description;
            return item.description.isEmpty() ? words : words + QStringLiteral(". ") + item.description;
        }
        case QAccessible::Help: return item.description;
        case kAccessibleIdentifierText: return item.identifier;
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!m_owner)
            return {};
        const QRect local = current().rect.toAlignedRect();
        return QRect(m_owner->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return current().role; }
    QAccessible::State state() const override
    {
        const PaintedAccessibleItem item = current();
        QAccessible::State s;
        if (!m_owner || !m_owner->isVisible() || m_retired)
            s.invisible = true;
        // Buttons, check boxes and choices are the keyboard's stops in a painted view, and any
        // item the keyboard is on (a blocked time the arrows stop at).
        s.focusable = isPressable(item.role) || item.focused;
        s.focused = item.focused;
        s.checkable = item.role == QAccessible::CheckBox || item.role == QAccessible::RadioButton
                      || item.role == QAccessible::PageTab;
        s.checked = item.checked;
        s.selectable = item.selected || item.role == QAccessible::PageTab;
        s.selected = item.selected;
        s.expandable = item.expandable;
        s.expanded = item.expanded;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        const QAccessible::Role role = current().role;
        if (!isPressable(role) || m_retired)
            return {};
        return {role == QAccessible::CheckBox ? QAccessibleActionInterface::toggleAction() : QAccessibleActionInterface::pressAction()};
    }
    void doAction(const QString& name) override
    {
        if (!m_owner || !actionNames().contains(name))
            return;
        pressAfterReply(m_owner, [index = m_index](QWidget* owner) {
            if (auto* source = dynamic_cast<PaintedAccessibleSource*>(owner))
                source->pressAccessibleItem(index);
        });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    PaintedAccessibleItem current() const;

    QPointer<QWidget> m_owner;
    const PaintedWidgetInterface* m_parent;  // deletes this interface before it goes
    qsizetype m_index;
    std::optional<PaintedAccessibleItem> m_retired;
};

// The painted widget: its items as last read, one child element per item. An element is made
// when it is first asked for, or announced, and kept while its item stays the same element.
class PaintedWidgetInterface : public QAccessibleWidget {
public:
    explicit PaintedWidgetInterface(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Grouping) {}
    ~PaintedWidgetInterface() override
    {
        for (QAccessible::Id id : std::as_const(m_ids))
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        if (m_retired)
            QAccessible::deleteAccessibleInterface(m_retired);
    }

    int childCount() const override
    {
        refresh();
        return int(m_items.size());
    }
    QAccessibleInterface* child(int index) const override
    {
        refresh();
        return index >= 0 && index < m_items.size() ? element(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (qsizetype i = 0; i < m_ids.size() && i < m_items.size(); ++i)
            if (m_ids[i] && QAccessible::accessibleInterface(m_ids[i]) == child)
                return int(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        refresh();
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        for (qsizetype i = m_items.size() - 1; i >= 0; --i)
            if (m_items[i].rect.contains(local))
                return element(i);
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        refresh();
        for (qsizetype i = 0; i < m_items.size(); ++i)
            if (m_items[i].focused)
                return element(i);
        return QAccessibleWidget::focusChild();
    }

    bool hasItem(qsizetype index) const { return index >= 0 && index < m_items.size(); }

    // The item the keyboard is on, told as a new element that has the focus. The element a
    // screen reader knew stays, retired, until the next time: one it still holds as where the
    // focus was must answer, or it says nothing of the new one.
    void retellFocused() const
    {
        refresh();
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            if (!m_items[i].focused)
                continue;
            const QAccessible::Id old = std::exchange(m_ids[i], 0);
            if (auto* known = old ? static_cast<PaintedItemInterface*>(QAccessible::accessibleInterface(old)) : nullptr)
                known->retire();
            tell(element(i), QAccessible::Focus);
            // Only now, as in sync(): the new element must not take the old one's identifier.
            if (m_retired)
                QAccessible::deleteAccessibleInterface(m_retired);
            m_retired = old;
            return;
        }
    }
    PaintedAccessibleItem item(qsizetype index) const { return m_items.value(index); }

    // Reads the items again. With `announce`, assistive technology is told of each element that
    // went (while it still reads as it was), of each that came, and of the one the keyboard is
    // on now. Without, elements made earlier stay and read their items' new values, as nobody
    // has kept the old ones.
    void sync(bool announce) const
    {
        PaintedAccessibleSource* s = source();
        if (!s)
            return;
        m_revision = s->accessibleItemsRevision();
        QList<PaintedAccessibleItem> items = s->accessibleItems();
        const qsizetype kept = std::min(items.size(), m_items.size());
        QList<qsizetype> came;
        QList<qsizetype> went;  // known elements whose items changed or went
        qsizetype focused = -1;  // the keyboard's item, when it is a new element
        QList<qsizetype> flipped;
        QList<qsizetype> described;
        for (qsizetype i = 0; i < std::max(items.size(), m_items.size()); ++i) {
            const bool same = i < kept && sameElement(m_items[i], items[i]);
            if (same && m_items[i].description != items[i].description)
                described.append(i);
            if (same && m_items[i].checked != items[i].checked)
                flipped.append(i);
            if (!same && i < m_ids.size() && m_ids[i])
                went.append(i);
            if (!same && i < items.size())
                came.append(i);
            if (i < items.size() && items[i].focused && !(same && m_items[i].focused))
                focused = i;
        }
        QList<QAccessible::Id> gone;
        // A change of most of the list (a search typed into a field beside it), told element by
        // element, would keep a screen reader busy for seconds with hundreds of events about items
        // nobody is on. Then the elements it knew go without a word, as the rows of Qt's own item
        // views go at a reset, and it reads the list anew when it next comes to it.
        const bool wholesale = came.size() + went.size() > kMostToldChanges;
        if (announce && wholesale) {
            for (QAccessible::Id& id : m_ids)
                if (id)
                    gone.append(std::exchange(id, 0));
            // The keyboard's item, if any, is a new element too.
            focused = -1;
            for (qsizetype i = 0; i < items.size(); ++i)
                if (items[i].focused)
                    focused = i;
        } else if (announce) {
            for (qsizetype i : std::as_const(went)) {
                tell(QAccessible::accessibleInterface(m_ids[i]), QAccessible::ObjectDestroyed);
                gone.append(std::exchange(m_ids[i], 0));
            }
        }
        m_items = std::move(items);
        if (m_ids.size() < m_items.size())
            m_ids.resize(m_items.size());
        if (!announce)
            return;
        if (!wholesale) {
            for (qsizetype i : std::as_const(came))
                tell(element(i), QAccessible::ObjectCreated);
            // Only elements assistive technology already knows: a new one is read whole.
            for (qsizetype i : std::as_const(described))
                if (m_ids[i])
                    tell(element(i), QAccessible::DescriptionChanged);
            for (qsizetype i : std::as_const(flipped))
                if (m_ids[i]) {
                    QAccessible::State checked;
                    checked.checked = true;
                    QAccessibleStateChangeEvent event(element(i), checked);
                    QAccessible::updateAccessibility(&event);
                }
        }
        if (focused >= 0)
            tell(element(focused), QAccessible::Focus);
        // Only now: Qt gives a new element the identifier of one just deleted, and a screen reader
        // would take the new element for the old one it knew under that identifier.
        for (QAccessible::Id id : std::as_const(gone))
            QAccessible::deleteAccessibleInterface(id);
    }

private:
    PaintedAccessibleSource* source() const { return dynamic_cast<PaintedAccessibleSource*>(widget()); }
    // A widget asked before anything was read, or changed since without announcing (nobody
    // listened), is read now.
    void refresh() const
    {
        if (const PaintedAccessibleSource* s = source(); s && (!m_revision || *m_revision != s->accessibleItemsRevision()))
            sync(false);
    }
    QAccessibleInterface* element(qsizetype index) const
    {
        if (!m_ids[index])
            m_ids[index] = QAccessible::registerAccessibleInterface(new PaintedItemInterface(widget(), this, index));
        return QAccessible::accessibleInterface(m_ids[index]);
    }

    mutable QList<PaintedAccessibleItem> m_items;
    mutable QList<QAccessible::Id> m_ids;  // by item; 0 where no element was made
    mutable QAccessible::Id m_retired = 0;  // the element last retold afresh, kept (retellFocused)
    mutable std::optional<quint64> m_revision;
};

bool PaintedItemInterface::isValid() const
{
    return m_owner && (m_retired || m_parent->hasItem(m_index));
}

QWindow* PaintedItemInterface::window() const
{
    return m_parent->window();
}

QAccessibleInterface* PaintedItemInterface::parent() const
{
    return const_cast<PaintedWidgetInterface*>(m_parent);
}

PaintedAccessibleItem PaintedItemInterface::current() const
{
    return m_retired ? *m_retired : m_parent->item(m_index);
}

// A widget pressed as a whole: a button whose press does what a click does.
class PressableWidgetInterface : public QAccessibleWidget {
public:
    explicit PressableWidgetInterface(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}
    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (!widget()->isEnabled())
            return;
        pressAfterReply(widget(), [](QWidget* target) {
            if (auto* source = dynamic_cast<AccessibleButtonSource*>(target))
                source->pressAccessibly();
        });
    }
};

constexpr char kContainerRoleProperty[] = "tamberContainerRole";
constexpr char kFocusStepProperty[] = "tamberFocusStep";

// The focus a retold control waits to have told again, after its step aside (retellFocus).
struct FocusReturn {
    QPointer<QWidget> target;
    QPointer<QWidget> step;
    quint64 generation = 0;
};
FocusReturn& focusReturn()
{
    static FocusReturn pending;
    return pending;
}

void tellFocusBack(quint64 generation)
{
    FocusReturn& pending = focusReturn();
    if (pending.generation != generation || !pending.target)
        return;
    QWidget* target = std::exchange(pending.target, nullptr);
    pending.step = nullptr;
    if (target->hasFocus() && QAccessible::isActive())
        tell(QAccessible::queryAccessibleInterface(target), QAccessible::Focus);
}

// Where the focus steps aside: a hidden element with no name, no role a reader says and one action.
// A reader asks for the action's key binding only as it reads the element, which it does only
// once it has taken it as where the focus is: the focus goes back then. Told back any earlier, the
// step would be skipped (a reader behind with its events skips a focus when one on another element
// came after it) and the way back taken for a focus on the element it is on already, not read.
class FocusStepInterface : public QAccessibleWidget {
public:
    explicit FocusStepInterface(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}
    QStringList actionNames() const override { return {setFocusAction()}; }
    void doAction(const QString&) override {}
    QStringList keyBindingsForAction(const QString&) const override
    {
        const FocusReturn& pending = focusReturn();
        if (pending.target && pending.step == widget()) {
            // After the reply: the reader waits for it.
            QMetaObject::invokeMethod(qApp, [generation = pending.generation] { tellFocusBack(generation); },
                                      Qt::QueuedConnection);
        }
        return {};
    }
};


QAccessibleInterface* factory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (widget->property(kFocusStepProperty).toBool())
        return new FocusStepInterface(widget);
    if (const QVariant role = widget->property(kContainerRoleProperty); role.isValid())
        return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
    if (dynamic_cast<PaintedAccessibleSource*>(widget))
        return new PaintedWidgetInterface(widget);
    if (dynamic_cast<AccessibleButtonSource*>(widget))
        return new PressableWidgetInterface(widget);
    return nullptr;
}

void installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace

PaintedAccessibleSource::PaintedAccessibleSource()
{
    installFactory();
}

void PaintedAccessibleSource::accessibleItemsChanged()
{
    ++m_revision;
    // Nobody to tell: the interface, if any, reads the items again when next asked.
    if (!QAccessible::isActive())
        return;
    auto* widget = dynamic_cast<QWidget*>(this);
    if (auto* iface = widget ? dynamic_cast<PaintedWidgetInterface*>(QAccessible::queryAccessibleInterface(widget)) : nullptr)
        iface->sync(true);
}

void pressAfterReply(QWidget* widget, std::function<void(QWidget*)> press)
{
    QMetaObject::invokeMethod(
        widget, [target = QPointer<QWidget>(widget), press = std::move(press)] {
            if (target)
                press(target.data());
        },
        Qt::QueuedConnection);
}

void scrollIntoView(QWidget* widget, const QRectF& rect, int margin)
{
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        const QPoint centre = widget->mapTo(area->widget(), rect.center().toPoint());
        area->ensureVisible(centre.x(), centre.y(), int(rect.width() / 2) + margin, int(rect.height() / 2) + margin);
    }
}

AccessibleButtonSource::AccessibleButtonSource()
{
    installFactory();
}

void setContainerRole(QWidget* widget, QAccessible::Role role)
{
    installFactory();
    widget->setProperty(kContainerRoleProperty, int(role));
    // An interface made before (setting a name makes one) is dropped, so the next question gets
    // the role.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (iface && iface->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

namespace {

struct Untold {
    QList<QPointer<QWidget>> areas;
    QList<QPointer<QWidget>> changed;
    QAccessible::UpdateHandler previous = nullptr;
};
Untold& untold()
{
    static Untold state;
    return state;
}

bool isUntold(QAccessibleEvent* event)
{
    switch (event->type()) {
    case QAccessible::Focus:
    case QAccessible::ObjectDestroyed:  // what went is gone whether or not it is told
        return false;
    default:
        break;
    }
    QObject* object = event->object();
    if (!object || !object->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(object);
    // A widget being built for the change: not placed anywhere, never shown.
    if (!widget->parentWidget() && !widget->isVisible())
        return true;
    for (const QPointer<QWidget>& area : std::as_const(untold().areas))
        if (area && area->isAncestorOf(widget))
            return true;
    return false;
}

void handleUpdate(QAccessibleEvent* event)
{
    Untold& state = untold();
    if (isUntold(event)) {
        auto* widget = static_cast<QWidget*>(event->object());
        if (state.changed.isEmpty() || state.changed.constLast() != widget)
            state.changed.append(widget);
        return;
    }
    passUpdateOn(state.previous, event);
}

void renewIdentity(QWidget* widget)
{
    // The next question about the widget makes a new interface with a new identifier.
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

// Where a screen reader's focus steps aside while the keyboard stays on `widget`: a hidden child of
// the widget's parent with no name and no role a reader says, one a parent, made when first
// needed. Beside the control, so that going there and back crosses no container a reader would
// name. None where the parent's element does not count it among its children (a reader takes an
// element out of its parent's children for one that has gone).
QAccessibleInterface* focusStepBeside(QWidget* widget)
{
    QWidget* parent = widget->isWindow() ? nullptr : widget->parentWidget();
    if (!parent)
        return nullptr;
    auto* step = parent->findChild<QWidget*>(QStringLiteral("kitFocusStep"), Qt::FindDirectChildrenOnly);
    if (!step) {
        installFactory();
        step = new QWidget(parent);
        step->setProperty(kFocusStepProperty, true);
        step->setObjectName(QStringLiteral("kitFocusStep"));
        step->setFocusPolicy(Qt::NoFocus);
        step->setAttribute(Qt::WA_TransparentForMouseEvents);
        step->setGeometry(0, 0, 0, 0);
        step->hide();
    }
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(step);
    QAccessibleInterface* parentIface = iface ? iface->parent() : nullptr;
    if (!parentIface || parentIface->indexOfChild(iface) < 0)
        return nullptr;
    return iface;
}

}  // namespace

void passUpdateOn(QAccessible::UpdateHandler beneath, QAccessibleEvent* event)
{
    if (beneath) {
        beneath(event);
        return;
    }
    // Qt's own handling (the platform's bridge), with whatever handler is on top put back after.
    const QAccessible::UpdateHandler top = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(top);
}

void retellFocus(QWidget* widget)
{
    if (!widget || !widget->hasFocus() || !QAccessible::isActive())
        return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (auto* painted = dynamic_cast<PaintedWidgetInterface*>(iface)) {
        painted->retellFocused();
        return;
    }
    // The focus steps onto a living element beside the control and comes back once a reader has
    // taken the step (FocusStepInterface): a reader reads a control it comes back to whole, and
    // never meets an identity that has gone (one it still holds as where the focus was, half
    // answering from its cache, makes it say nothing). With no reader asking, the focus comes
    // back after kLongestFocusStepMs.
    FocusReturn& pending = focusReturn();
    if (pending.target == widget)
        return;  // on its way back already, to be read with the words it holds then
    if (QAccessibleInterface* step = focusStepBeside(widget)) {
        pending.target = widget;
        pending.step = static_cast<QWidget*>(step->object());
        const quint64 generation = ++pending.generation;
        tell(step, QAccessible::Focus);
        QTimer::singleShot(kLongestFocusStepMs, qApp, [generation] { tellFocusBack(generation); });
        return;
    }
    // No step fits beside it (a window of its own, a parent that lists no plain children): the
    // control takes a new identity, told as a new focus.
    tell(iface, QAccessible::ObjectDestroyed);
    renewIdentity(widget);
    tell(QAccessible::queryAccessibleInterface(widget), QAccessible::Focus);
}

UntoldWidgetChanges::UntoldWidgetChanges(QWidget* area)
{
    Untold& state = untold();
    if (state.areas.isEmpty())
        state.previous = QAccessible::installUpdateHandler(&handleUpdate);
    state.areas.append(area);
}

UntoldWidgetChanges::~UntoldWidgetChanges()
{
    Untold& state = untold();
    state.areas.removeLast();
    if (!state.areas.isEmpty())
        return;
    QAccessible::installUpdateHandler(state.previous);
    state.previous = nullptr;
    QSet<QWidget*> renewed;
    const QList<QPointer<QWidget>> changed = std::exchange(state.changed, {});
    for (const QPointer<QWidget>& widget : changed) {
        if (!widget || renewed.contains(widget))
            continue;
        QList<QWidget*> tree = widget->findChildren<QWidget*>();
        tree.prepend(widget);
        for (QWidget* w : std::as_const(tree))
            if (!renewed.contains(w)) {
                renewed.insert(w);
                renewIdentity(w);
            }
    }
}
