#pragma once
// A two-way binding: a read, a write and a way to hear about changes, handed from the screen
// that owns a value to the screens that show or edit it. A binding holds no copy of the value:
// every read asks the owner again, so a write made anywhere else (another screen, a sync
// write-back, a reset) is what the next read returns, and `onChanged` tells the reader to read.
#include <QObject>
#include <functional>
#include <memory>
#include <utility>

namespace platform {

// A plain change signal for values that have no store of their own to watch (local bindings).
class ChangeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void notify() { emit changed(); }
signals:
    void changed();
};

template <typename T>
class Binding {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;
    // Connects `onChange` to the owner's change signal, in `context` (the connection ends with
    // it); called after every write that changed what a read returns.
    using Subscriber = std::function<QMetaObject::Connection(QObject* context, std::function<void()> onChange)>;

    Binding() = default;
    Binding(Getter get, Setter set, Subscriber subscribe = {})
        : m_get(std::move(get)), m_set(std::move(set)), m_subscribe(std::move(subscribe))
    {
    }

    bool isValid() const { return bool(m_get); }
    T value() const { return m_get ? m_get() : T{}; }
    T operator()() const { return value(); }
    void set(const T& newValue) const
    {
        if (m_set)
            m_set(newValue);
    }
    // Nothing is connected (and an invalid connection returned) when the owner cannot say.
    QMetaObject::Connection onChanged(QObject* context, std::function<void()> onChange) const
    {
        return m_subscribe ? m_subscribe(context, std::move(onChange)) : QMetaObject::Connection();
    }

    // A binding over a value of its own, for previews and tests of a screen.
    static Binding local(T initial)
    {
        struct Box {
            T value;
            ChangeNotifier notifier;
        };
        auto box = std::make_shared<Box>();
        box->value = std::move(initial);
        return Binding(
            [box] { return box->value; },
            [box](const T& v) {
                if constexpr (requires { v == v; }) {
                    if (box->value == v)
                        return;
                }
                box->value = v;
                box->notifier.notify();
            },
            [box](QObject* context, std::function<void()> onChange) {
                return QObject::connect(&box->notifier, &ChangeNotifier::changed, context, std::move(onChange));
            });
    }

    // Reads `fixed` and ignores writes.
    static Binding constant(T fixed)
    {
        return Binding([fixed] { return fixed; }, [](const T&) {});
    }

private:
    Getter m_get;
    Setter m_set;
    Subscriber m_subscribe;
};

}  // namespace platform
