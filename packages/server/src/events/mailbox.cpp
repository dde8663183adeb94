#include "mailbox.hpp"

namespace vantle::server::events {

void Mailbox::push(Delivery delivery) {
    {
        std::lock_guard lock(m_mutex);
        if (m_queue.size() >= m_capacity) {
            // Dropping silently would leave the client's lists stale with no sign; the overflow mark makes
            // the stream tell the client to sync in full instead.
            m_overflowed = true;
            m_queue.clear();
        } else {
            m_queue.push_back(std::move(delivery));
        }
    }
    m_signal();
}

Pending Mailbox::take() {
    std::lock_guard lock(m_mutex);
    Pending out;
    out.overflowed = m_overflowed;
    m_overflowed = false;
    out.deliveries.assign(std::make_move_iterator(m_queue.begin()), std::make_move_iterator(m_queue.end()));
    m_queue.clear();
    return out;
}

} // namespace vantle::server::events
