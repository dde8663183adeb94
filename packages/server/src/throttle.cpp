#include "throttle.hpp"

#include "database.hpp"

#include <algorithm>

namespace vantle::server {

namespace {

using std::chrono::milliseconds;

// Longer than any rule's window: rows older than this count for nothing.
constexpr auto kKeepRows = std::chrono::hours(24);

std::int64_t millis(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<milliseconds>(t.time_since_epoch()).count();
}

std::int64_t millis(std::chrono::seconds s) {
    return std::chrono::duration_cast<milliseconds>(s).count();
}

} // namespace

const std::string_view kThrottleTable = R"(
CREATE TABLE throttle_events (
    key TEXT NOT NULL,
    at BIGINT NOT NULL
);
CREATE INDEX throttle_events_key ON throttle_events (key, at);
)";

Throttle::Throttle(Clock now) : m_now(std::move(now)) {}

std::optional<std::chrono::seconds> Throttle::blocked(Connection& c, const std::string& key,
                                                      ThrottleRule rule) const {
    const std::int64_t now = millis(m_now());
    const std::int64_t window = millis(rule.window);
    // The newest `limit` events inside the window; the oldest of them is the one that frees a place.
    const auto rows =
        c.query("SELECT at FROM throttle_events WHERE key = $1 AND at > $2 ORDER BY at DESC LIMIT $3",
                {key, now - window, static_cast<std::int64_t>(rule.limit)});
    if (std::cmp_less(rows.rows.size(), rule.limit)) {
        return std::nullopt;
    }
    const std::int64_t frees_at = rows.rows.back().int64(0) + window;
    const auto wait = std::chrono::ceil<std::chrono::seconds>(milliseconds(frees_at - now));
    return std::max(wait, std::chrono::seconds{1});
}

void Throttle::record(Connection& c, const std::string& key, ThrottleRule rule) {
    const std::int64_t now = millis(m_now());
    c.exec("INSERT INTO throttle_events (key, at) VALUES ($1, $2)", {key, now});
    // The key's own rows that left its window, and now and then everyone's old rows (callers who went away).
    c.exec("DELETE FROM throttle_events WHERE key = $1 AND at <= $2", {key, now - millis(rule.window)});
    if (++m_since_sweep % 1024 == 0) {
        c.exec("DELETE FROM throttle_events WHERE at <= $1",
               {now - std::chrono::duration_cast<milliseconds>(kKeepRows).count()});
    }
}

void Throttle::clear(Connection& c, const std::string& key) {
    c.exec("DELETE FROM throttle_events WHERE key = $1", {key});
}

} // namespace vantle::server
