#pragma once

#include "mailbox.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantle::server::events {

// The streams open in this process, by user. The fan-out hands each event to the mailboxes of its user's
// streams; every other process does the same for its own.
class EventHub {
public:
    // Keeps a stream registered while it lives.
    class Subscription {
    public:
        Subscription(EventHub& hub, std::string user_id, std::shared_ptr<Mailbox> mailbox)
            : m_hub(hub), m_user_id(std::move(user_id)), m_mailbox(std::move(mailbox)) {}
        ~Subscription() { m_hub.remove(m_user_id, m_mailbox.get()); }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        Mailbox& mailbox() { return *m_mailbox; }

    private:
        EventHub& m_hub;
        std::string m_user_id;
        std::shared_ptr<Mailbox> m_mailbox;
    };

    explicit EventHub(std::size_t mailbox_capacity = 1024) : m_capacity(mailbox_capacity) {}

    // `signal` wakes the stream's handler; it must be safe to call from any thread.
    std::unique_ptr<Subscription> subscribe(std::string user_id, std::function<void()> signal);

    void deliver(std::string_view user_id, Cursor cursor, const std::shared_ptr<const std::string>& body);
    bool has_streams(std::string_view user_id) const;
    std::size_t stream_count() const;

private:
    void remove(const std::string& user_id, const Mailbox* mailbox);

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, std::vector<std::shared_ptr<Mailbox>>, Hash, std::equal_to<>> m_streams;
    std::size_t m_count = 0;
};

} // namespace vantle::server::events
