#include "kit/painted_accessibility.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

namespace {

class PaintedItemInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PaintedItemInterface(QWidget* owner, QAccessibleInterface* parent, qsizetype index)
        : m_owner(owner), m_parent(parent), m_index(index)
    {
    }

    bool isValid() const override { return m_owner && m_index < items().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_parent ? m_parent->window() : nullptr; }
    QAccessibleInterface* parent() const override { return m_parent; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        const PaintedAccessibleItem item = current();
        switch (t) {
        case QAccessible::Name: return item.name;
        case QAccessible::Description: return item.description;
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
        QAccessible::State s;
        if (!m_owner || !m_owner->isVisible())
            s.invisible = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        return current().role == QAccessible::Button ? QStringList{QAccessibleActionInterface::pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override
    {
        if (name == QAccessibleActionInterface::pressAction() && m_owner)
            if (auto* source = dynamic_cast<PaintedAccessibleSource*>(m_owner.data()))
                source->pressAccessibleItem(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QList<PaintedAccessibleItem> items() const
    {
        auto* source = m_owner ? dynamic_cast<PaintedAccessibleSource*>(m_owner.data()) : nullptr;
        return source ? source->accessibleItems() : QList<PaintedAccessibleItem>{};
    }
    PaintedAccessibleItem current() const { return items().value(m_index); }

    QPointer<QWidget> m_owner;
    QAccessibleInterface* m_parent;
    qsizetype m_index;
};

class PaintedWidgetInterface : public QAccessibleWidget {
public:
    explicit PaintedWidgetInterface(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Grouping) {}
    ~PaintedWidgetInterface() override
    {
        for (QAccessible::Id id : std::as_const(m_ids))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(source()->accessibleItems().size()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // One interface per position, kept while the widget lives; an item's text is read live.
        if (!m_ids.contains(index)) {
            auto* item = new PaintedItemInterface(widget(), const_cast<PaintedWidgetInterface*>(this), index);
            m_ids.insert(index, QAccessible::registerAccessibleInterface(item));
        }
        return QAccessible::accessibleInterface(m_ids.value(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto it = m_ids.begin(); it != m_ids.end(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        const QList<PaintedAccessibleItem> items = source()->accessibleItems();
        for (qsizetype i = items.size() - 1; i >= 0; --i)
            if (items[i].rect.contains(local))
                return child(int(i));
        return nullptr;
    }

private:
    PaintedAccessibleSource* source() const { return dynamic_cast<PaintedAccessibleSource*>(widget()); }
    mutable QHash<int, QAccessible::Id> m_ids;
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && dynamic_cast<PaintedAccessibleSource*>(widget))
        return new PaintedWidgetInterface(widget);
    return nullptr;
}

}  // namespace

void installPaintedAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

