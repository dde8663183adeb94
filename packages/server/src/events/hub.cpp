/*
 * Routes each stored event to the mailboxes of one user's open streams. subscribe registers a
 * mailbox and returns a handle whose destructor calls remove, so a registration lasts exactly as
 * long as its handle. deliver looks the user up and pushes one shared body to each mailbox found.
 * A single mutex guards the map and the count, which keeps the count equal to the sum of the list
 * sizes.
 */
#include "hub.hpp"

#include <algorithm>

namespace vantle::server::events {

std::unique_ptr<EventHub::Subscription> EventHub::subscribe(std::string user_id,
                                                            std::function<void()> signal) {
    auto mailbox = std::make_shared<Mailbox>(std::move(signal), m_capacity);
    {
        std::lock_guard lock(m_mutex);
        m_streams[user_id].push_back(mailbox);
        ++m_count;
    }
    return std::make_unique<Subscription>(*this, std::move(user_id), std::move(mailbox));
}

void EventHub::remove(const std::string& user_id, const Mailbox* mailbox) {
    std::lock_guard lock(m_mutex);
    auto it = m_streams.find(user_id);
    if (it == m_streams.end()) {
        return;
    }
    auto& list = it->second;
    auto gone = std::ranges::remove_if(list, [&](const auto& m) { return m.get() == mailbox; });
    m_count -= static_cast<std::size_t>(gone.size());
    list.erase(gone.begin(), gone.end());
    // has_streams tests only for the key, so an empty list left behind would report a user without
    // streams as connected.
    if (list.empty()) {
        m_streams.erase(it);
    }
}

void EventHub::deliver(std::string_view user_id, Cursor cursor,
                       const std::shared_ptr<const std::string>& body) {
    // Copy the user's list out so the pushes (each wakes a stream) run without the hub's lock.
    std::vector<std::shared_ptr<Mailbox>> targets;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_streams.find(user_id);
        if (it == m_streams.end()) {
            return;
        }
        targets = it->second;
    }
    // The copied pointers keep a mailbox alive even if its subscription ends before the push.
    for (const auto& mailbox : targets) {
        mailbox->push(Delivery{cursor, body});
    }
}

bool EventHub::has_streams(std::string_view user_id) const {
    std::lock_guard lock(m_mutex);
    return m_streams.contains(user_id);
}

std::size_t EventHub::stream_count() const {
    std::lock_guard lock(m_mutex);
    return m_count;
}

} // namespace vantle::server::events
