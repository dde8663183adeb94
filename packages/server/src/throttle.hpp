#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantle::server {

class Connection;

// At most `limit` events per key within any `window`.
struct ThrottleRule {
    int limit;
    std::chrono::seconds window;
};

// Counts events per key (an account, a network address) in a sliding window and says how long a caller
// has to wait once the limit is reached. The events are rows in the database, so every process that shares
// it applies one limit: a guesser spread over several servers behind a balancer gets no more tries.
class Throttle {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit Throttle(Clock now = [] { return std::chrono::system_clock::now(); });

    // Seconds to wait (at least 1) when another event under `key` would break `rule`; nothing when it
    // is allowed. Records nothing.
    std::optional<std::chrono::seconds> blocked(Connection& c, const std::string& key,
                                                ThrottleRule rule) const;

    // Records one event under `key`.
    void record(Connection& c, const std::string& key, ThrottleRule rule);

    // Forgets the events under `key` (a right password clears the account's failures).
    static void clear(Connection& c, const std::string& key);

private:
    Clock m_now;
    std::atomic<unsigned> m_since_sweep = 0;
};

// The schema step that makes the table (the same text serves both dialects).
extern const std::string_view kThrottleTable;

} // namespace vantle::server
