#pragma once

#include "history.hpp"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vantle::server::events {

// One event on its way to one stream. The body is shared by every stream of the user.
struct Delivery {
    Cursor cursor = 0;
    std::shared_ptr<const std::string> body;
};

// What a stream finds in its mailbox.
struct Pending {
    std::vector<Delivery> deliveries;
    bool overflowed = false; // the client read too slowly and events were dropped
};

// The queue between the fan-out (any thread) and one stream's handler. Each push calls the stream's
// signaller, which wakes the handler's wait (a signal given while nobody waits is kept for the next one).
class Mailbox {
public:
    Mailbox(std::function<void()> signal, std::size_t capacity)
        : m_signal(std::move(signal)), m_capacity(capacity) {}

    void push(Delivery delivery);
    Pending take();

private:
    std::function<void()> m_signal;
    std::size_t m_capacity;
    std::mutex m_mutex;
    std::deque<Delivery> m_queue;
    bool m_overflowed = false;
};

} // namespace vantle::server::events
