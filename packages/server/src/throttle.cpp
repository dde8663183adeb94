#include "throttle.hpp"

#include <algorithm>
#include <utility>

namespace vantle::server {

namespace {

using TimePoint = std::chrono::system_clock::time_point;

void drop_older(std::deque<TimePoint>& events, TimePoint now, std::chrono::seconds window) {
    while (!events.empty() && events.front() + window <= now) {
        events.pop_front();
    }
}

} // namespace

Throttle::Throttle(Clock now) : m_now(std::move(now)) {}

std::optional<std::chrono::seconds> Throttle::blocked(const std::string& key, ThrottleRule rule) {
    const std::lock_guard lock(m_mutex);
    return blocked_locked(key, rule, m_now());
}

void Throttle::record(const std::string& key, ThrottleRule rule) {
    const std::lock_guard lock(m_mutex);
    record_locked(key, rule, m_now());
}

std::optional<std::chrono::seconds> Throttle::take(const std::string& key, ThrottleRule rule) {
    const std::lock_guard lock(m_mutex);
    const auto now = m_now();
    if (auto wait = blocked_locked(key, rule, now)) {
        return wait;
    }
    record_locked(key, rule, now);
    return std::nullopt;
}

void Throttle::clear(const std::string& key) {
    const std::lock_guard lock(m_mutex);
    m_entries.erase(key);
}

std::optional<std::chrono::seconds> Throttle::blocked_locked(const std::string& key, ThrottleRule rule,
                                                             TimePoint now) {
    const auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        return std::nullopt;
    }
    auto& events = found->second.events;
    drop_older(events, now, rule.window);
    if (std::cmp_less(events.size(), rule.limit)) {
        return std::nullopt;
    }
    // The oldest event that still counts leaves the window first; from then on one more is allowed.
    const auto frees_at = events[events.size() - static_cast<std::size_t>(rule.limit)] + rule.window;
    const auto wait = std::chrono::ceil<std::chrono::seconds>(frees_at - now);
    return std::max(wait, std::chrono::seconds{1});
}

void Throttle::record_locked(const std::string& key, ThrottleRule rule, TimePoint now) {
    auto& entry = m_entries[key];
    entry.window = std::max(entry.window, rule.window);
    drop_older(entry.events, now, entry.window);
    entry.events.push_back(now);
    // Keys of callers who went away would otherwise pile up; a sweep now and then drops the idle ones.
    if (++m_since_sweep >= 1024) {
        sweep_locked(now);
    }
}

void Throttle::sweep_locked(TimePoint now) {
    m_since_sweep = 0;
    std::erase_if(m_entries, [now](const auto& item) {
        const auto& entry = item.second;
        return entry.events.empty() || entry.events.back() + entry.window <= now;
    });
}

} // namespace vantle::server
