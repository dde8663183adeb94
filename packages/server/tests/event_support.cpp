#include "event_support.hpp"

#include <gtest/gtest.h>

namespace vantle::server::testing {

StreamAccount sign_up(std::uint16_t port, const std::string& email) {
    const nlohmann::json body = {
        {"email", email}, {"name", "Events"}, {"password", "a long enough secret 42"}};
    const auto r =
        http_request(port, "POST", "/v1/auth/signup", body.dump(), {{"Content-Type", "application/json"}});
    EXPECT_TRUE(r.status == 200 || r.status == 201) << r.status << " " << r.body;
    const auto session = nlohmann::json::parse(r.body, nullptr, false);
    if (!session.is_object() || !session.contains("accessToken")) {
        ADD_FAILURE() << "no session in " << r.body;
        return {};
    }
    return {session["user"]["id"].get<std::string>(), session["accessToken"].get<std::string>()};
}

EventReader::EventReader(std::uint16_t port, const std::string& token, const std::string& since)
    : m_conn(port) {
    std::string target = "/v1/events?token=" + token;
    if (!since.empty()) {
        target += "&since=" + since;
    }
    m_conn.send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n");
}

bool EventReader::read_more() {
    if (m_eof) {
        return false;
    }
    const std::string got = m_conn.read_until("\n\n", 100);
    if (got.empty()) {
        // Nothing within the slice: either idle or closed; the caller's deadline decides.
        m_eof = m_conn.closed_by_peer(0);
        return !m_eof;
    }
    m_buffer += got;
    if (!m_in_body) {
        const auto end = m_buffer.find("\r\n\r\n");
        if (end == std::string::npos) {
            return true;
        }
        m_head = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 4);
        m_in_body = true;
    }
    for (auto end = m_buffer.find("\n\n"); end != std::string::npos; end = m_buffer.find("\n\n")) {
        const std::string block = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 2);
        Frame f;
        bool only_comments = true;
        std::size_t start = 0;
        while (start <= block.size()) {
            auto nl = block.find('\n', start);
            const std::string line =
                block.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (line.starts_with(":")) {
                // a comment
            } else if (line.starts_with("id: ")) {
                f.id = line.substr(4);
                only_comments = false;
            } else if (line.starts_with("event: ")) {
                f.event = line.substr(7);
                only_comments = false;
            } else if (line.starts_with("data: ")) {
                f.data += (f.data.empty() ? "" : "\n") + line.substr(6);
                only_comments = false;
            }
            if (nl == std::string::npos) {
                break;
            }
            start = nl + 1;
        }
        f.comment = only_comments;
        m_frames.push_back(std::move(f));
    }
    return true;
}

} // namespace vantle::server::testing
