#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace vantle::server {

// At most `limit` events per key within any `window`.
struct ThrottleRule {
    int limit;
    std::chrono::seconds window;
};

// Counts events per key (an account, a network address) in a sliding window and says how long a caller
// has to wait once the limit is reached. Safe to use from several threads. The counts live in this
// process's memory: they are a brake on guessing, not a record, and start afresh after a restart.
class Throttle {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit Throttle(Clock now = [] { return std::chrono::system_clock::now(); });

    // Seconds to wait (at least 1) when another event under `key` would break `rule`; nothing when it
    // is allowed. Records nothing.
    std::optional<std::chrono::seconds> blocked(const std::string& key, ThrottleRule rule);

    // Records one event under `key`.
    void record(const std::string& key, ThrottleRule rule);

    // blocked() and, when allowed, record() as one step.
    std::optional<std::chrono::seconds> take(const std::string& key, ThrottleRule rule);

    // Forgets the events under `key` (a right password clears the account's failures).
    void clear(const std::string& key);

private:
    struct Entry {
        std::deque<std::chrono::system_clock::time_point> events;
        std::chrono::seconds window{0};
    };

    std::optional<std::chrono::seconds> blocked_locked(const std::string& key, ThrottleRule rule,
                                                       std::chrono::system_clock::time_point now);
    void record_locked(const std::string& key, ThrottleRule rule, std::chrono::system_clock::time_point now);
    void sweep_locked(std::chrono::system_clock::time_point now);

    Clock m_now;
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
    unsigned m_since_sweep = 0;
};

} // namespace vantle::server
