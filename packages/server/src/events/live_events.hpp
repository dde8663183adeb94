#pragma once

// The live events of one server process: the change hook the data routes call, and the fan-out that hands
// every stored event to the streams this process holds. Events written by any process sharing the database
// arrive through the database's notifications, this process's own included, so there is one path.

#include "change_events.hpp"
#include "hub.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace vantle::server {
class Database;
}

namespace vantle::server::events {

struct LiveSettings {
    std::int64_t history = 50'000;               // events kept for resuming, over all users
    std::chrono::milliseconds heartbeat{25'000}; // idle time before a ": ping" comment
    std::size_t mailbox = 1024;                  // events a slow stream may fall behind before it is reset
};

class LiveEvents final : public ChangeEvents {
public:
    LiveEvents(Database& db, LiveSettings settings);
    ~LiveEvents() override;
    LiveEvents(const LiveEvents&) = delete;
    LiveEvents& operator=(const LiveEvents&) = delete;

    // Queues the event and returns at once (the caller is on an I/O thread); the writer stores it.
    void publish(const std::string& user_id, const ChangeEvent& event) override;

    // Stores what is queued and ends the writer; later publishes are dropped. Call before the database
    // closes.
    void stop();

    EventHub& hub() { return m_hub; }
    Database& db() { return m_db; }
    const LiveSettings& settings() const { return m_settings; }

private:
    void on_notice(std::string_view payload);
    void write_loop();

    Database& m_db;
    LiveSettings m_settings;
    EventHub m_hub;
    std::uint64_t m_listen_id = 0;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::pair<std::string, std::string>> m_queue; // user id, body
    bool m_stopping = false;
    std::thread m_writer;
};

} // namespace vantle::server::events
