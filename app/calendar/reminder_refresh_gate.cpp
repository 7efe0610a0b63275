/*
 * Each caller takes a ticket, waits while another holds the gate, and enters only if no newer
 * ticket was issued.
 */
#include "calendar/reminder_refresh_gate.h"

#include "platform/foundation/next_emission.h"

QCoro::Task<ReminderRefreshGate::Pass> ReminderRefreshGate::enter()
{
    const quint64 ticket = ++m_issued;
    while (m_busy)
        co_await platform::nextEmission(this, &ReminderRefreshGate::released);
    if (ticket != m_issued)
        co_return Pass{};
    m_busy = true;
    co_return Pass{this};
}

void ReminderRefreshGate::leave()
{
    // Cleared before the signal, since woken waiters test it again.
    m_busy = false;
    emit released();
}
