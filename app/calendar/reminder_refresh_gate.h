#pragma once
// Runs reminder refreshes of one kind one at a time. A request that is still waiting when a newer
// one arrives is dropped: only the latest wanted state is worth bringing about.
#include <QObject>
#include <qcoro/qcorotask.h>

class ReminderRefreshGate : public QObject {
    Q_OBJECT
public:
    // Held for the length of one run; leaving the scope lets the next request in.
    class Pass {
    public:
        explicit Pass(ReminderRefreshGate* gate = nullptr) : m_gate(gate) {}
        Pass(Pass&& other) noexcept : m_gate(std::exchange(other.m_gate, nullptr)) {}
        Pass& operator=(Pass&&) = delete;
        ~Pass()
        {
            if (m_gate)
                m_gate->leave();
        }
        explicit operator bool() const { return m_gate != nullptr; }

    private:
        ReminderRefreshGate* m_gate;
    };

    // Waits for the runs ahead of this one. An empty pass means a newer request came in meanwhile
    // and this one must do nothing.
    QCoro::Task<Pass> enter();
    bool isBusy() const { return m_busy; }

signals:
    void released();

private:
    void leave();

    quint64 m_issued = 0;
    bool m_busy = false;
};
