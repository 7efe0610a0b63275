#pragma once
// Waiting in a coroutine for the next emission of a signal that may fire again before the
// waiting coroutine runs: `co_await platform::nextEmission(object, &Type::signal);`
//
// QCoro's own signal awaiter resumes through a queued call that points into the awaiter itself.
// When the signal fires twice before the first call is delivered, the second call runs after the
// first one has resumed the coroutine and freed the awaiter, and reads freed memory (a crash seen
// when two refreshes ended in one turn of the event loop). Here every such call holds the state
// it needs, and only the first one resumes.
//
// As with QCoro's awaiter, the coroutine is resumed from the event loop, never inside the emit;
// it is not resumed when the object is destroyed first, and does not wait if it already is.
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <utility>

namespace platform {

template <typename T, typename Signal>
class NextEmission {
public:
    NextEmission(T* object, Signal signal) : m_object(object), m_signal(signal) {}

    bool await_ready() const noexcept { return m_object.isNull(); }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto state = std::make_shared<State>();
        state->waiting = waiting;
        state->connection = QObject::connect(
            m_object.data(), m_signal, m_object.data(),
            [state](auto&&...) {
                if (!state->waiting)
                    return;
                QObject::disconnect(state->connection);
                std::exchange(state->waiting, nullptr).resume();
            },
            Qt::QueuedConnection);
    }

    void await_resume() const noexcept {}

private:
    struct State {
        std::coroutine_handle<> waiting;
        QMetaObject::Connection connection;
    };
    QPointer<T> m_object;
    Signal m_signal;
};

template <typename T, typename Signal>
NextEmission<T, Signal> nextEmission(T* object, Signal signal)
{
    return NextEmission<T, Signal>(object, signal);
}

}  // namespace platform
