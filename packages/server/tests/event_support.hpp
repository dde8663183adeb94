#pragma once

// What the live-event tests share: an account made through the real sign-up, and a reader of a real event
// stream that splits what arrives into frames.

#include "test_support.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vantle::server::testing {

struct StreamAccount {
    std::string user_id;
    std::string access_token;
};

// Signs up a new account on the server; fails the test when the server refuses.
StreamAccount sign_up(std::uint16_t port, const std::string& email);

// One server-sent event as it arrived: its id, its name ("message" when none) and its data.
struct Frame {
    std::string id;
    std::string event = "message";
    std::string data;
    bool comment = false; // a ": …" line alone
};

class EventReader {
public:
    // Opens GET /v1/events?token=…[&since=…] on a connection of its own.
    EventReader(std::uint16_t port, const std::string& token, const std::string& since = {});

    // Waits until a frame that `match` accepts arrives; answers it, or nothing when the time passed.
    template <typename Match>
    std::optional<Frame> wait_for(Match match, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            for (; m_next < m_frames.size(); ++m_next) {
                if (match(m_frames[m_next])) {
                    return m_frames[m_next++];
                }
            }
            if (std::chrono::steady_clock::now() >= deadline || !read_more()) {
                return std::nullopt;
            }
        }
    }
    std::optional<Frame> wait_for_event(const std::string& name,
                                        std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return wait_for([&](const Frame& f) { return !f.comment && f.event == name; }, limit);
    }

    // Every frame so far, and the response's head.
    const std::vector<Frame>& frames() const { return m_frames; }
    const std::string& head() const { return m_head; }
    bool closed_by_peer(int timeout_ms = 5000) { return m_conn.closed_by_peer(timeout_ms); }

private:
    bool read_more();

    RawConnection m_conn;
    std::string m_head;
    std::string m_buffer;
    bool m_in_body = false;
    bool m_eof = false;
    std::vector<Frame> m_frames;
    std::size_t m_next = 0;
};

} // namespace vantle::server::testing
